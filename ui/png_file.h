#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/colour.h"
#include "ui/file_system.h"

namespace ui {

// A picture of palette indices as a pixel editor's indexed mode keeps it:
// one index per pixel, rows from the top, no padding; 256 colours, each
// with its alpha (0 transparent, 255 opaque).
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::array<Colour, 256> colours{};
  std::array<std::uint8_t, 256> alpha{};
  std::vector<std::uint8_t> indices;
};

// An 8-bit palette PNG of the picture: PLTE with all 256 colours, tRNS when
// any colour is not opaque. Written by Qt's image writer, which writes a
// table that is exactly the opaque grey ramp (entry i grey i) as an 8-bit
// grey PNG instead: the same pixels, the grey values being the indices.
// Throws std::runtime_error when the picture has no pixels or Qt refuses it.
Bytes EncodeIndexedPng(const IndexedPicture& picture);
void SaveIndexedPng(const IndexedPicture& picture, const std::string& path);

}  // namespace ui
