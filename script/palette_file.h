#pragma once
// Palette files of pixel editors: GIMP (.gpl), JASC (.pal) and Adobe colour
// tables (.act). Pure functions over bytes; the colours are display colours
// (red, green, blue from the low byte up).
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/graphic.h"
#include "script/colour.h"

namespace velmorant {

enum class PaletteFileFormat { Gimp, Jasc, Adobe };

// By the file name's extension, without regard to letter case: ".gpl",
// ".pal", ".act"; nothing for any other.
std::optional<PaletteFileFormat> PaletteFormatOfName(const std::string& path);

// The 256 colours as a file of that format. `name` is the palette's name in
// a GIMP file. An Adobe table gets its 772-byte form: 256 colours and
// `transparent` (0xFFFF for none).
Bytes WritePaletteFile(PaletteFileFormat format, const std::array<DisplayColour, 256>& colours,
                       const std::string& name = "Velmorant", std::uint16_t transparent = 0xFFFF);

struct PaletteFileContents {
  std::vector<DisplayColour> colours;  // at most 256, for entries 0, 1, ...
  std::optional<int> transparent;      // an Adobe table's transparent index
};

// A malformed palette file; what() names the file, the line (or byte
// count, for a binary table) and the fault.
class PaletteFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a palette file; `file` names it in the errors.
PaletteFileContents ReadPaletteFile(PaletteFileFormat format, const Bytes& bytes, const std::string& file);

}  // namespace velmorant
