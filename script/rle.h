#pragma once
// The run-length code of graphic pixels. A unit starts with a control byte:
// 0x01..0x7F repeat the next byte that many times, 0x81..0xFF copy
// (control - 0x80) literal bytes, 0x00 and 0x80 produce nothing.
#include <cstdint>

#include "core/graphic.h"

namespace velmorant {

// Decodes the first `length` bytes of `code` into `pixels` and returns the
// number of bytes the code describes. It never reads past min(length,
// code.size()) nor writes past pixels.size(); bytes it does not reach keep
// their value. A unit cut short by the end of the code counts what it
// describes, so the count still tells a damaged code from a good one.
std::uint32_t RleDecode(const Bytes& code, std::uint32_t length, Bytes& pixels);
// What RleDecode would return, without decoding: a check of a code that
// needs no pixels.
std::uint32_t RleDescribedLength(const Bytes& code, std::uint32_t length);

// Encoder of imported pictures: repeats of 2..127, literals of 2..127, a
// lone last byte as 81 x; zero fill up to a multiple of 4 (4 when empty).
Bytes RleEncodePairs(const Bytes& pixels);

// Encoder of assembled scripts: repeats of 4..127 found in a 131-byte
// window, literals of 1..127, a lone last byte as 01 x; no fill.
Bytes RleEncodeWindow(const Bytes& pixels);
// The same code, appended to `out`; the caller reserves the room (at most
// one byte more per 127 pixels, plus one).
void RleEncodeWindowTo(const Bytes& pixels, Bytes& out);

}  // namespace velmorant
