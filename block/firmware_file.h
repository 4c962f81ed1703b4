#pragma once
// What the open command takes from a file, in one pass over it through a
// small buffer: a firmware image of many megabytes is never held whole, only
// its GUI block.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/graphic.h"
#include "script/bytes.h"
#include "ui/file_system.h"

namespace velmorant {

struct FirmwareFile {
  std::uint64_t size = 0;                // the file's size when opened
  ui::FileStamp stamp;                   // and its time then
  std::size_t block_offset = kNotFound;  // of the first GUI block signature
  // From the signature on: at least what ReadGuiBlock(block, 0) reads of the
  // file (the header, the payload, the header's texts up to their zero
  // byte), so that it gives what ReadGuiBlock(file, block_offset) would.
  Bytes block;
  // Without a block: whether the file holds the script tag, and then the
  // whole file, unless it is larger than a script may be.
  bool script_tag = false;
  Bytes whole;
  // When asked for: CRC-32/MPEG-2 over offsets 16 to 16 + size - 1 of the
  // block, with the full 32-bit size field, clipped to the file.
  std::optional<std::uint32_t> computed_crc;
  // Whether every byte of the file went to the `whole_file` sink.
  bool read_whole = false;
};

// Offset of the first GUI block signature in the file, or kNotFound.
std::size_t FindGuiSignature(const ui::InputFile& in);

// Throws the file system's errors (cannot open, too large, read error).
// With a `whole_file` sink, the reads hand it every byte of the file in
// order, reading on past the block to the end: a hash of the file costs no
// second read. An error past what the open needs only leaves read_whole
// false.
FirmwareFile ReadFirmwareFile(const std::string& path, bool with_crc = false, const ui::ByteSink& whole_file = {});

}  // namespace velmorant
