// The import's colour work without the window: the merge into free slots,
// what it counts as missing, and the nearest entry found through the cells,
// which must be the entry a search of every entry finds.
#include <gtest/gtest.h>

#include <random>

#include "workbench/colour_match.h"

namespace velmorant {
namespace {

std::array<ui::Colour, 256> RandomPalette(unsigned seed) {
  std::mt19937 random(seed);
  std::array<ui::Colour, 256> palette{};
  for (ui::Colour& c : palette) c = random() & 0xFFFFFF;
  return palette;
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

}  // namespace
}  // namespace velmorant
