// The recovery copy reader on any bytes: a copy left by a run that died may
// be cut short or damaged. It either refuses the bytes with a
// RecoveryCopyError, or gives a copy that writes and reads back equal. The
// header alone, as the start reads it, agrees with the whole copy.
#include "fuzz/fuzz_input.h"
#include "session/recovery_copy.h"

#include <optional>

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, data + size);
  std::optional<RecoveryHeader> header;
  try {
    header = DecodeRecoveryHeader(bytes);
  } catch (const RecoveryCopyError&) {
  }
  RecoveryCopy copy;
  try {
    copy = DecodeRecoveryCopy(bytes);
  } catch (const RecoveryCopyError&) {
    return 0;
  }
  fuzz::Require(header.has_value(), "a whole copy whose header alone is refused");
  fuzz::Require(header->copy_size == bytes.size(), "a header that misjudges the copy's size");
  RecoveryCopy without_script = copy;
  without_script.script.clear();
  fuzz::Require(header->copy == without_script, "a header that reads otherwise than the whole copy");
  fuzz::Require(copy.saved_at >= 0 && copy.saved_at <= kLatestRecoveryTime, "an impossible time");
  fuzz::Require(copy.script.size() <= kMaxRecoveryScript, "a script larger than a script may be");
  fuzz::Require(copy.transparent_index >= 0 && copy.transparent_index <= 255, "a transparent index out of range");
  fuzz::Require(!copy.original.path.empty(), "a copy without its file");
  fuzz::Require(DecodeRecoveryCopy(EncodeRecoveryCopy(copy)) == copy, "a written copy reads back different");
  return 0;
}
