/*
 * Trims PNG and icon bytes before the decoder sees them, and test-inflates a PNG's image data to
 * find damage. The trimming copies the chunks that matter into a new buffer and cuts the PNG at
 * the first chunk that overruns it; an icon also gets its directory rebuilt around the trimmed
 * images. The damage check works out from the header how many bytes the rows need, then compares
 * that with what the data inflates to. The loader trims first and checks second, so a PNG cut
 * short by the trimming shows up there as too little data.
 */
#include "ui/png_chunks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "ui/picture_decoder.h"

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
// Lowest byte first: the bytes 34 12 (hex) with size 2 give 0x1234.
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

// Appends to `out` and never clears it, so the icon code can put several images behind one
// another. Data without the PNG signature, such as a bitmap inside an icon, is appended unchanged.
void KeepChunks(const std::uint8_t* data, std::size_t size, Bytes& out) {
  if (!IsPng(data, size)) {
    out.insert(out.end(), data, data + size);
    return;
  }
  out.insert(out.end(), data, data + kSignature.size());
  std::size_t at = kSignature.size();
  while (at < size) {
    const std::size_t left = size - at;
    // With fewer than four bytes left there is no length to read; the 0 is never used, as the
    // frame test below returns first.
    const std::uint64_t length = left >= 4 ? BE32(data + at) : 0;
    // A chunk cut short ends the PNG here: the decoder would first allocate
    // all that the chunk's length claims.
    if (left < kChunkFrame || length > left - kChunkFrame) return;
    const std::size_t whole = kChunkFrame + static_cast<std::size_t>(length);
    const std::uint8_t* type = data + at + 4;
    if (IsPictureChunk(type)) out.insert(out.end(), data + at, data + at + whole);
    // IEND has just been copied; whatever trails it is dropped.
    if (std::memcmp(type, "IEND", 4) == 0) return;
    at += whole;
  }
}

// The bytes of image data (each row with its filter byte) that the header
// needs; 0 when it is not one the decoder would take.
std::uint64_t ImageDataSize(const std::uint8_t* ihdr) {
  const std::uint64_t width = BE32(ihdr), height = BE32(ihdr + 4);
  const unsigned depth = ihdr[8], colour_type = ihdr[9], interlace = ihdr[12];
  const unsigned channels = colour_type == 0 || colour_type == 3 ? 1 : colour_type == 2 ? 3 : colour_type == 4 ? 2
                            : colour_type == 6                    ? 4
                                                                  : 0;
  if (channels == 0 || depth == 0 || depth > 16 || width == 0 || height == 0) return 0;
  // Too many pixels also gives 0, which leaves the refusal to the decoder and its own message
  // about size.
  if (width * height > static_cast<std::uint64_t>(kMaxPicturePixels)) return 0;
  const std::uint64_t bits = std::uint64_t{channels} * depth;
  // Rows are padded to whole bytes: 10 pixels of 1 bit take 1 + (10 + 7) / 8 = 3 bytes. An empty
  // pass has no rows, hence no filter bytes either.
  const auto rows = [bits](std::uint64_t w, std::uint64_t h) { return w == 0 || h == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
  if (interlace == 0) return rows(width, height);
  // Adam7: seven smaller pictures, each row with its own filter byte.
  constexpr unsigned kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::uint64_t total = 0;
  for (const auto& p : kPass) {
    // Columns of this pass, rounded up: for the second pass (start 4, step 8) a width of 5 gives
    // (5 - 4 + 7) / 8 = 1, and a width of 4 gives none.
    const std::uint64_t w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const std::uint64_t h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
    total += rows(w, h);
  }
  return total;
}

// What may follow the rows before the data counts as too long.
constexpr std::uint64_t kImageDataMargin = 4096;

}  // namespace

// True for a wrong CRC in a critical chunk, for broken compressed data, and for too few or far too
// many bytes. False also covers what is not judged here, such as an unusual header, which is left
// to the decoder.
bool ImageDataDamaged(const Bytes& png) {
  const std::uint8_t* data = png.data();
  const std::size_t size = png.size();
  constexpr std::size_t kHeaderEnd = 8 + kChunkFrame + 13;
  if (!IsPng(data, size) || size < kHeaderEnd || BE32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return false;
  const std::uint64_t needed = ImageDataSize(data + 16);
  if (needed == 0) return false;
  const std::uint64_t bound = needed + kImageDataMargin;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  std::vector<std::uint8_t> scratch(64 << 10);
  bool damaged = false, ended = false;
  for (std::size_t at = 8; at + kChunkFrame <= size && !damaged;) {
    const std::uint64_t length = BE32(data + at);
    if (length > size - at - kChunkFrame) break;
    const std::uint8_t* type = data + at + 4;
    // A capital first letter (bit 0x20 clear) marks a critical chunk. The CRC covers the type and
    // the data but not the length, hence 4 + length bytes from `type`.
    const bool critical = (type[0] & 0x20) == 0 && std::memcmp(type, "IEND", 4) != 0;
    if (critical && crc32(0, type, static_cast<uInt>(4 + length)) != BE32(type + 4 + length)) damaged = true;
    // One compressed stream runs through all the IDAT chunks, so `stream` keeps its state from one
    // to the next. Once it has ended, later ones are no longer inflated.
    if (std::memcmp(type, "IDAT", 4) == 0 && !ended && !damaged) {
      stream.next_in = const_cast<std::uint8_t*>(type + 4);
      stream.avail_in = static_cast<uInt>(length);
      while (stream.avail_in > 0) {
        // The output is overwritten each time; only its total counts.
        stream.next_out = scratch.data();
        stream.avail_out = static_cast<uInt>(scratch.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Tested after each piece of at most 64 KB, so a small file that inflates enormously is
        // stopped early.
        if (stream.total_out > bound) damaged = true;
        // A wrong check value alone is the decoder's to judge.
        if (result == Z_DATA_ERROR && stream.msg != nullptr && std::strcmp(stream.msg, "incorrect data check") != 0)
          damaged = true;
        if (damaged || result == Z_STREAM_END || (result != Z_OK && result != Z_BUF_ERROR)) {
          ended = true;
          break;
        }
      }
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += kChunkFrame + static_cast<std::size_t>(length);
  }
  if (stream.total_out < needed) damaged = true;
  inflateEnd(&stream);
  return damaged;
}

Bytes KeepPictureChunks(const Bytes& png) {
  Bytes out;
  out.reserve(png.size());
  KeepChunks(png.data(), png.size(), out);
  return out;
}

Bytes KeepIconPictureChunks(const Bytes& ico) {
  // Anything but an icon header (0, then type 1) or a directory that is cut short comes back
  // unchanged.
  if (ico.size() < kIconHeader || LE(&ico[0], 2) != 0 || LE(&ico[2], 2) != 1) return ico;
  const std::size_t count = LE(&ico[4], 2);
  if (ico.size() < kIconHeader + count * kIconEntry) return ico;
  struct Image {
    // Points into the caller's `ico`, not into a copy.
    const std::uint8_t* entry;
    std::size_t offset, size;
  };
  std::vector<Image> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = &ico[kIconHeader + i * kIconEntry];
    const std::uint64_t size = LE(entry + 8, 4), offset = LE(entry + 12, 4);
    // Images reaching outside the file are left out. Testing the offset first keeps the
    // subtraction from wrapping.
    if (offset <= ico.size() && size <= ico.size() - offset)
      images.push_back({entry, static_cast<std::size_t>(offset), static_cast<std::size_t>(size)});
  }
  // Room for the kept entries only, so with two images the first one's data starts at 6 + 2 * 16 =
  // 38.
  Bytes out(kIconHeader + images.size() * kIconEntry);
  std::copy_n(ico.begin(), 4, out.begin());
  out[4] = static_cast<std::uint8_t>(images.size());
  out[5] = static_cast<std::uint8_t>(images.size() >> 8);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const std::size_t start = out.size();
    KeepChunks(ico.data() + images[i].offset, images[i].size, out);
    // Taken only after KeepChunks, whose insertions can move the buffer of `out`.
    std::uint8_t* entry = &out[kIconHeader + i * kIconEntry];
    // The first 8 bytes of the entry stay as they were; size and offset are rewritten, since
    // trimming changes both.
    std::copy_n(images[i].entry, 8, entry);
    PutLE32(entry + 8, static_cast<std::uint32_t>(out.size() - start));
    PutLE32(entry + 12, static_cast<std::uint32_t>(start));
  }
  return out;
}

}  // namespace ui
