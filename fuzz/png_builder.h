#pragma once
// PNG files made byte by byte, for seeds and hostile test files that no
// picture writer would make (16-bit samples, text chunks, any chunk order),
// and the repair of the chunk checksums after a mutation.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace velmorant::png_builder {

using Bytes = std::vector<std::uint8_t>;

inline void PutBE32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline std::uint32_t BE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// One chunk: length, type, data and the CRC of type and data.
inline Bytes Chunk(const std::string& type, const Bytes& data) {
  Bytes out;
  PutBE32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  PutBE32(out, static_cast<std::uint32_t>(crc32(0, out.data() + 4, static_cast<uInt>(data.size() + 4))));
  return out;
}

inline Bytes Deflated(const Bytes& data, int level = 9) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level);
  out.resize(size);
  return out;
}

inline Bytes Header(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colour_type) {
  Bytes data;
  PutBE32(data, width);
  PutBE32(data, height);
  data.insert(data.end(), {depth, colour_type, 0, 0, 0});
  return data;
}

inline Bytes Signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

// A whole PNG: IHDR, `before` (any chunks, whole), IDAT of `rows` (each
// row its filter byte and samples), IEND.
inline Bytes Png(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colour_type,
                 const Bytes& rows, const Bytes& before = {}) {
  Bytes out = Signature();
  const Bytes ihdr = Chunk("IHDR", Header(width, height, depth, colour_type));
  out.insert(out.end(), ihdr.begin(), ihdr.end());
  out.insert(out.end(), before.begin(), before.end());
  const Bytes idat = Chunk("IDAT", Deflated(rows));
  out.insert(out.end(), idat.begin(), idat.end());
  const Bytes iend = Chunk("IEND", {});
  out.insert(out.end(), iend.begin(), iend.end());
  return out;
}

// Writes the right CRC into every whole chunk of the PNG that starts at
// `data`, so that a mutated chunk reaches its reader instead of failing
// the checksum. Does nothing to bytes that are no PNG.
inline void FixCrcs(std::uint8_t* data, std::size_t size) {
  const Bytes signature = Signature();
  if (size < signature.size() || std::memcmp(data, signature.data(), signature.size()) != 0) return;
  std::size_t at = signature.size();
  while (size - at >= 12) {
    const std::uint64_t length = BE32(data + at);
    if (length > size - at - 12) return;
    const auto crc = static_cast<std::uint32_t>(crc32(0, data + at + 4, static_cast<uInt>(length + 4)));
    std::uint8_t* out = data + at + 8 + length;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + static_cast<std::size_t>(length);
  }
}

// An icon file (.ico) holding the given images (PNG or bitmap bytes), each
// declared 16 x 16 at 32 bits.
inline Bytes Icon(const std::vector<Bytes>& images) {
  Bytes out = {0, 0, 1, 0, static_cast<std::uint8_t>(images.size()), 0};
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  const auto le32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  for (const Bytes& image : images) {
    out.insert(out.end(), {16, 16, 0, 0, 1, 0, 32, 0});
    le32(static_cast<std::uint32_t>(image.size()));
    le32(offset);
    offset += static_cast<std::uint32_t>(image.size());
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

}  // namespace velmorant::png_builder
