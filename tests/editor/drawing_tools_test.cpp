// The drawing tools' pixel operations on a small graphic with pad bytes:
// which pixels each writes, the rectangle it reports, and that nothing
// outside Width x Height (pad bytes, a short array) is touched.
#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "workbench/drawing_tools.h"

namespace velmorant::testing {
namespace {

// Differs from every index the cases start with or draw, so that PadBytesKept can notice a write
// into the padding.
constexpr std::uint8_t kPad = 99;

// Rows of a graphic as text: '.' is index 0, a digit that index, '#' is 7.
std::uint8_t IndexOfChar(char c) { return c == '.' ? 0 : c == '#' ? 7 : static_cast<std::uint8_t>(c - '0'); }
// The inverse of IndexOfChar for 0 to 9, which lets the results be compared as text.
char CharOfIndex(std::uint8_t i) { return i == 0 ? '.' : i == 7 ? '#' : static_cast<char>('0' + i); }

// The width comes from the first row; `rows` must not be empty and no row may be shorter than that
// one.
TGFX FromRows(const std::vector<std::string>& rows) {
  return MakeGraphic(1, static_cast<std::uint16_t>(rows[0].size()), static_cast<std::uint16_t>(rows.size()),
                     [&](int x, int y) { return IndexOfChar(rows[y][x]); }, kPad);
}

// Reads Width pixels from each row and steps over the padding, so it needs a full pixel array and
// cannot be used on a shortened one.
std::vector<std::string> RowsOf(const TGFX& g) {
  std::vector<std::string> rows(g.Height, std::string(g.Width, '?'));
  for (int y = 0; y < g.Height; ++y)
    for (int x = 0; x < g.Width; ++x) rows[y][x] = CharOfIndex(g.Pixels[y * (g.Width + g.RowPad) + x]);
  return rows;
}

// Looks only at the bytes behind each row's pixels: with 5 pixels and 3 pad bytes, row 1 has them
// at offsets 13 to 15.
bool PadBytesKept(const TGFX& g) {
  for (int y = 0; y < g.Height; ++y)
    for (int p = 0; p < g.RowPad; ++p)
      if (g.Pixels[y * (g.Width + g.RowPad) + g.Width + p] != kPad) return false;
  return true;
}

// 5 x 4: each row has 3 pad bytes.
const std::vector<std::string> kBlank{".....", ".....", ".....", "....."};
// A ring of 1 round a pixel of 2, with another 2 in its corner.
const std::vector<std::string> kRing{"11111", "1...1", "1.2.1", "11112"};

struct ToolCase {
  const char* name;
  std::vector<std::string> start;
  std::function<PixelRect(TGFX&)> draw;
  std::vector<std::string> expected;
  // Left, top, right and bottom, the last two exclusive: pixel (4, 3) alone is {4, 3, 5, 4}. It
  // stays empty when nothing was written.
  PixelRect written;
};

// The reported rectangle bounds the written pixels and may enclose others: the fill in the ring
// reports {1, 1, 4, 3} although the 2 at (2, 2) stays. A line's direction matters where it passes
// halfway between two rows. Between (0, 0) and (4, 2), column 1 lies at 0.5 and gets row 1 when
// drawn forwards but row 0 when drawn backwards, so swapping the ends changes the pixels. Fills
// spread to the four direct neighbours only.
const ToolCase kCases[] = {
    {"pixel", kBlank, [](TGFX& g) { return PutPixel(g, {4, 3}, 7); }, {".....", ".....", ".....", "....#"},
     {4, 3, 5, 4}},
    {"pixel outside", kBlank, [](TGFX& g) { return PutPixel(g, {5, 0}, 7); }, kBlank, {}},
    {"line includes both ends", kBlank, [](TGFX& g) { return DrawLine(g, {0, 0}, {4, 2}, 7); },
     {"#....", ".##..", "...##", "....."}, {0, 0, 5, 3}},
    {"line drawn backwards", kBlank, [](TGFX& g) { return DrawLine(g, {4, 2}, {0, 0}, 7); },
     {"##...", "..##.", "....#", "....."}, {0, 0, 5, 3}},
    {"steep line leaves no gap", kBlank, [](TGFX& g) { return DrawLine(g, {1, 0}, {2, 3}, 7); },
     {".#...", ".#...", "..#..", "..#.."}, {1, 0, 3, 4}},
    {"line across the edges", kBlank, [](TGFX& g) { return DrawLine(g, {-3, 1}, {9, 1}, 7); },
     {".....", "#####", ".....", "....."}, {0, 1, 5, 2}},
    {"line wholly outside", kBlank, [](TGFX& g) { return DrawLine(g, {-3, -1}, {9, -1}, 7); }, kBlank, {}},
    {"rectangle outline", kBlank, [](TGFX& g) { return DrawRectangle(g, {1, 0}, {3, 3}, 7, false); },
     {".###.", ".#.#.", ".#.#.", ".###."}, {1, 0, 4, 4}},
    {"filled rectangle from its far corner", kBlank,
     [](TGFX& g) { return DrawRectangle(g, {3, 2}, {1, 1}, 7, true); }, {".....", ".###.", ".###.", "....."},
     {1, 1, 4, 3}},
    {"rectangle partly outside shows its inside sides", kBlank,
     [](TGFX& g) { return DrawRectangle(g, {-1, -1}, {2, 2}, 7, false); }, {"..#..", "..#..", "###..", "....."},
     {0, 0, 3, 3}},
    {"fill stops at its border", kRing, [](TGFX& g) { return FloodFill(g, {1, 1}, 3); },
     {"11111", "13331", "13231", "11112"}, {1, 1, 4, 3}},
    {"fill does not pass a diagonal gap", {"..1..", ".1...", "1....", "....."},
     [](TGFX& g) { return FloodFill(g, {0, 0}, 3); }, {"331..", "31...", "1....", "....."}, {0, 0, 2, 2}},
    {"fill from outside does nothing", kRing, [](TGFX& g) { return FloodFill(g, {-1, 1}, 3); }, kRing, {}},
    {"fill with the pressed index does nothing", kRing, [](TGFX& g) { return FloodFill(g, {0, 0}, 1); }, kRing,
     {}},
    {"fill reaches around corners", {"1.1..", "1.1.1", "1...1", "11111"},
     [](TGFX& g) { return FloodFill(g, {1, 0}, 5); }, {"15155", "15151", "15551", "11111"}, {1, 0, 5, 3}},
    {"replace takes every pixel of the index", kRing, [](TGFX& g) { return ReplaceIndex(g, 2, 4); },
     {"11111", "1...1", "1.4.1", "11114"}, {2, 2, 5, 4}},
};

class ToolTable : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolTable, WritesExactlyTheExpectedPixels) {
  const ToolCase& c = GetParam();
  TGFX g = FromRows(c.start);
  const std::size_t size = g.Pixels.size();
  // This call does the drawing, so it must stay ahead of the checks below.
  EXPECT_EQ(c.draw(g), c.written);
  EXPECT_EQ(RowsOf(g), c.expected);
  EXPECT_TRUE(PadBytesKept(g));
  EXPECT_EQ(g.Pixels.size(), size);
}

INSTANTIATE_TEST_SUITE_P(Drawing, ToolTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) {
                           // Test names may hold only letters, digits and underscores, so "pixel
                           // outside" becomes "pixel_outside". Two names that differ only in
                           // punctuation would collide.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(DrawingTools, AShortPixelArrayIsNeverWrittenPast) {
  TGFX g = FromRows(kBlank);
  // With 8 bytes a row, offsets 8 and 9 are the two pixels left in row 1.
  g.Pixels.resize(10);  // row 1 holds two pixels, rows 2 and 3 none
  EXPECT_EQ(DrawRectangle(g, {0, 0}, {4, 3}, 7, true), (PixelRect{0, 0, 5, 2}));
  EXPECT_EQ(FloodFill(g, {0, 0}, 3), (PixelRect{0, 0, 5, 2}));
  EXPECT_EQ(ReplaceIndex(g, 3, 2), (PixelRect{0, 0, 5, 2}));
  // The line runs from the missing row 3 up to (4, 0), the only one of its pixels that still
  // exists.
  EXPECT_EQ(DrawLine(g, {0, 3}, {4, 0}, 6), (PixelRect{4, 0, 5, 1}));
  // Each call built on the one before: 7 became 3, then 2, and the line left its 6 at offset 4.
  // The three pad bytes of row 0 are untouched.
  EXPECT_EQ(g.Pixels, (Bytes{2, 2, 2, 2, 6, kPad, kPad, kPad, 2, 2}));
}

TEST(DrawingTools, RestoringARectanglePutsBackItsPixelsOnly) {
  TGFX g = FromRows(kRing);
  const Bytes before = g.Pixels;
  DrawRectangle(g, {0, 0}, {4, 3}, 7, true);
  // The right and bottom edges are exclusive, so this covers columns and rows 1 and 2, the four
  // pixels that the restore brings back below.
  EXPECT_FALSE(SamePixels(g, before, {1, 1, 3, 3}));
  RestorePixels(g, before, {1, 1, 3, 3});
  EXPECT_EQ(RowsOf(g), (std::vector<std::string>{"#####", "#..##", "#.2##", "#####"}));
  EXPECT_TRUE(SamePixels(g, before, {1, 1, 3, 3}));
  RestorePixels(g, before, {-5, -5, 50, 50});  // clipped to the graphic
  // Compares the padding too, which neither the drawing nor the restoring may alter.
  EXPECT_EQ(g.Pixels, before);
}

}  // namespace
}  // namespace velmorant::testing
