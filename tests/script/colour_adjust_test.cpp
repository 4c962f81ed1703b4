/*
 * Checks colour adjustment in HSL, conversion to and from OKLab, gradients and the sRGB curve
 * against values worked out separately. Colours go in and come out as packed 8-bit channels, so
 * results are compared exactly, while OKLab and linear light are doubles and get a tolerance. The
 * gradient test measures its steps with ToOkLab, so it leans on the conversion that the tests
 * before it check.
 */
#include "script/colour_adjust.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmorant {
namespace {

// Red is the low byte: Rgb(200, 100, 50) is 0x3264C8. Channels must be at most 255, or they spill
// into the next one.
constexpr DisplayColour Rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

struct AdjustCase {
  const char* what;
  DisplayColour colour;
  ColourAdjustment adjustment;
  DisplayColour expected;
};

// Each result worked out by hand in HSL; 127.5 rounds to 128 (ties to even).
TEST(ColourAdjustTest, AdjustsHueSaturationAndLightnessAsWorkedOutByHand) {
  // The adjustment is hue in degrees, then saturation and lightness in percent. Half the
  // saturation of (64, 128, 192) keeps the middle, 128, and halves the distance of 64 to either
  // side: (96, 128, 160).
  const AdjustCase cases[] = {
      {"no adjustment keeps the colour", Rgb(200, 100, 50), {}, Rgb(200, 100, 50)},
      {"a full turn is none", Rgb(200, 100, 50), {360, 0, 0}, Rgb(200, 100, 50)},
      {"red turned 120 is green", Rgb(255, 0, 0), {120, 0, 0}, Rgb(0, 255, 0)},
      {"red turned -120 is blue", Rgb(255, 0, 0), {-120, 0, 0}, Rgb(0, 0, 255)},
      {"red turned 60 is yellow", Rgb(255, 0, 0), {60, 0, 0}, Rgb(255, 255, 0)},
      {"red turned 180 is cyan", Rgb(255, 0, 0), {180, 0, 0}, Rgb(0, 255, 255)},
      {"no saturation is the grey of its lightness", Rgb(255, 0, 0), {0, -100, 0}, Rgb(128, 128, 128)},
      {"half the saturation", Rgb(64, 128, 192), {0, -50, 0}, Rgb(96, 128, 160)},
      {"a grey stays grey at any saturation", Rgb(100, 100, 100), {0, 100, 0}, Rgb(100, 100, 100)},
      {"half way to white", Rgb(255, 0, 0), {0, 0, 50}, Rgb(255, 128, 128)},
      {"half way to black", Rgb(255, 0, 0), {0, 0, -50}, Rgb(128, 0, 0)},
      {"full lightness is white", Rgb(12, 34, 56), {0, 0, 100}, Rgb(255, 255, 255)},
      {"no lightness is black", Rgb(12, 34, 56), {0, 0, -100}, Rgb(0, 0, 0)},
  };
  for (const AdjustCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AdjustColour(c.colour, c.adjustment), c.expected);
  }
}

TEST(ColourAdjustTest, OkLabOfTheSrgbPrimariesMatchesThePublishedValues) {
  struct LabCase {
    DisplayColour colour;
    double L, a, b;
  };
  // The values Björn Ottosson's OKLab publication gives for sRGB's primaries.
  const LabCase cases[] = {
      {Rgb(255, 0, 0), 0.627955, 0.224863, 0.125846},
      {Rgb(0, 255, 0), 0.866440, -0.233888, 0.179498},
      {Rgb(0, 0, 255), 0.452014, -0.032457, -0.311528},
      {Rgb(255, 255, 255), 1.0, 0.0, 0.0},
      {Rgb(0, 0, 0), 0.0, 0.0, 0.0},
  };
  for (const LabCase& c : cases) {
    const OkLab lab = ToOkLab(c.colour);
    SCOPED_TRACE(c.colour);
    EXPECT_NEAR(lab.L, c.L, 5e-6);
    EXPECT_NEAR(lab.a, c.a, 5e-6);
    EXPECT_NEAR(lab.b, c.b, 5e-6);
  }
}

TEST(ColourAdjustTest, EveryColourComesBackFromOkLabUnchanged) {
  // Steps of 5 reach both 0 and 255, giving 52 levels a channel and 140,608 colours.
  for (unsigned r = 0; r < 256; r += 5)
    for (unsigned g = 0; g < 256; g += 5)
      for (unsigned b = 0; b < 256; b += 5) ASSERT_EQ(FromOkLab(ToOkLab(Rgb(r, g, b))), Rgb(r, g, b));
  // The grid above holds only every fifth grey, so all 256 are run here.
  for (unsigned v = 0; v < 256; ++v) ASSERT_EQ(FromOkLab(ToOkLab(Rgb(v, v, v))), Rgb(v, v, v));
}

TEST(ColourAdjustTest, GradientKeepsItsEndsAndStepsEvenlyInLightness) {
  const DisplayColour first = Rgb(200, 30, 90), last = Rgb(10, 220, 130);
  EXPECT_EQ(GradientColour(first, last, 0, 7), first);
  EXPECT_EQ(GradientColour(first, last, 7, 7), last);
  // Half way in OKLab from black to white is L 0.5: linear light 0.125,
  // which the sRGB curve codes as 99.09.
  EXPECT_EQ(GradientColour(Rgb(0, 0, 0), Rgb(255, 255, 255), 1, 2), Rgb(99, 99, 99));
  // Lies below black's L of 0, so that step 0 passes the rising check too.
  double before = -1;
  for (int step = 0; step <= 16; ++step) {
    const double L = ToOkLab(GradientColour(Rgb(0, 0, 0), Rgb(255, 255, 255), step, 16)).L;
    EXPECT_GT(L, before) << step;
    // Rounding to 8-bit channels moves L a little: step 1 aims at 0.0625, but the nearest grey, 1,
    // has about 0.067.
    EXPECT_NEAR(L, step / 16.0, 0.01) << step;
    before = L;
  }
}

TEST(ColourAdjustTest, LinearLightFollowsTheSrgbCurve) {
  EXPECT_EQ(LinearOfChannel(0), 0.0);
  EXPECT_EQ(LinearOfChannel(255), 1.0);
  for (unsigned c = 0; c < 256; ++c) {
    const double v = c / 255.0;
    // The curve changes form between channels 10 and 11, as 0.04045 * 255 is about 10.3, so the
    // loop covers both the straight part and the power part.
    const double expected = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    EXPECT_NEAR(LinearOfChannel(c), expected, 1e-14) << c;
  }
}

}  // namespace
}  // namespace velmorant
