#include "script/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace velmorant {
namespace {

std::uint32_t Entry(unsigned y, unsigned cb, unsigned cr, unsigned alpha) {
  return y | (cb << 8) | (cr << 16) | (alpha << 24);
}

std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

TEST(ColourTest, EntryToDisplayAndResetWorkedExamples) {
  struct Case {
    PaletteEntry entry;
    DisplayColour loaded;  // conversion A
    DisplayColour reset;   // conversion C
  };
  const Case cases[] = {
      {0xFFF05A51, 0x000F10EB, 0x002C11C1},
      {0xFFFFFFFF, 0x00DB7BAD, 0x007ED77E},  // red and blue wrap past 255
      {0xFF000000, 0x00228551, 0x00812881},  // and below 0
      {0x00F05A51, 0x000F10EB, 0x002C11C1},  // alpha is not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry);
    EXPECT_EQ(EntryToDisplay(c.entry), c.loaded);
    EXPECT_EQ(EntryToDisplayReset(c.entry), c.reset);
  }
}

TEST(ColourTest, CentredColourDifferencesGiveGrey) {
  for (unsigned y = 0; y < 256; ++y) {
    EXPECT_EQ(EntryToDisplay(Entry(y, 128, 128, 255)), Rgb(y, y, y)) << y;
    EXPECT_EQ(EntryToDisplayReset(Entry(y, 128, 128, 255)), Rgb(y, y, y)) << y;
  }
  // 127 and 128 both truncate to 0 in the reset, not in the load.
  EXPECT_EQ(EntryToDisplayReset(Entry(100, 127, 127, 255)), Rgb(100, 100, 100));
  EXPECT_NE(EntryToDisplay(Entry(100, 127, 127, 255)), Rgb(100, 100, 100));
}

TEST(ColourTest, DisplayToEntryWorkedExamples) {
  struct Case {
    DisplayColour colour;
    PaletteEntry previous;
    PaletteEntry expected;
  };
  const Case cases[] = {
      {0x000F10EB, 0xFFF05A51, 0xFFED5A51},                     // not the loaded entry back
      {Rgb(0, 36, 12), 0xFF000000, Entry(23, 122, 111, 0xFF)},  // y is a half in decimal
      {Rgb(255, 0, 0), 0xFF000000, Entry(76, 84, 255, 0xFF)},
      {Rgb(0, 0, 255), 0xFF000000, Entry(29, 255, 107, 0xFF)},
      {Rgb(255, 255, 255), 0x80123456, Entry(255, 128, 128, 0x80)},  // alpha carried over
      {Rgb(0, 0, 0), 0x00FFFFFF, Entry(0, 128, 128, 0x00)},          // stays transparent
      {Rgb(0, 0, 0), 0x01000000, Entry(0, 128, 128, 0x01)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour << " " << c.previous);
    EXPECT_EQ(DisplayToEntry(c.colour, c.previous), c.expected);
  }
}

// Only the extended format's rounding separates these levels from the rest;
// double precision gives 128 for all of them.
TEST(ColourTest, GreyLevelsRoundInExtendedPrecision) {
  const unsigned to_127[] = {65,  73,  80,  90,  97,  107, 116, 123, 124, 127, 130,
                             146, 160, 167, 169, 180, 183, 194, 197, 207, 211, 214,
                             217, 221, 223, 231, 232, 237, 246, 248, 251, 254};
  for (unsigned v = 0; v < 256; ++v) {
    const bool low = std::find(std::begin(to_127), std::end(to_127), v) != std::end(to_127);
    const unsigned centre = low ? 127 : 128;
    EXPECT_EQ(DisplayToEntry(Rgb(v, v, v), 0xFF000000), Entry(v, centre, centre, 0xFF)) << v;
  }
}

}  // namespace
}  // namespace velmorant
