#pragma once
// A graphic's pixel indices as its picture holds them, and their SHA-256.
#include <nettle/sha2.h>

#include <string>

#include "core/graphic.h"

namespace velmorant {

// Width x Height indices, rows from the top, without the pad bytes that end
// each row of Pixels: what the graphic's PNG holds. Where a damaged graphic
// has fewer pixels than its size, the missing ones are 0, as its picture
// shows them.
Bytes PixelIndices(const TGFX& g);

// Lower-case hexadecimal.
std::string Sha256Hex(const Bytes& bytes);

// The same of what is handed in pieces.
class Sha256Stream {
 public:
  Sha256Stream();
  void Add(const std::uint8_t* data, std::size_t size);
  std::string Hex();

 private:
  sha256_ctx context_;
};

}  // namespace velmorant
