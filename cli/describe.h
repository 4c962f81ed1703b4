#pragma once
// What the open command finds in a file, as one JSON object, and the same as
// readable text.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/headless_editor.h"

namespace velmorant::cli {

// The CRC stored in a block's header and the one computed over the bytes that
// its size field covers (offsets 16 to 16 + size - 1, clipped to the file).
struct BlockCrc {
  std::uint32_t stored = 0;
  std::uint32_t computed = 0;
  bool Ok() const { return stored == computed; }
};
BlockCrc CheckBlockCrc(const Bytes& file, std::size_t offset);
// The full 32-bit size field at offset 4; bytes past the file's end count as 0.
std::uint32_t SizeField(const Bytes& file, std::size_t offset);

// "0x" and 8 upper-case hexadecimal digits.
std::string Hex32(std::uint32_t value);

// `editor` has just run its open command on `file`.
nlohmann::json Describe(const OpenedFile& file, HeadlessEditor& editor);
std::string DescribeAsText(const nlohmann::json& facts);

// One line of JSON; bytes that are not UTF-8 (in a path) become U+FFFD.
std::string JsonLine(const nlohmann::json& value);

}  // namespace velmorant::cli
