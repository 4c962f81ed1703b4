#pragma once
// The script container: TMS header, XFG graphic chunks, TLP palette chunk,
// YTS table chunk, DNE marker.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/graphic.h"
#include "script/bytes.h"

namespace velmorant {

inline constexpr Tag kTmsTag{0x01, 'T', 'M', 'S'};
inline constexpr Tag kXfgTag{0x01, 'X', 'F', 'G'};
inline constexpr Tag kTlpTag{0x01, 'T', 'L', 'P'};
inline constexpr Tag kYtsTag{0x01, 'Y', 'T', 'S'};
inline constexpr Tag kDneTag{0x01, 'D', 'N', 'E'};

using PaletteEntries = std::array<std::uint32_t, 256>;

struct ReadGraphic {
  TGFX graphic;
  std::uint32_t decoded = 0;  // what RleDecode returned
  // A code cut by the end of the script is damaged even when what is left
  // happens to describe PixelSize bytes.
  bool DecodedOk() const {
    return decoded == graphic.PixelSize && graphic.Encoded.size() == graphic.EncodedSize;
  }
};

// What one script may make the editor hold for its graphics. A real script
// stays far below these: its chunks lie end to end inside a script of at
// most 64 MiB, so their codes add up to less than the script, and a device's
// graphics are a few megabytes once decoded. A damaged one can make chunks
// overlap (a chunk length below 24), each claiming the code up to the end
// of the script and pixels for it, so the scan stops before the graphic
// that would pass any of the three bounds: kMaxGraphics graphics, codes
// longer than the script, kMaxGraphicsBytes of pixels and records.
inline constexpr std::size_t kMaxGraphics = 65535;
inline constexpr std::size_t kMaxGraphicsBytes = std::size_t{64} << 20;
// What a graphic costs besides its code and pixels: its record and list
// entry.
inline constexpr std::size_t kGraphicOverhead = 256;

struct GraphicsScan {
  std::vector<ReadGraphic> graphics;
  // The scan stopped before a graphic that would pass one of the bounds
  // above; the graphics before it are read.
  bool over_limit = false;
};

struct ScriptContents {
  // The 256 entries 12 bytes after the first TLP tag; entries cut off by
  // the end of the script read as 0.
  std::optional<PaletteEntries> palette;
  // Empty when the script has no XFG tag at all.
  std::vector<ReadGraphic> graphics;
  bool has_graphic_tag = false;
  bool graphics_over_limit = false;  // see GraphicsScan
};

// Reads a script without changing anything: the palette, and every graphic
// that the chunk scan reaches from the first XFG tag, decoded. Both parts are
// read whatever the other finds; the caller decides what a script without a
// palette shows. A graphic's Pixels holds PixelSize bytes, except when its
// coded bytes could not describe that many (127 per 2 coded bytes): then it
// holds only that many and DecodedOk() is false. The scan stops at a chunk
// length of 0, at one that takes the position past 32 bits, and at a graphic
// whose fixed fields are cut off by the end of the script (not listed), and
// before the graphic that would pass the limits above.
ScriptContents ReadScript(const Bytes& script);
// Only the palette part of ReadScript (what is read before the graphics).
std::optional<PaletteEntries> ReadPalette(const Bytes& script);
// Only the graphics part.
GraphicsScan ScanGraphics(const Bytes& script);
std::vector<ReadGraphic> ReadGraphics(const Bytes& script);

// The XFG chunk of g, coded with RleEncodeWindow, appended to `out`; returns
// the code length plus the fill written after it, which compile stores as
// g.EncodedSize.
std::uint32_t AppendGraphicChunk(const TGFX& g, Bytes& out);
// The same chunk on its own; sets g.EncodedSize.
Bytes WriteGraphicChunk(TGFX& g);
Bytes WritePaletteChunk(const PaletteEntries& entries);
// The YTS chunk of `script` (12 + 32 N bytes, fewer when the script ends
// first), or nothing when there is none.
Bytes CopyTableChunk(const Bytes& script);
// TMS header, the chunks of graphics[0 .. count-1], palette, table, DNE.
// Sets each written graphic's EncodedSize, as compile does.
Bytes AssembleScript(TTGFX& graphics, std::uint32_t count, const PaletteEntries& entries,
                     const Bytes& loaded_script);
// The same script, leaving the graphics untouched: for a look at what
// compile would build.
Bytes AssembleScriptOf(const TTGFX& graphics, std::uint32_t count, const PaletteEntries& entries,
                       const Bytes& loaded_script);

// Whether g's code, as read, is whole and describes exactly PixelSize bytes:
// ReadGraphic::DecodedOk without decoding again.
bool DecodesWhole(const TGFX& g);

}  // namespace velmorant
