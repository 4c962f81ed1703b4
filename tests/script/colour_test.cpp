#include "script/colour.h"

#include "script/colour_formulas.h"
#include "script/soft_extended.h"
#include "sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <type_traits>

namespace velmorant {
namespace {

// The conversions as the program calls them, and each arithmetic path on its
// own: every worked example must hold on all three.
struct ProgramPath {
  static constexpr bool kAvailable = true;
  static DisplayColour ToDisplay(PaletteEntry e) { return EntryToDisplay(e); }
  static PaletteEntry ToEntry(DisplayColour c, PaletteEntry p) { return DisplayToEntry(c, p); }
  static DisplayColour Reset(PaletteEntry e) { return EntryToDisplayReset(e); }
};

template <class Real>
struct ArithmeticPath {
  static constexpr bool kAvailable =
      !std::is_same_v<Real, long double> || colour_formulas::kLongDoubleIsExtended;
  static DisplayColour ToDisplay(PaletteEntry e) {
    return colour_formulas::EntryToDisplay<Real>(e);
  }
  static PaletteEntry ToEntry(DisplayColour c, PaletteEntry p) {
    return colour_formulas::DisplayToEntry<Real>(c, p);
  }
  static DisplayColour Reset(PaletteEntry e) { return colour_formulas::EntryToDisplayReset<Real>(e); }
};
using HardwarePath = ArithmeticPath<long double>;
using SoftwarePath = ArithmeticPath<SoftExtended>;

struct PathName {
  template <class Path>
  static std::string GetName(int) {
    if constexpr (std::is_same_v<Path, ProgramPath>) return "Program";
    if constexpr (std::is_same_v<Path, HardwarePath>) return "Hardware";
    return "Software";
  }
};

template <class Path>
class ColourTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!Path::kAvailable) GTEST_SKIP() << "long double is not the 80-bit format here";
  }
};
using Paths = testing::Types<ProgramPath, HardwarePath, SoftwarePath>;
TYPED_TEST_SUITE(ColourTest, Paths, PathName);

std::uint32_t Entry(unsigned y, unsigned cb, unsigned cr, unsigned alpha) {
  return y | (cb << 8) | (cr << 16) | (alpha << 24);
}

std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

TYPED_TEST(ColourTest, EntryToDisplayAndResetWorkedExamples) {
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
    EXPECT_EQ(TypeParam::ToDisplay(c.entry), c.loaded);
    EXPECT_EQ(TypeParam::Reset(c.entry), c.reset);
  }
}

TYPED_TEST(ColourTest, CentredColourDifferencesGiveGrey) {
  for (unsigned y = 0; y < 256; ++y) {
    EXPECT_EQ(TypeParam::ToDisplay(Entry(y, 128, 128, 255)), Rgb(y, y, y)) << y;
    EXPECT_EQ(TypeParam::Reset(Entry(y, 128, 128, 255)), Rgb(y, y, y)) << y;
  }
  // 127 and 128 both truncate to 0 in the reset, not in the load.
  EXPECT_EQ(TypeParam::Reset(Entry(100, 127, 127, 255)), Rgb(100, 100, 100));
  EXPECT_NE(TypeParam::ToDisplay(Entry(100, 127, 127, 255)), Rgb(100, 100, 100));
}

TYPED_TEST(ColourTest, DisplayToEntryWorkedExamples) {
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
    EXPECT_EQ(TypeParam::ToEntry(c.colour, c.previous), c.expected);
  }
}

// Only the extended format's rounding separates these levels from the rest;
// double precision gives 128 for all of them.
TYPED_TEST(ColourTest, GreyLevelsRoundInExtendedPrecision) {
  const unsigned to_127[] = {65,  73,  80,  90,  97,  107, 116, 123, 124, 127, 130,
                             146, 160, 167, 169, 180, 183, 194, 197, 207, 211, 214,
                             217, 221, 223, 231, 232, 237, 246, 248, 251, 254};
  for (unsigned v = 0; v < 256; ++v) {
    const bool low = std::find(std::begin(to_127), std::end(to_127), v) != std::end(to_127);
    const unsigned centre = low ? 127 : 128;
    EXPECT_EQ(TypeParam::ToEntry(Rgb(v, v, v), 0xFF000000), Entry(v, centre, centre, 0xFF)) << v;
  }
}

// The first byte of a value above 2^24 is not read, so the sweeps vary it
// too.
TEST(ColourPathsTest, SoftwareMatchesHardwareOnRandomEntriesAndColours) {
  if (!colour_formulas::kLongDoubleIsExtended) GTEST_SKIP() << "no 80-bit long double here";
  std::mt19937 random(15061);
  const int count = ScaledForSanitizers(2'000'000);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t value = random();
    const std::uint32_t previous = random();
    ASSERT_EQ(SoftwarePath::ToDisplay(value), HardwarePath::ToDisplay(value)) << std::hex << value;
    ASSERT_EQ(SoftwarePath::ToEntry(value, previous), HardwarePath::ToEntry(value, previous))
        << std::hex << value << " " << previous;
    ASSERT_EQ(SoftwarePath::Reset(value), HardwarePath::Reset(value)) << std::hex << value;
  }
}

// The software path writes each decimal constant as the significand and
// exponent that the compiler's once-rounded literal has.
TEST(ColourPathsTest, ConstantsAreTheLiteralsRoundedOnce) {
  if (!colour_formulas::kLongDoubleIsExtended) GTEST_SKIP() << "no 80-bit long double here";
  for (const colour_formulas::Constant* c : colour_formulas::kAllConstants) {
    EXPECT_EQ(std::ldexp(static_cast<long double>(c->significand), c->exponent), c->literal)
        << static_cast<double>(c->literal);
    EXPECT_NE(c->significand >> 63, 0u) << static_cast<double>(c->literal);
  }
}

}  // namespace
}  // namespace velmorant
