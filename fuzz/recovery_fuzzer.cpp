// The recovery copy reader on any bytes: a copy left by a run that died may
// be cut short or damaged. It either refuses the bytes with a
// RecoveryCopyError, or gives a copy that writes and reads back equal.
#include "fuzz/fuzz_input.h"
#include "session/recovery_copy.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, data + size);
  RecoveryCopy copy;
  try {
    copy = DecodeRecoveryCopy(bytes);
  } catch (const RecoveryCopyError&) {
    return 0;
  }
  fuzz::Require(copy.script.size() <= kMaxRecoveryScript, "a script larger than a script may be");
  fuzz::Require(copy.transparent_index >= 0 && copy.transparent_index <= 255, "a transparent index out of range");
  fuzz::Require(!copy.original.path.empty(), "a copy without its file");
  fuzz::Require(DecodeRecoveryCopy(EncodeRecoveryCopy(copy)) == copy, "a written copy reads back different");
  return 0;
}
