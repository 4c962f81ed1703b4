#pragma once
// The three colour conversions, written once over their arithmetic type:
// long double where it is the 80-bit extended format, SoftExtended, which
// computes the same format in integers, everywhere else. Palettes already
// stored on devices depend on the extended format's exact results (32 grey
// levels among them), so a platform whose long double is a double or a quad
// must not use it. Both paths are instantiated by the tests, which compare
// them.
//
// Every step is one operation, in a fixed order and grouping: regrouping a
// sum, contracting a product into it or computing in another precision
// changes entries that sit on a rounding half.
#include "script/colour.h"
#include "script/soft_extended.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace velmorant::colour_formulas {

// Detected at compile time: x86 and x86-64 with GCC or Clang (not MSVC).
inline constexpr bool kLongDoubleIsExtended =
    std::numeric_limits<long double>::radix == 2 && std::numeric_limits<long double>::digits == 64;

#ifdef VELMORANT_SOFT_EXTENDED  // the CMake option of that name forces it
inline constexpr bool kInSoftware = true;
#else
inline constexpr bool kInSoftware = !kLongDoubleIsExtended;
#endif

// The type of the public conversions of colour.h.
using Real = std::conditional_t<kInSoftware, SoftExtended, long double>;

// A decimal constant: the literal, which the compiler rounds once to the
// nearest long double, and the significand and exponent of the nearest
// extended value (value = significand × 2^exponent), which the software path
// uses. Where long double is the extended format a test checks that the two
// are the same value.
struct Constant {
  long double literal;
  std::uint64_t significand;
  int exponent;
};

inline constexpr Constant kCrToRed{1.370705L, 0xAF7342EDBB59DDC2u, -63};
inline constexpr Constant kCrToGreen{0.698001L, 0xB2B0318B93469942u, -64};
inline constexpr Constant kCbToGreen{0.337663L, 0xACE22A2C2374794Fu, -65};
inline constexpr Constant kCbToBlue{1.732446L, 0xDDC0CA600B029281u, -63};
inline constexpr Constant kRedWeight{0.299L, 0x9916872B020C49BAu, -65};
inline constexpr Constant kGreenWeight{0.587L, 0x9645A1CAC083126Fu, -64};
inline constexpr Constant kBlueWeight{0.114L, 0xE978D4FDF3B645A2u, -67};
inline constexpr Constant kBlueToCb{0.564L, 0x90624DD2F1A9FBE7u, -64};
inline constexpr Constant kRedToCr{0.713L, 0xB6872B020C49BA5Eu, -64};
inline constexpr Constant kCentre{127.5L, 0xFF00000000000000u, -57};

inline constexpr const Constant* kAllConstants[] = {
    &kCrToRed,    &kCrToGreen,  &kCbToGreen, &kCbToBlue, &kRedWeight,
    &kGreenWeight, &kBlueWeight, &kBlueToCb,  &kRedToCr,  &kCentre};

template <class T>
T ValueOf(const Constant& c) {
  if constexpr (std::is_same_v<T, long double>) {
    return c.literal;
  } else {
    return T::FromParts(false, c.significand, c.exponent);
  }
}

// Nearest integer, halves to even: the default rounding mode, which the
// program never changes. rintl rounds as nearbyintl does without saving and
// restoring the floating-point environment on every call.
inline long long RoundEven(long double x) { return static_cast<long long>(std::rintl(x)); }
inline long double Trunc(long double x) { return std::truncl(x); }
using velmorant::RoundEven;
using velmorant::Trunc;

inline int ByteOf(std::uint32_t value, int index) {
  return static_cast<int>((value >> (8 * index)) & 0xFF);
}

// Low 8 bits in two's complement: wraps, never clamps.
inline std::uint32_t Low8(long long n) { return static_cast<std::uint32_t>(n) & 0xFF; }

inline std::uint32_t Pack(long long b0, long long b1, long long b2) {
  return Low8(b0) | (Low8(b1) << 8) | (Low8(b2) << 16);
}

template <class T>
DisplayColour EntryToDisplay(PaletteEntry entry) {
  const T y(ByteOf(entry, 0));
  const T cb(ByteOf(entry, 1) - 128);
  const T cr(ByteOf(entry, 2) - 128);
  const T cr_red = cr * ValueOf<T>(kCrToRed);
  const T red = y + cr_red;
  const T cr_green = cr * ValueOf<T>(kCrToGreen);
  const T cb_green = cb * ValueOf<T>(kCbToGreen);
  const T green = (y - cr_green) - cb_green;
  const T cb_blue = cb * ValueOf<T>(kCbToBlue);
  const T blue = y + cb_blue;
  return Pack(RoundEven(red), RoundEven(green), RoundEven(blue));
}

template <class T>
PaletteEntry DisplayToEntry(DisplayColour colour, PaletteEntry previous) {
  const T red(ByteOf(colour, 0));
  const T green(ByteOf(colour, 1));
  const T blue(ByteOf(colour, 2));
  const T y = (ValueOf<T>(kRedWeight) * red + ValueOf<T>(kGreenWeight) * green) +
              ValueOf<T>(kBlueWeight) * blue;
  const T cb = (blue - y) * ValueOf<T>(kBlueToCb) + ValueOf<T>(kCentre);
  const T cr = (red - y) * ValueOf<T>(kRedToCr) + ValueOf<T>(kCentre);
  return Pack(RoundEven(y), RoundEven(cb), RoundEven(cr)) | (previous & 0xFF000000u);
}

template <class T>
DisplayColour EntryToDisplayReset(PaletteEntry entry) {
  const T y(ByteOf(entry, 0));
  const T p = Trunc(T(ByteOf(entry, 2)) - ValueOf<T>(kCentre));
  const T q = Trunc(T(ByteOf(entry, 1)) - ValueOf<T>(kCentre));
  const T red = y + p;
  const T blue = y + q;
  const T green =
      y - (ValueOf<T>(kRedWeight) * p - ValueOf<T>(kBlueWeight) * q) / ValueOf<T>(kGreenWeight);
  return Pack(RoundEven(red), RoundEven(green), RoundEven(blue));
}

}  // namespace velmorant::colour_formulas
