#pragma once
// The GUI block: a 128-byte header (signature, size, slot length, CRC, name,
// version, date, fill) followed by the script, plain or zlib-compressed, in a
// 65536-byte slot.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/graphic.h"
#include "script/bytes.h"

namespace velmorant {

inline constexpr Tag kGuiSignature{0x0E, 0xF1, 0x01, 0x00};
inline constexpr std::size_t kGuiHeaderSize = 128;
inline constexpr std::size_t kGuiSlotSize = 65536;

// Offset of the first signature in the file, or kNotFound.
std::size_t FindGuiSignature(const Bytes& file);

// What the open command reads of a block that starts at `offset` and runs to
// the end of the file. Nothing outside the file is read: size bytes past the
// end count as 0, and a text without a zero byte ends with the file.
struct GuiBlockView {
  std::uint16_t size = 0;  // bytes 6 and 7, big-endian
  std::string name;        // the zero-ended texts at 16, 32 and 48
  std::string version;
  std::string date;
  Bytes payload;  // size - 112 bytes from 128, fewer when the file ends first
};
GuiBlockView ReadGuiBlock(const Bytes& file, std::size_t offset);

// A payload holding the TMS tag anywhere is a plain script; any other is a
// zlib stream.
bool IsPlainScript(const Bytes& payload);

// The block of this program: fixed name "Velmorant", version "0.0.0", date
// "2007-07-09", the CRC over bytes 16 to the payload's end, zero padding up
// to 65536 bytes (none when longer).
Bytes BuildGuiBlock(const Bytes& payload);

}  // namespace velmorant
