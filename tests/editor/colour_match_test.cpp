// The import's colour work without the window: the merge into free slots,
// what it counts as missing, and the nearest entry found through the cells,
// which must be the entry a search of every entry finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "script/colour.h"
#include "workbench/colour_match.h"

namespace velmorant {
namespace {

ui::Colour Grey(unsigned v) { return ui::Rgb(v, v, v); }

std::array<ui::Colour, 256> RandomPalette(unsigned seed) {
  std::mt19937 random(seed);
  std::array<ui::Colour, 256> palette{};
  for (ui::Colour& c : palette) c = random() & 0xFFFFFF;
  return palette;
}

// Every colour has a place of its own in the table, on either side of the
// edges where its pages meet: a mark or a value set for one colour shows for
// that colour alone, and a cleared one is gone.
TEST(ColourMatch, TableKeepsEachColourApart) {
  const unsigned levels[] = {0, 1, 14, 15, 16, 17, 31, 32, 127, 128, 239, 240, 254, 255};
  std::vector<ui::Colour> colours;
  for (unsigned r : levels)
    for (unsigned g : levels)
      for (unsigned b : levels) colours.push_back(ui::Rgb(r, g, b));
  const auto value_of = [](ui::Colour c) { return static_cast<std::uint8_t>(c * 2654435761u >> 24); };
  const auto marked = [](std::size_t i) { return i % 3 != 0; };
  ColourTable table;
  for (std::size_t i = 0; i < colours.size(); ++i)
    if (marked(i)) table.Set(colours[i], value_of(colours[i]));
  for (std::size_t i = 0; i < colours.size(); ++i) {
    SCOPED_TRACE(testing::Message() << std::hex << colours[i]);
    std::uint8_t value = 0;
    ASSERT_EQ(table.Find(colours[i], value), marked(i));
    EXPECT_EQ(table.Has(colours[i]), marked(i));
    EXPECT_EQ(table.Value(colours[i]), marked(i) ? value_of(colours[i]) : 0);
    if (marked(i)) {
      EXPECT_EQ(value, value_of(colours[i]));
    }
  }
  for (std::size_t i = 0; i < colours.size(); i += 2) table.Clear(colours[i]);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    SCOPED_TRACE(testing::Message() << std::hex << colours[i]);
    const bool kept = marked(i) && i % 2 == 1;
    EXPECT_EQ(table.Has(colours[i]), kept);
    EXPECT_EQ(table.Value(colours[i]), kept ? value_of(colours[i]) : 0);
  }
}

TEST(ColourMatch, NearestThroughTheCellsIsTheNearestOfAll) {
  struct Case {
    const char* name;
    std::array<ui::Colour, 256> palette;
    std::array<bool, 256> transparent;
  };
  std::array<ui::Colour, 256> few{};  // three colours and 253 copies of black
  few[1] = ui::Rgb(255, 255, 255), few[2] = ui::Rgb(250, 10, 10);
  std::array<ui::Colour, 256> ties{};  // the same grey twice: the lower index wins
  for (int i = 0; i < 256; ++i) ties[i] = ui::Rgb(i / 2 * 2, i / 2 * 2, i / 2 * 2);
  std::array<bool, 256> none{}, odd{}, all{};
  for (int i = 0; i < 256; ++i) odd[i] = i % 2 == 1, all[i] = true;
  const Case cases[] = {{"random", RandomPalette(1), none},
                        {"random, odd entries transparent", RandomPalette(2), odd},
                        {"all transparent: all count", RandomPalette(3), all},
                        {"three colours", few, none},
                        {"greys twice", ties, none}};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteMatcher matcher(c.palette, c.transparent);
    for (int i = 0; i < 20000; ++i) {
      const ui::Colour colour = random() & 0xFFFFFF;
      ASSERT_EQ(matcher.IndexOf(colour), matcher.NearestBySearch(colour)) << std::hex << colour;
    }
    for (const ui::Colour corner : {0x000000u, 0xFFFFFFu, 0x0000FFu, 0xFF0000u, 0x00FF00u, 0x808080u})
      EXPECT_EQ(matcher.IndexOf(corner), matcher.NearestBySearch(corner)) << std::hex << corner;
  }
}

TEST(ColourMatch, ExactColourTakesItsFirstEntryEvenWhenTransparent) {
  std::array<ui::Colour, 256> palette = RandomPalette(4);
  palette[9] = palette[40] = ui::Rgb(1, 2, 3);
  palette[0] = ui::Rgb(255, 0, 255);
  std::array<bool, 256> transparent{};
  transparent[0] = true;
  PaletteMatcher matcher(palette, transparent);
  EXPECT_EQ(matcher.IndexOf(ui::Rgb(1, 2, 3)), 9);
  EXPECT_EQ(matcher.IndexOf(ui::Rgb(255, 0, 255)), 0);
  EXPECT_NE(matcher.IndexOf(ui::Rgb(254, 0, 255)), 0);  // nearest: never the transparent entry
}

TEST(ColourMatch, MergeTakesFreeSlotsInPixelOrderAndCountsWhatIsMissing) {
  const ui::Colour a = ui::Rgb(10, 0, 0), b = ui::Rgb(20, 0, 0), c = ui::Rgb(30, 0, 0), d = ui::Rgb(40, 0, 0);
  const ui::Colour e = ui::Rgb(50, 0, 0);
  struct Case {
    const char* name;
    int top;
    std::vector<ui::Colour> pixels;
    std::vector<std::uint8_t> alpha;
    std::vector<std::pair<int, ui::Colour>> added;
    bool full;
    std::size_t missing;
  };
  // The palette: black in every slot but 254, which holds a.
  const Case cases[] = {
      {"room for all, each colour once", 250, {a, b, b, c, b}, {}, {{250, b}, {251, c}}, false, 0},
      {"full after three", 253, {b, c, d, e, d, e, c}, {}, {{253, b}, {254, c}, {255, d}}, true, 1},
      // Slot 254 takes c and gives up a, which an earlier pixel had.
      {"a slot gives up a colour seen before", 254, {a, c, d, b}, {}, {{254, c}, {255, d}}, true, 2},
      {"transparent pixels bring nothing", 250, {a, b, c}, {255, 0, 255}, {{250, c}}, false, 0},
      {"255 slots of black still hold black", 256, {0, 0, a}, {}, {}, false, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    std::array<ui::Colour, 256> palette{};
    palette[254] = a;
    const ColourMerge merge = MergeColours(palette, t.top, t.pixels, t.alpha);
    EXPECT_EQ(merge.added, t.added);
    EXPECT_EQ(merge.top, t.top + static_cast<int>(t.added.size()));
    EXPECT_EQ(merge.full, t.full);
    EXPECT_EQ(merge.missing, t.missing);
    for (const auto& [slot, colour] : t.added) EXPECT_EQ(palette[slot], colour);
  }
}

TEST(ColourMatch, CodedRowsKeepTheirPadBytesZero) {
  std::array<ui::Colour, 256> palette{};
  for (int i = 0; i < 256; ++i) palette[i] = ui::Rgb(i, i, i);
  PaletteMatcher matcher(palette, {});
  const std::vector<ui::Colour> pixels = {ui::Rgb(5, 5, 5), ui::Rgb(9, 9, 9), ui::Rgb(7, 7, 7),
                                          ui::Rgb(200, 200, 201), 0, ui::Rgb(1, 1, 1)};
  const std::vector<std::uint8_t> alpha = {255, 255, 0, 255, 255, 255};
  EXPECT_EQ(CodePixels(matcher, pixels, alpha, 3, 2, 4, 77),
            (std::vector<std::uint8_t>{5, 9, 77, 0, 200, 0, 1, 0}));
}

// With the stored entries given, a colour is in the palette when some entry
// would store it so: a picture brought in twice adds nothing the second
// time, though most colours come back a few steps off.
TEST(ColourMatch, MergeWithEntriesStoresAndMatchesAsTheEntryWould) {
  std::array<ui::Colour, 256> palette{};
  std::array<std::uint32_t, 256> entries{};
  for (int i = 0; i < 256; ++i) entries[i] = 0x80000000u | 0x8080u << 8 | static_cast<std::uint32_t>(i < 10 ? i : 10);
  for (int i = 0; i < 256; ++i) palette[i] = EntryToDisplay(entries[i]);
  const ui::Colour asked = ui::Rgb(51, 102, 204);
  const ColourMerge first = MergeColours(palette, 10, std::vector<ui::Colour>{asked, asked}, {}, &entries);
  ASSERT_EQ(first.added, (std::vector<std::pair<int, ui::Colour>>{{10, asked}}));
  EXPECT_EQ(entries[10], DisplayToEntry(asked, 0x80000000u));  // the alpha byte kept
  EXPECT_EQ(palette[10], EntryToDisplay(entries[10]));
  EXPECT_NE(palette[10], asked);
  // Again, and with the colour shown: both are there already.
  const ColourMerge again = MergeColours(palette, 11, std::vector<ui::Colour>{asked, palette[10]}, {}, &entries);
  EXPECT_TRUE(again.added.empty());
  EXPECT_EQ(again.missing, 0u);
  // The matcher answers the entry for both as well.
  PaletteMatcher matcher(palette, {}, &entries);
  EXPECT_EQ(matcher.IndexOf(asked), 10);
  EXPECT_EQ(matcher.IndexOf(palette[10]), 10);
}

// Black at 0, white at 1, black again in every other entry (the lower
// index wins a tie), or with black as the transparent index 0 and a dark
// grey from entry 2 on.
std::array<ui::Colour, 256> BlackAndWhite(ui::Colour rest) {
  std::array<ui::Colour, 256> palette{};
  palette.fill(rest);
  palette[0] = ui::kBlack;
  palette[1] = ui::kWhite;
  return palette;
}

// The indices below are worked out by hand from the error carried in
// sixteenths ((e + 8) >> 4 added to each channel) and the pattern offsets
// 2 x M - 15 of the 4 x 4 Bayer matrix.
TEST(ColourMatch, DitheredIndicesOfTinyPictures) {
  struct Case {
    const char* name;
    Dither method;
    ui::Colour rest;
    int width, height;
    std::size_t stride;
    std::vector<ui::Colour> pixels;
    std::vector<std::uint8_t> alpha;
    std::vector<std::uint8_t> expected;
  };
  const ui::Colour g128 = Grey(128), g64 = Grey(64);
  const Case cases[] = {
      // 128 -> white, error -127: 72 -> black, +72: 160 -> white, -95: 86 -> black.
      {"Floyd-Steinberg, one row of mid grey", Dither::FloydSteinberg, ui::kBlack, 4, 1, 4,
       {g128, g128, g128, g128}, {}, {1, 0, 1, 0}},
      {"nearest, the same row", Dither::None, ui::kBlack, 4, 1, 4, {g128, g128, g128, g128}, {}, {1, 1, 1, 1}},
      // 64 -> black (error 64); 64 + 28 -> black (92); below: 64 + 37 -> black
      // (101); last: 64 + 77 = 141 -> white. The pad bytes stay 0.
      {"Floyd-Steinberg, 2 x 2 of dark grey", Dither::FloydSteinberg, ui::kBlack, 2, 2, 4, {g64, g64, g64, g64},
       {}, {0, 0, 0, 0, 0, 1, 0, 0}},
      // Offsets -15, 1, -11, 5 on the first row; 113, 129, 117, 133.
      {"Bayer, one row of mid grey", Dither::Bayer4, ui::kBlack, 4, 1, 4, {g128, g128, g128, g128}, {},
       {0, 1, 0, 1}},
      // Second row, offsets 9, -7, 13, -3: 137, 121, 141, 125.
      {"Bayer, its second row", Dither::Bayer4, ui::kBlack, 4, 2, 4,
       {g128, g128, g128, g128, g128, g128, g128, g128}, {}, {0, 1, 0, 1, 1, 0, 1, 0}},
      // Black is the transparent index: an opaque black pixel takes the
      // nearest other entry, one of alpha 0 takes it.
      {"Bayer, never the transparent index for an opaque pixel", Dither::Bayer4, Grey(20), 2, 1, 4,
       {ui::kBlack, ui::kBlack}, {255, 0}, {2, 0, 0, 0}},
      {"Floyd-Steinberg, the same", Dither::FloydSteinberg, Grey(20), 2, 1, 4, {ui::kBlack, ui::kBlack}, {0, 255},
       {0, 2, 0, 0}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const std::array<ui::Colour, 256> palette = BlackAndWhite(t.rest);
    std::array<bool, 256> hidden{};
    hidden[0] = t.rest != ui::kBlack;
    PaletteMatcher matcher(palette, hidden, nullptr, true);
    EXPECT_EQ(DitherPixels(matcher, t.method, t.pixels, t.alpha, t.width, t.height, t.stride, 0), t.expected);
  }
}

// Floyd-Steinberg as it is written down: one pixel after another, the
// error of each kept per pixel and handed to the four neighbours inside the
// picture, in sixteenths rounded as the import rounds them.
std::vector<std::uint8_t> PlainFloydSteinberg(PaletteMatcher& matcher, const std::vector<ui::Colour>& pixels,
                                              const std::vector<std::uint8_t>& alpha, int width, int height,
                                              std::size_t stride) {
  std::vector<std::uint8_t> coded(stride * static_cast<std::size_t>(height), 0);
  std::vector<std::array<int, 3>> error(pixels.size(), {0, 0, 0});
  const auto spread = [&](int x, int y, const std::array<int, 3>& e, int weight) {
    if (x < 0 || x >= width || y >= height) return;
    for (int k = 0; k < 3; ++k) error[static_cast<std::size_t>(y) * width + x][k] += weight * e[k];
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (i < alpha.size() && alpha[i] == 0) continue;  // the transparent index is 0
      int want[3] = {static_cast<int>(ui::RedOf(pixels[i])), static_cast<int>(ui::GreenOf(pixels[i])),
                     static_cast<int>(ui::BlueOf(pixels[i]))};
      for (int k = 0; k < 3; ++k) want[k] = std::clamp(want[k] + ((error[i][k] + 8) >> 4), 0, 255);
      const std::uint8_t index = matcher.IndexOf(ui::Rgb(static_cast<unsigned>(want[0]),
                                                          static_cast<unsigned>(want[1]),
                                                          static_cast<unsigned>(want[2])));
      coded[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)] = index;
      const ui::Colour got = matcher.ColourOf(index);
      const std::array<int, 3> e = {want[0] - static_cast<int>(ui::RedOf(got)),
                                    want[1] - static_cast<int>(ui::GreenOf(got)),
                                    want[2] - static_cast<int>(ui::BlueOf(got))};
      spread(x + 1, y, e, 7);
      spread(x - 1, y + 1, e, 3);
      spread(x, y + 1, e, 5);
      spread(x + 1, y + 1, e, 1);
    }
  }
  return coded;
}

// However the import's loop is arranged for speed, its answer must be the
// one the pixel-by-pixel way gives, whatever the size, holes and alpha list.
TEST(ColourMatch, FloydSteinbergGivesWhatThePlainWayGives) {
  struct Case {
    const char* name;
    int width, height;
    enum { kOpaque, kHoles, kShortAlpha } alpha;
  };
  const Case cases[] = {
      {"one pixel", 1, 1, Case::kOpaque},
      {"one column", 1, 9, Case::kHoles},
      {"one row", 9, 1, Case::kOpaque},
      {"rows of odd count", 13, 11, Case::kHoles},
      {"wide", 70, 6, Case::kOpaque},
      {"tall", 6, 70, Case::kHoles},
      {"alpha list ends mid-row", 17, 10, Case::kShortAlpha},
  };
  std::mt19937 random(7);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    const std::size_t count = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height);
    std::vector<ui::Colour> pixels(count);
    for (ui::Colour& c : pixels) c = random() & 0xFFFFFF;
    std::vector<std::uint8_t> alpha;
    if (t.alpha != Case::kOpaque) {
      alpha.resize(t.alpha == Case::kShortAlpha ? count / 2 + 3 : count);
      for (std::uint8_t& a : alpha) a = random() % 5 == 0 ? 0 : 255;
    }
    const std::size_t stride = static_cast<std::size_t>(t.width) + 3;
    std::array<bool, 256> hidden{};
    hidden[0] = true;
    const std::array<ui::Colour, 256> palette = RandomPalette(9);
    PaletteMatcher plain(palette, hidden, nullptr, true), import(palette, hidden, nullptr, true);
    EXPECT_EQ(DitherPixels(import, Dither::FloydSteinberg, pixels, alpha, t.width, t.height, stride, 0),
              PlainFloydSteinberg(plain, pixels, alpha, t.width, t.height, stride));
  }
}

TEST(ColourMatch, DitherNamesGoBothWays) {
  for (const Dither d : {Dither::None, Dither::FloydSteinberg, Dither::Bayer4}) EXPECT_EQ(DitherNamed(DitherName(d)), d);
  EXPECT_EQ(DitherNamed("floyd"), std::nullopt);
  EXPECT_EQ(DitherNamed(""), std::nullopt);
}

// A grey ramp over a palette of eight greys: the colour of each column,
// averaged down the column, is nearer the ramp's with Floyd-Steinberg (and
// with the ordered pattern) than with the nearest colour alone.
TEST(ColourMatch, DitheringBringsTheMeanColourCloserOnAGradient) {
  std::array<ui::Colour, 256> palette{};
  palette.fill(ui::kWhite);
  for (int i = 0; i < 8; ++i) palette[i] = Grey(static_cast<unsigned>(i * 255 / 7));
  constexpr int kWidth = 256, kHeight = 32;
  std::vector<ui::Colour> pixels;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) pixels.push_back(Grey(static_cast<unsigned>(x)));
  const auto mean_error = [&](Dither method) {
    PaletteMatcher matcher(palette, {}, nullptr, true);
    const std::vector<std::uint8_t> coded = DitherPixels(matcher, method, pixels, {}, kWidth, kHeight, kWidth, 0);
    double total = 0;
    for (int x = 0; x < kWidth; ++x) {
      double column = 0;
      for (int y = 0; y < kHeight; ++y) column += ui::RedOf(palette[coded[static_cast<std::size_t>(y) * kWidth + x]]);
      total += std::abs(column / kHeight - x);
    }
    return total / kWidth;
  };
  const double nearest = mean_error(Dither::None);
  EXPECT_GT(nearest, 8.0);  // about a quarter of the 36 steps
  EXPECT_LT(mean_error(Dither::FloydSteinberg), nearest / 3);
  EXPECT_LT(mean_error(Dither::Bayer4), nearest * 0.6);
}

}  // namespace
}  // namespace velmorant
