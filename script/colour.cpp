#include "script/colour.h"

#include <cmath>

// Every step below is one long double operation, in a fixed order and
// grouping. Palettes already stored on devices depend on these exact
// results: regrouping a sum, contracting a product into it or computing in
// double changes entries that sit on a rounding half.

namespace velmorant {

namespace {

using Real = long double;

int ByteOf(std::uint32_t value, int index) {
  return static_cast<int>((value >> (8 * index)) & 0xFF);
}

// Nearest integer, halves to even: the default rounding mode, which the
// program never changes. rintl rounds as nearbyintl does without saving and
// restoring the floating-point environment on every call.
long long RoundEven(Real x) { return static_cast<long long>(std::rintl(x)); }

// Low 8 bits in two's complement: wraps, never clamps.
std::uint32_t Low8(long long n) { return static_cast<std::uint32_t>(n) & 0xFF; }

std::uint32_t Pack(long long b0, long long b1, long long b2) {
  return Low8(b0) | (Low8(b1) << 8) | (Low8(b2) << 16);
}

}  // namespace

DisplayColour EntryToDisplay(PaletteEntry entry) {
  const Real y = ByteOf(entry, 0);
  const Real cb = ByteOf(entry, 1) - 128;
  const Real cr = ByteOf(entry, 2) - 128;
  const Real cr_red = cr * 1.370705L;
  const Real red = y + cr_red;
  const Real cr_green = cr * 0.698001L;
  const Real cb_green = cb * 0.337663L;
  const Real green = (y - cr_green) - cb_green;
  const Real cb_blue = cb * 1.732446L;
  const Real blue = y + cb_blue;
  return Pack(RoundEven(red), RoundEven(green), RoundEven(blue));
}

PaletteEntry DisplayToEntry(DisplayColour colour, PaletteEntry previous) {
  const Real red = ByteOf(colour, 0);
  const Real green = ByteOf(colour, 1);
  const Real blue = ByteOf(colour, 2);
  const Real y = (0.299L * red + 0.587L * green) + 0.114L * blue;
  const Real cb = (blue - y) * 0.564L + 127.5L;
  const Real cr = (red - y) * 0.713L + 127.5L;
  return Pack(RoundEven(y), RoundEven(cb), RoundEven(cr)) | (previous & 0xFF000000u);
}

DisplayColour EntryToDisplayReset(PaletteEntry entry) {
  const Real y = ByteOf(entry, 0);
  const Real p = std::truncl(ByteOf(entry, 2) - 127.5L);
  const Real q = std::truncl(ByteOf(entry, 1) - 127.5L);
  const Real red = y + p;
  const Real blue = y + q;
  const Real green = y - (0.299L * p - 0.114L * q) / 0.587L;
  return Pack(RoundEven(red), RoundEven(green), RoundEven(blue));
}

}  // namespace velmorant
