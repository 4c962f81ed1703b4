#include "script/colour_adjust.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmorant {
namespace {

constexpr unsigned RedOf(DisplayColour c) { return c & 0xFFu; }
constexpr unsigned GreenOf(DisplayColour c) { return c >> 8 & 0xFFu; }
constexpr unsigned BlueOf(DisplayColour c) { return c >> 16 & 0xFFu; }
constexpr DisplayColour Rgb(unsigned r, unsigned g, unsigned b) { return r | g << 8 | b << 16; }

// A value of 0 .. 1 as an 8-bit channel, rounded to nearest, ties to even
// (the default rounding mode, which the program never changes).
unsigned ToChannel(double value) {
  const double scaled = std::nearbyint(std::clamp(value, 0.0, 1.0) * 255.0);
  return static_cast<unsigned>(scaled);
}

// The n-th root of a > 0 by Newton's method from 1, until a step changes
// nothing (at most 100 steps; the inputs here settle in far fewer).
double Root(double a, int n) {
  if (a <= 0) return 0;
  double y = 1;
  for (int step = 0; step < 100; ++step) {
    double power = 1;
    for (int k = 1; k < n; ++k) power *= y;  // y^(n-1)
    const double next = ((n - 1) * y + a / power) / n;
    if (next == y) break;
    y = next;
  }
  return y;
}

// sRGB's curve from code value (0 .. 1) to linear light: c^2.4 as
// c^2 * (c^2)^(1/5).
double DecodeSrgb(double c) {
  if (c <= 0.04045) return c / 12.92;
  const double x = (c + 0.055) / 1.055;
  const double square = x * x;
  return square * Root(square, 5);
}

struct TransferTables {
  std::array<double, 256> linear{};
  // threshold[k]: the linear light where the nearest code value turns
  // from k to k + 1 (the curve at k + 0.5).
  std::array<double, 255> threshold{};
};

const TransferTables& Tables() {
  static const TransferTables tables = [] {
    TransferTables t;
    for (int k = 0; k < 256; ++k) t.linear[k] = DecodeSrgb(k / 255.0);
    for (int k = 0; k < 255; ++k) t.threshold[k] = DecodeSrgb((k + 0.5) / 255.0);
    return t;
  }();
  return tables;
}

// Linear light as the nearest 8-bit code value in the sRGB curve.
unsigned EncodeChannel(double linear) {
  const auto& threshold = Tables().threshold;
  return static_cast<unsigned>(std::upper_bound(threshold.begin(), threshold.end(), linear) - threshold.begin());
}

struct Hsl {
  double h = 0;  // degrees, 0 .. 360
  double s = 0;
  double l = 0;
};

Hsl ToHsl(DisplayColour colour) {
  const double r = RedOf(colour) / 255.0, g = GreenOf(colour) / 255.0, b = BlueOf(colour) / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  Hsl hsl;
  hsl.l = (high + low) / 2;
  if (high == low) return hsl;
  const double d = high - low;
  hsl.s = hsl.l > 0.5 ? d / (2 - high - low) : d / (high + low);
  if (high == r) {
    hsl.h = (g - b) / d + (g < b ? 6 : 0);
  } else if (high == g) {
    hsl.h = (b - r) / d + 2;
  } else {
    hsl.h = (r - g) / d + 4;
  }
  hsl.h *= 60;
  return hsl;
}

double HueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

DisplayColour FromHsl(const Hsl& hsl) {
  if (hsl.s == 0) {
    const unsigned grey = ToChannel(hsl.l);
    return Rgb(grey, grey, grey);
  }
  const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
  const double p = 2 * hsl.l - q;
  const double h = hsl.h / 360;
  return Rgb(ToChannel(HueChannel(p, q, h + 1.0 / 3)), ToChannel(HueChannel(p, q, h)),
             ToChannel(HueChannel(p, q, h - 1.0 / 3)));
}

}  // namespace

DisplayColour AdjustColour(DisplayColour colour, const ColourAdjustment& adjustment) {
  colour &= 0xFFFFFFu;
  if (adjustment.IsNone()) return colour;
  Hsl hsl = ToHsl(colour);
  const int turn = ((adjustment.hue % 360) + 360) % 360;
  hsl.h += turn;
  if (hsl.h >= 360) hsl.h -= 360;
  const double saturation = std::clamp(adjustment.saturation, -kMaxAdjustPercent, kMaxAdjustPercent) / 100.0;
  hsl.s = std::min(1.0, hsl.s * (1 + saturation));
  const double lightness = std::clamp(adjustment.lightness, -kMaxAdjustPercent, kMaxAdjustPercent) / 100.0;
  hsl.l = lightness >= 0 ? hsl.l + (1 - hsl.l) * lightness : hsl.l * (1 + lightness);
  return FromHsl(hsl);
}

double LinearOfChannel(unsigned channel) { return Tables().linear[channel & 0xFFu]; }

OkLab ToOkLab(DisplayColour colour) {
  const double r = LinearOfChannel(RedOf(colour)), g = LinearOfChannel(GreenOf(colour)),
               b = LinearOfChannel(BlueOf(colour));
  const double l = Root(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b, 3);
  const double m = Root(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b, 3);
  const double s = Root(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b, 3);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

DisplayColour FromOkLab(const OkLab& lab) {
  const double l_ = lab.L + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
  const double m_ = lab.L - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
  const double s_ = lab.L - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
  const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
  return Rgb(EncodeChannel(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
             EncodeChannel(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
             EncodeChannel(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s));
}

DisplayColour GradientColour(DisplayColour first, DisplayColour last, int step, int steps) {
  if (steps <= 0 || step <= 0) return first & 0xFFFFFFu;
  if (step >= steps) return last & 0xFFFFFFu;
  const OkLab a = ToOkLab(first), b = ToOkLab(last);
  const double t = static_cast<double>(step) / steps;
  return FromOkLab({a.L + (b.L - a.L) * t, a.a + (b.a - a.a) * t, a.b + (b.b - a.b) * t});
}

}  // namespace velmorant
