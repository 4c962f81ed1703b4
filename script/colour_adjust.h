#pragma once
// Colour arithmetic over ranges of palette entries: a hue, saturation and
// lightness adjustment, and gradients interpolated in OKLab. Display colours
// only (red in the low byte); the caller stores the results as entries.
//
// Every machine must give the same colours for the same edit, so the
// arithmetic is IEEE double with + - * / and sqrt only, in one order and
// with no fused multiply-add: the sRGB transfer curve and the cube root are
// computed by a fixed number of Newton steps, never by the C library's pow
// or cbrt, whose last bits differ between systems.
#include <cstdint>

namespace velmorant {

using DisplayColour = std::uint32_t;

// What the "Adjust colours" dialog asks for. Hue turns the colour wheel by
// that many degrees; saturation scales the HSL saturation by 100 plus that
// many per cent, clipped at full (-100 is grey; a grey stays grey);
// lightness moves the colour that many per cent of the way to white
// (positive) or to black (negative).
struct ColourAdjustment {
  int hue = 0;         // -180 .. 180
  int saturation = 0;  // -100 .. 100
  int lightness = 0;   // -100 .. 100
  bool IsNone() const { return hue % 360 == 0 && saturation == 0 && lightness == 0; }
  bool operator==(const ColourAdjustment&) const = default;
};
inline constexpr int kMaxHueShift = 180;
inline constexpr int kMaxAdjustPercent = 100;

// The colour adjusted in HSL; rounded to the nearest 8-bit value, ties to
// even. No adjustment gives the colour back unchanged.
DisplayColour AdjustColour(DisplayColour colour, const ColourAdjustment& adjustment);

struct OkLab {
  double L = 0;
  double a = 0;
  double b = 0;
};
OkLab ToOkLab(DisplayColour colour);
// The nearest 8-bit sRGB colour (per channel, rounded in the sRGB curve);
// colours outside the sRGB gamut are clipped per channel.
DisplayColour FromOkLab(const OkLab& lab);

// The colour at `step` of `steps` between `first` (step 0) and `last`
// (step `steps`), interpolated in OKLab. Both ends give their colour back
// exactly.
DisplayColour GradientColour(DisplayColour first, DisplayColour last, int step, int steps);

// The sRGB transfer curve: an 8-bit channel's linear light, 0 .. 1.
double LinearOfChannel(unsigned channel);

}  // namespace velmorant
