#pragma once
// Little- and big-endian number fields, and tag search, over byte strings.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/graphic.h"

namespace velmorant {

using Tag = std::array<std::uint8_t, 4>;

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Reads outside the string give 0 for the missing bytes.
std::uint32_t ReadLE32(const Bytes& bytes, std::size_t offset);
std::uint16_t ReadLE16(const Bytes& bytes, std::size_t offset);

Bytes LE32Bytes(std::uint32_t value);
Bytes LE16Bytes(std::uint16_t value);
Bytes BE32Bytes(std::uint32_t value);

void Append(Bytes& to, const Bytes& more);
void Append(Bytes& to, std::string_view text);

// Offset of the first occurrence of tag at or after `from`, or kNotFound.
std::size_t FindTag(const std::uint8_t* data, std::size_t size, const Tag& tag);
std::size_t FindTag(const Bytes& bytes, const Tag& tag, std::size_t from = 0);

// The search FindTag makes on this processor, or the one for any x86-64
// processor: the same answers, which the tests compare.
enum class TagScan { Fastest, Portable };
std::size_t FindTagUsing(TagScan scan, const std::uint8_t* data, std::size_t size, const Tag& tag);

}  // namespace velmorant
