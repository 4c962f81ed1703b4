// The palette-file readers on any bytes: the first byte chooses the format
// (GIMP, JASC, Adobe), the rest is the file. Whatever is read back must
// be a palette the import can apply, and writing it again must read back
// equal.
#include <array>

#include "fuzz/fuzz_input.h"
#include "script/palette_file.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr PaletteFileFormat kFormats[] = {PaletteFileFormat::Gimp, PaletteFileFormat::Jasc,
                                            PaletteFileFormat::Adobe};
  const PaletteFileFormat format = kFormats[data[0] % 3];
  PaletteFileContents contents;
  try {
    contents = ReadPaletteFile(format, fuzz::ToBytes(data + 1, size - 1), "fuzz");
  } catch (const PaletteFileError&) {
    return 0;  // refused with its message
  }
  fuzz::Require(contents.colours.size() <= 256, "more than 256 colours read");
  for (const DisplayColour c : contents.colours) fuzz::Require(c <= 0xFFFFFF, "a colour with a fourth byte");
  fuzz::Require(!contents.transparent || *contents.transparent < 256, "a transparent index beyond the palette");

  std::array<DisplayColour, 256> all{};
  std::copy(contents.colours.begin(), contents.colours.end(), all.begin());
  const PaletteFileContents again = ReadPaletteFile(format, WritePaletteFile(format, all), "again");
  fuzz::Require(again.colours.size() == 256 && std::equal(all.begin(), all.end(), again.colours.begin()),
                "a written palette reads back different");
  return 0;
}
