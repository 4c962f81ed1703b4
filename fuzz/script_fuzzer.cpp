// The script reader alone: palette, chunk scan and decoding of every graphic,
// and the table chunk that compile carries along. (Writing back what was
// read is left to the unit tests: it would cost this target two thirds of
// its pace.)
#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "script/chunks.h"

using namespace velmorant;

namespace {

void CheckGraphics(const ScriptContents& read, const Bytes& script) {
  fuzz::Require(read.graphics.size() <= kMaxGraphics, "more graphics than the limit");
  std::size_t code = 0;
  std::size_t held = 0;
  for (const ReadGraphic& r : read.graphics) {
    const TGFX& g = r.graphic;
    fuzz::Require(g.Pixels.size() <= g.PixelSize, "pixels beyond PixelSize");
    fuzz::Require(g.Encoded.size() <= g.EncodedSize, "code beyond EncodedSize");
    fuzz::Require(g.RowPad == RowPadFor(g.Width), "row pad not from the width");
    code += g.Encoded.size();
    held += g.Pixels.size() + kGraphicOverhead;
  }
  fuzz::Require(code <= script.size(), "codes longer than the script");
  fuzz::Require(held <= kMaxGraphicsBytes, "pixels over the limit");
  if (!read.has_graphic_tag) fuzz::Require(read.graphics.empty(), "graphics without a tag");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes script = fuzz::ToBytes(data, size);
  const ScriptContents read = ReadScript(script);
  CheckGraphics(read, script);
  const Bytes table = CopyTableChunk(script);
  fuzz::Require(table.size() <= script.size(), "table chunk longer than the script");
  return 0;
}
