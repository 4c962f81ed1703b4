#pragma once
#include <cstdint>
#include <string>

namespace ui {

// A display colour as every control and dialog sees it: red in bits 0-7,
// green in 8-15, blue in 16-23, bits 24-31 zero.
using Colour = std::uint32_t;

constexpr Colour Rgb(unsigned red, unsigned green, unsigned blue) {
  return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned RedOf(Colour c) { return c & 0xFFu; }
constexpr unsigned GreenOf(Colour c) { return (c >> 8) & 0xFFu; }
constexpr unsigned BlueOf(Colour c) { return (c >> 16) & 0xFFu; }

constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kGreen = 0x008000;

// The colour as 8 upper-case hexadecimal digits, as swatch hints show it.
std::string HexColour(Colour c);

}  // namespace ui
