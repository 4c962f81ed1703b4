/*
 * Encodes a bitmap in memory as an uncompressed 24-bit BMP, then hands the bytes over to be
 * written as one file. Sizes are computed in 64 bits and checked before any output, because the
 * header stores them in 32.
 */
#include "ui/bmp_file.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace ui {

namespace {

constexpr std::uint32_t kHeadersSize = 14 + 40;

// Appends the low `size` bytes, lowest first: 40 in four bytes becomes 40, 0, 0, 0.
void PutLE(Bytes& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes EncodeBmp(const Bitmap& bitmap) {
  const std::uint64_t width = static_cast<std::uint64_t>(bitmap.Width());
  const std::uint64_t height = static_cast<std::uint64_t>(bitmap.Height());
  // Rounds a row up to a multiple of 4 bytes, as the format demands: 5 pixels take 15 bytes,
  // stored as 16 with one of padding.
  const std::uint64_t row_size = (width * 3 + 3) / 4 * 4;
  const std::uint64_t file_size = kHeadersSize + row_size * height;
  if (file_size > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("L'image est trop grande pour un fichier bitmap.");
  }
  Bytes out;
  out.reserve(file_size);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  PutLE(out, static_cast<std::uint32_t>(file_size), 4);
  PutLE(out, 0, 4);  // reserved
  // Offset of the pixels, which follow the headers directly.
  PutLE(out, kHeadersSize, 4);
  // BITMAPINFOHEADER: positive height = rows bottom-up, 24 bits, BI_RGB.
  PutLE(out, 40, 4);
  PutLE(out, static_cast<std::uint32_t>(width), 4);
  PutLE(out, static_cast<std::uint32_t>(height), 4);
  PutLE(out, 1, 2);
  PutLE(out, 24, 2);
  PutLE(out, 0, 4);
  PutLE(out, static_cast<std::uint32_t>(row_size * height), 4);
  PutLE(out, 0, 4);  // pixels per metre: not given
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);  // colours used
  PutLE(out, 0, 4);  // important colours
  const std::uint64_t pad = row_size - width * 3;
  // Starts with the bottom row, matching the positive height in the header.
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Colour c = bitmap.Pixel(x, y);
      out.push_back(static_cast<std::uint8_t>(BlueOf(c)));
      out.push_back(static_cast<std::uint8_t>(GreenOf(c)));
      out.push_back(static_cast<std::uint8_t>(RedOf(c)));
    }
    out.insert(out.end(), pad, 0);
  }
  return out;
}

void SaveBitmapToFile(const Bitmap& bitmap, const std::string& path) {
  WriteWholeFile(path, EncodeBmp(bitmap));
}

}  // namespace ui
