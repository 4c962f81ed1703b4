// The run-length decoder on any code, into a pixel array of any size, and
// both encoders on any pixels. Input: pixel count (LE16), code length field
// (LE32), then the code.
#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "script/bytes.h"
#include "script/rle.h"

using namespace velmorant;

namespace {

constexpr std::size_t kHeader = 6;

// What an encoder writes must decode to exactly its input.
void CheckRoundTrip(const Bytes& pixels, const Bytes& code) {
  Bytes back(pixels.size(), 0xA5);
  const std::uint32_t count = RleDecode(code, static_cast<std::uint32_t>(code.size()), back);
  fuzz::Require(count == pixels.size(), "encoded pixels decode to another count");
  fuzz::Require(back == pixels, "encoded pixels decode to other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const Bytes head = fuzz::ToBytes(data, kHeader);
  const Bytes code = fuzz::ToBytes(data + kHeader, size - kHeader);
  // Exactly as large as asked, so that a write past the end is seen.
  Bytes pixels(ReadLE16(head, 0), 0x5A);
  const Bytes before = pixels;
  const std::uint32_t length = ReadLE32(head, 2);
  const std::uint32_t count = RleDecode(code, length, pixels);

  // Every unit describes at most 127 bytes for the one control byte it has.
  const std::size_t used = std::min<std::size_t>(length, code.size());
  fuzz::Require(count <= 127 * used, "count larger than the code can describe");
  if (used == 0) fuzz::Require(pixels == before, "an empty code changed the pixels");

  CheckRoundTrip(code, RleEncodeWindow(code));
  CheckRoundTrip(code, RleEncodePairs(code));
  return 0;
}
