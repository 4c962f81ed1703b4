#include "ui/png_chunks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ui {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kChunkFrame = 12;  // length, type and CRC
constexpr std::size_t kIconHeader = 6;
constexpr std::size_t kIconEntry = 16;

bool IsPng(const std::uint8_t* data, std::size_t size) {
  return size >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), data);
}

std::uint32_t BE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint32_t LE(const std::uint8_t* p, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}
void PutLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The picture is its header, its palette and that palette's transparency,
// and its image data; colour profiles, gamma, text, time and every other
// chunk change none of the pixels we take from Qt, so none is read.
bool IsPictureChunk(const std::uint8_t* type) {
  for (const char* kept : {"IHDR", "PLTE", "tRNS", "IDAT", "IEND"})
    if (std::memcmp(type, kept, 4) == 0) return true;
  return false;
}

void KeepChunks(const std::uint8_t* data, std::size_t size, Bytes& out) {
  if (!IsPng(data, size)) {
    out.insert(out.end(), data, data + size);
    return;
  }
  out.insert(out.end(), data, data + kSignature.size());
  std::size_t at = kSignature.size();
  while (at < size) {
    const std::size_t left = size - at;
    const std::uint64_t length = left >= 4 ? BE32(data + at) : 0;
    // A chunk cut short ends the PNG here: the decoder would first allocate
    // all that the chunk's length claims.
    if (left < kChunkFrame || length > left - kChunkFrame) return;
    const std::size_t whole = kChunkFrame + static_cast<std::size_t>(length);
    const std::uint8_t* type = data + at + 4;
    if (IsPictureChunk(type)) out.insert(out.end(), data + at, data + at + whole);
    if (std::memcmp(type, "IEND", 4) == 0) return;
    at += whole;
  }
}

}  // namespace

Bytes KeepPictureChunks(const Bytes& png) {
  Bytes out;
  out.reserve(png.size());
  KeepChunks(png.data(), png.size(), out);
  return out;
}

Bytes KeepIconPictureChunks(const Bytes& ico) {
  if (ico.size() < kIconHeader || LE(&ico[0], 2) != 0 || LE(&ico[2], 2) != 1) return ico;
  const std::size_t count = LE(&ico[4], 2);
  if (ico.size() < kIconHeader + count * kIconEntry) return ico;
  struct Image {
    const std::uint8_t* entry;
    std::size_t offset, size;
  };
  std::vector<Image> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &ico[kIconHeader + i * kIconEntry];
    const std::uint64_t size = LE(entry + 8, 4), offset = LE(entry + 12, 4);
    if (offset <= ico.size() && size <= ico.size() - offset)
      images.push_back({entry, static_cast<std::size_t>(offset), static_cast<std::size_t>(size)});
  }
  Bytes out(kIconHeader + images.size() * kIconEntry);
  std::copy_n(ico.begin(), 4, out.begin());
  out[4] = static_cast<std::uint8_t>(images.size());
  out[5] = static_cast<std::uint8_t>(images.size() >> 8);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::size_t start = out.size();
    KeepChunks(ico.data() + images[i].offset, images[i].size, out);
    std::uint8_t* entry = &out[kIconHeader + i * kIconEntry];
    std::copy_n(images[i].entry, 8, entry);
    PutLE32(entry + 8, static_cast<std::uint32_t>(out.size() - start));
    PutLE32(entry + 12, static_cast<std::uint32_t>(start));
  }
  return out;
}

}  // namespace ui
