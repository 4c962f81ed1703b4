#pragma once
// The recovery copy: what the editor keeps of a document with edits that no
// compile has picked up, so that a run that dies (killed, a power cut) loses
// at most the last second of work. One file, written whole by the safe
// write, so it is either the old copy or the new one:
//
//   velmorant-recovery 1\n
//   {JSON: the opened file, when the copy was made, the script's size and
//    SHA-256, the colours shown, the transparent pick and the graphic
//    shown}\n
//   the script as compile would assemble it
//
// The script is checked against its size and SHA-256 when read back.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/graphic.h"
#include "ui/file_system.h"

namespace velmorant {

inline constexpr const char* kRecoveryCopyName = "recovery.copy";
// No script is larger (see block/zlib_stream.h); the rest is a few lines.
inline constexpr std::uint64_t kMaxRecoveryScript = std::uint64_t{64} << 20;
inline constexpr std::size_t kMaxRecoveryHeader = 64 << 10;
inline constexpr std::uint64_t kMaxRecoveryCopySize = kMaxRecoveryScript + kMaxRecoveryHeader;
// The first line, "velmorant-recovery 1\n", and the longest header line:
// all that is read of a copy until it is recovered.
inline constexpr std::size_t kRecoveryHeaderBytes = 21 + kMaxRecoveryHeader;
// The times a copy may claim (seconds since 1970): up to the end of year
// 9999. Any other was not written by a clock and marks the copy damaged.
inline constexpr std::int64_t kLatestRecoveryTime = 253402300799;

// The file the edits were made on, as it was when it was opened.
struct OriginalFile {
  std::string path;  // absolute, in the file system's encoding
  ui::FileStamp stamp;
  std::string sha256;  // of its bytes, 64 lower-case hexadecimal digits
  bool operator==(const OriginalFile&) const = default;
};

struct RecoveryCopy {
  OriginalFile original;
  std::int64_t saved_at = 0;  // seconds since 1970
  Bytes script;
  // What compile does not write but the user chose: the colours shown for
  // the palette entries (a chosen colour need not come back exactly from
  // its stored entry), the transparent pick, the graphic shown.
  std::array<std::uint32_t, 256> display{};  // red, green, blue
  int transparent_index = 0;
  std::uint32_t transparent_colour = 0;  // the swatch's display colour
  bool transparent_checked = false;
  int shown = -1;  // the list's selection; -1 for none
  bool operator==(const RecoveryCopy&) const = default;
};

// A copy that cannot be read: cut short, changed, or not a recovery copy.
class RecoveryCopyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a copy's header tells without its script: all of the copy but the
// script, and the script's size. Enough to ask about the copy.
struct RecoveryHeader {
  RecoveryCopy copy;  // its script empty
  std::uint64_t copy_size = 0;  // of the whole file the header describes
};

Bytes EncodeRecoveryCopy(const RecoveryCopy& copy);
// Reads and checks the header from the first bytes of a copy (at most
// kRecoveryHeaderBytes are looked at); throws RecoveryCopyError.
RecoveryHeader DecodeRecoveryHeader(const Bytes& start);
// Reads and checks the whole copy; throws RecoveryCopyError.
RecoveryCopy DecodeRecoveryCopy(const Bytes& bytes);

}  // namespace velmorant
