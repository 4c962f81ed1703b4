#pragma once
// CRC-32/MPEG-2: polynomial 0x04C11DB7, initial 0xFFFFFFFF, most significant
// bit first, no reflection, no final inversion. "123456789" gives 0x0376E6E7.
#include <cstddef>
#include <cstdint>

#include "core/graphic.h"

namespace velmorant {

// `crc` carries on from the bytes before, so a long range can be taken in
// pieces; the default starts afresh.
inline constexpr std::uint32_t kCrc32Mpeg2Start = 0xFFFFFFFF;
std::uint32_t Crc32Mpeg2(const std::uint8_t* data, std::size_t size, std::uint32_t crc = kCrc32Mpeg2Start);
std::uint32_t Crc32Mpeg2(const Bytes& bytes);

// The plain table-driven form, one byte at a time: the reference that the
// fast form is checked and measured against.
std::uint32_t Crc32Mpeg2Bytewise(const std::uint8_t* data, std::size_t size);

}  // namespace velmorant
