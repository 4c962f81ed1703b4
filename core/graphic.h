#pragma once
#include <cstdint>
#include <vector>

namespace velmorant {

// A string of arbitrary bytes that knows its length: files, scripts, blocks,
// coded and decoded pixels.
using Bytes = std::vector<std::uint8_t>;

// One graphic of a script. Pixels holds Height rows, top first; each row is
// Width palette indices followed by RowPad pad bytes, so that every row is a
// multiple of 4 bytes long.
struct TGFX {
  std::uint32_t EncodedSize = 0;
  std::uint16_t Height = 0;
  std::uint16_t Width = 0;
  std::uint32_t ID = 0;
  Bytes Encoded;
  Bytes Pixels;
  std::uint32_t PixelSize = 0;
  std::uint8_t RowPad = 0;
};

using TTGFX = std::vector<TGFX>;

constexpr std::uint8_t RowPadFor(std::uint16_t width) {
  return static_cast<std::uint8_t>((4 - width % 4) % 4);
}

}  // namespace velmorant
