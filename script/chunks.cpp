#include "script/chunks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "script/rle.h"

namespace velmorant {

namespace {

constexpr std::size_t kGraphicHeader = 24;  // tag, length and fixed fields
constexpr std::size_t kPaletteOffset = 12;  // entries after the TLP tag
constexpr std::uint32_t kPaletteMarks = 0x01000100;
constexpr std::uint32_t kPaletteChunkLength = 1036;
constexpr std::size_t kTableHeader = 12;
constexpr std::size_t kTableRow = 32;
constexpr std::uint64_t kPositionLimit = std::numeric_limits<std::uint32_t>::max();

Bytes TagBytes(const Tag& tag) { return Bytes(tag.begin(), tag.end()); }

// Writes the `width` low bytes of value, least significant first, over
// out[at ..]: the fields whose value is known only after what follows them.
void StoreLE(Bytes& out, std::size_t at, std::uint32_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i, value >>= 8) out[at + i] = static_cast<std::uint8_t>(value);
}

// The XFG tag at p, compared only over the bytes that exist; a tag cut by
// the end of the script is no tag.
bool GraphicTagAt(const Bytes& script, std::size_t p) {
  return script.size() - p >= 4 && std::memcmp(script.data() + p, kXfgTag.data(), 4) == 0;
}

// A damaged PixelSize must not make us allocate gigabytes: no code of
// `code_bytes` bytes describes more than 127 bytes per 2 of them.
std::size_t PixelAllocation(std::uint32_t pixel_size, std::size_t code_bytes) {
  const std::uint64_t most = 127 * ((static_cast<std::uint64_t>(code_bytes) + 1) / 2);
  return static_cast<std::size_t>(std::min<std::uint64_t>(pixel_size, most));
}

// How many of the graphic's coded bytes the script holds after its fixed
// fields, which lie inside the script.
std::size_t CodedBytesPresent(const Bytes& script, std::size_t p, std::uint32_t encoded_size) {
  return std::min<std::size_t>(encoded_size, script.size() - p - kGraphicHeader);
}

// What the graphics read so far hold, against the bounds of chunks.h.
struct Held {
  std::size_t graphics = 0;
  std::size_t code = 0;
  std::size_t pixels = 0;  // with the records

  // Takes the graphic at p into account, or says it would pass a bound.
  bool Take(const Bytes& script, std::size_t p) {
    const std::size_t code_bytes = CodedBytesPresent(script, p, ReadLE32(script, p + 16));
    const std::size_t pixel_bytes = kGraphicOverhead + PixelAllocation(ReadLE32(script, p + 12), code_bytes);
    if (graphics == kMaxGraphics || code_bytes > script.size() - code ||
        pixel_bytes > kMaxGraphicsBytes - pixels)
      return false;
    ++graphics;
    code += code_bytes;
    pixels += pixel_bytes;
    return true;
  }
};

// Reads the graphic whose XFG tag is at p; its fixed fields lie inside the
// script. Coded bytes cut by the end of the script are kept as far as they go.
ReadGraphic ReadGraphicAt(const Bytes& script, std::size_t p) {
  ReadGraphic read;
  TGFX& g = read.graphic;
  g.ID = ReadLE32(script, p + 8);
  g.PixelSize = ReadLE32(script, p + 12);
  g.EncodedSize = ReadLE32(script, p + 16);
  g.Height = ReadLE16(script, p + 20);
  g.Width = ReadLE16(script, p + 22);
  const std::size_t start = p + kGraphicHeader;
  const std::size_t present = CodedBytesPresent(script, p, g.EncodedSize);
  g.Encoded.assign(script.begin() + start, script.begin() + start + present);
  g.Pixels.assign(PixelAllocation(g.PixelSize, present), 0);
  read.decoded = RleDecode(g.Encoded, g.EncodedSize, g.Pixels);
  g.RowPad = RowPadFor(g.Width);
  return read;
}

// The position after the chunk at p, or nothing when its length would not
// move the scan forward inside a 32-bit position.
std::optional<std::size_t> NextChunk(const Bytes& script, std::size_t p) {
  const std::uint64_t length = ReadLE32(script, p + 4);
  const std::uint64_t next = static_cast<std::uint64_t>(p) + length;
  if (length == 0 || next > kPositionLimit || next > std::numeric_limits<std::size_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(next);
}

}  // namespace

std::optional<PaletteEntries> ReadPalette(const Bytes& script) {
  const std::size_t tag = FindTag(script, kTlpTag);
  if (tag == kNotFound) return std::nullopt;
  PaletteEntries entries{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i] = ReadLE32(script, tag + kPaletteOffset + 4 * i);
  }
  return entries;
}

GraphicsScan ScanGraphics(const Bytes& script) {
  GraphicsScan scan;
  Held held;
  std::size_t p = FindTag(script, kXfgTag);
  if (p == kNotFound) return scan;
  while (p + 1 < script.size()) {
    if (!GraphicTagAt(script, p)) {
      p += 4;
      continue;
    }
    if (script.size() - p < kGraphicHeader) break;
    if (!held.Take(script, p)) {
      scan.over_limit = true;
      break;
    }
    scan.graphics.push_back(ReadGraphicAt(script, p));
    const std::optional<std::size_t> next = NextChunk(script, p);
    if (!next) break;
    p = *next;
  }
  return scan;
}

std::vector<ReadGraphic> ReadGraphics(const Bytes& script) { return ScanGraphics(script).graphics; }

ScriptContents ReadScript(const Bytes& script) {
  ScriptContents contents;
  contents.palette = ReadPalette(script);
  contents.has_graphic_tag = FindTag(script, kXfgTag) != kNotFound;
  GraphicsScan scan = ScanGraphics(script);
  contents.graphics = std::move(scan.graphics);
  contents.graphics_over_limit = scan.over_limit;
  return contents;
}

std::uint32_t AppendGraphicChunk(const TGFX& g, Bytes& out) {
  const std::size_t chunk = out.size();
  out.resize(chunk + kGraphicHeader);
  RleEncodeWindowTo(g.Pixels, out);
  const auto m = static_cast<std::uint32_t>(out.size() - chunk - kGraphicHeader);
  const std::uint32_t fill = (4 - m % 4) % 4;
  out.resize(out.size() + fill, 0);
  // The header last: its length fields count the code just written.
  std::copy(kXfgTag.begin(), kXfgTag.end(), out.begin() + static_cast<std::ptrdiff_t>(chunk));
  StoreLE(out, chunk + 4, m + fill + kGraphicHeader, 4);
  StoreLE(out, chunk + 8, g.ID, 4);
  StoreLE(out, chunk + 12, g.PixelSize, 4);
  StoreLE(out, chunk + 16, m, 4);
  StoreLE(out, chunk + 20, g.Height, 2);
  StoreLE(out, chunk + 22, g.Width, 2);
  return m + fill;
}

Bytes WriteGraphicChunk(TGFX& g) {
  Bytes chunk;
  g.EncodedSize = AppendGraphicChunk(g, chunk);
  return chunk;
}

Bytes WritePaletteChunk(const PaletteEntries& entries) {
  Bytes chunk = TagBytes(kTlpTag);
  chunk.reserve(kPaletteChunkLength);
  Append(chunk, LE32Bytes(kPaletteMarks));
  Append(chunk, LE32Bytes(kPaletteChunkLength));
  for (const std::uint32_t entry : entries) Append(chunk, LE32Bytes(entry));
  return chunk;
}

Bytes CopyTableChunk(const Bytes& script) {
  const std::size_t tag = FindTag(script, kYtsTag);
  if (tag == kNotFound) return {};
  const std::size_t rows = ReadLE16(script, tag + 6);
  const std::size_t length = std::min(kTableHeader + kTableRow * rows, script.size() - tag);
  return Bytes(script.begin() + tag, script.begin() + tag + length);
}

namespace {

// The assembler of both forms below; `coded(i, size)` hears each written
// graphic's coded size.
template <typename Coded>
Bytes Assemble(const TTGFX& graphics, std::uint32_t count, const PaletteEntries& entries,
               const Bytes& loaded_script, Coded coded) {
  const std::size_t written = std::min<std::size_t>(count, graphics.size());
  std::size_t pixels = 0;
  for (std::size_t i = 0; i < written; ++i) pixels += graphics[i].Pixels.size();
  const Bytes palette = WritePaletteChunk(entries);
  const Bytes table = CopyTableChunk(loaded_script);
  Bytes script = TagBytes(kTmsTag);
  // Room for codes a little longer than the pixels (a literal unit, its
  // fill), the palette and the table.
  script.reserve(12 + pixels + pixels / 64 + (kGraphicHeader + 8) * written + palette.size() + table.size() + 4);
  Append(script, LE32Bytes(12));
  Append(script, LE32Bytes(0));  // the script's whole length, known at the end
  for (std::size_t i = 0; i < written; ++i) coded(i, AppendGraphicChunk(graphics[i], script));
  Append(script, palette);
  Append(script, table);
  Append(script, TagBytes(kDneTag));
  StoreLE(script, 8, static_cast<std::uint32_t>(script.size()), 4);
  return script;
}

}  // namespace

Bytes AssembleScriptOf(const TTGFX& graphics, std::uint32_t count, const PaletteEntries& entries,
                       const Bytes& loaded_script) {
  return Assemble(graphics, count, entries, loaded_script, [](std::size_t, std::uint32_t) {});
}

Bytes AssembleScript(TTGFX& graphics, std::uint32_t count, const PaletteEntries& entries,
                     const Bytes& loaded_script) {
  return Assemble(graphics, count, entries, loaded_script,
                  [&](std::size_t i, std::uint32_t size) { graphics[i].EncodedSize = size; });
}

bool DecodesWhole(const TGFX& g) {
  return g.Encoded.size() == g.EncodedSize && RleDescribedLength(g.Encoded, g.EncodedSize) == g.PixelSize;
}

}  // namespace velmorant
