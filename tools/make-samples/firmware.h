#pragma once
// A made-up firmware image around a GUI block: what the editor opens most
// often. The bytes around the block look like a small controller's flash
// (vector table, code with literal pools, strings, erased areas) but mean
// nothing; a fixed seed makes every run write the same image.
#include <cstddef>

#include "core/graphic.h"

namespace samples {

inline constexpr std::size_t kImageSize = 0x100000;
inline constexpr std::size_t kBlockOffset = 0x20000;

// Throws when the bytes before the block happen to hold the block's
// signature, which would make the editor stop there.
velmorant::Bytes MakeFirmwareImage(const velmorant::Bytes& gui_block);

}  // namespace samples
