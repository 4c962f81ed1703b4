#pragma once
// Where each palette entry is used: pixel counts over the visible pixels of
// every graphic (the pad bytes of the rows are no pixels), the graphics that
// use an entry, the entries that share a colour; and the two index edits
// that leave every picture's look alone (swap) or join two entries (merge).
// Pure functions on the graphics and the palette: the usage window, its
// commands and velmorant-cli share them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/graphic.h"

namespace velmorant {

struct EntryUsage {
  std::uint64_t pixels = 0;    // visible pixels of this index, all graphics
  std::uint32_t graphics = 0;  // graphics with at least one such pixel
  bool operator==(const EntryUsage&) const = default;
};
using PaletteUsage = std::array<EntryUsage, 256>;

// Over graphics[0 .. count-1]; rows past a graphic's pixel array count
// nothing.
PaletteUsage CountUsage(const TTGFX& graphics, std::size_t count);
// The positions in `graphics` (below `count`) of the graphics with a
// visible pixel of `index`.
std::vector<std::size_t> GraphicsUsing(const TTGFX& graphics, std::size_t count, std::uint8_t index);
// The other entries whose colour (red, green, blue) is that of `index`.
std::vector<int> SameColourEntries(const std::array<std::uint32_t, 256>& display, int index);

// Every visible pixel of index a becomes b and of b becomes a; gives
// whether any pixel changed.
bool SwapPixelIndices(TGFX& g, std::uint8_t a, std::uint8_t b);
// Every visible pixel of index `from` becomes `to`.
bool MergePixelIndex(TGFX& g, std::uint8_t from, std::uint8_t to);

}  // namespace velmorant
