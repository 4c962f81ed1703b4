/*
 * Reduces a graphic's pixels to the bytes its picture shows and gives SHA-256 digests as text,
 * either of one buffer or of pieces added in turn.
 */
#include "theme/pixel_hash.h"

#include <nettle/sha2.h>

#include <algorithm>

namespace velmorant {

// With Width 3, RowPad 1 and Height 2, rows start at 0 and 4; if Pixels has only 5 bytes, the
// result is three pixels, then one, then two zeros.
Bytes PixelIndices(const TGFX& g) {
  Bytes indices(std::size_t{g.Width} * g.Height, 0);
  const std::size_t row_length = std::size_t{g.Width} + g.RowPad;
  for (std::size_t y = 0; y < g.Height; ++y) {
    const std::size_t from = y * row_length;
    // Must come before the subtraction below, which would wrap around for a row that starts past
    // the end.
    if (from >= g.Pixels.size()) break;
    const std::size_t n = std::min<std::size_t>(g.Width, g.Pixels.size() - from);
    std::copy_n(g.Pixels.begin() + static_cast<std::ptrdiff_t>(from), n,
                indices.begin() + static_cast<std::ptrdiff_t>(y * g.Width));
  }
  return indices;
}

// Nettle's SHA-256 uses the processor's SHA instructions where it has them,
// and costs nothing to set up.
std::string Sha256Hex(const Bytes& bytes) {
  Sha256Stream stream;
  stream.Add(bytes.data(), bytes.size());
  return stream.Hex();
}

Sha256Stream::Sha256Stream() { sha256_init(&context_); }

void Sha256Stream::Add(const std::uint8_t* data, std::size_t size) { sha256_update(&context_, size, data); }

std::string Sha256Stream::Hex() {
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  // Nettle also resets the context here, so a later Add starts a new digest.
  sha256_digest(&context_, sizeof digest, digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * sizeof digest);
  for (const std::uint8_t b : digest) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

}  // namespace velmorant
