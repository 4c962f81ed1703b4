#pragma once
// Colour tables that a pixel editor reordered. GIMP, for one, gives an
// indexed picture with transparent pixels a transparent index 0: it moves
// one entry to the front, shifts the entries before it up by one and remaps
// the pixels. The colours still say where each index came from.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "ui/colour.h"

namespace velmorant {

// The entry k (1 or more) whose move to the front turns the display palette
// into `table`: table[0] is entry k, table[1 .. k] are entries 0 .. k-1 and
// every later one agrees index by index, over the table's length; colours
// only. Where several k fit (entries of one colour), `preferred` first,
// else the lowest. Nothing when no move explains the table.
std::optional<int> EntryMovedToFront(std::span<const ui::Colour> table,
                                     const std::array<std::uint32_t, 256>& display, int preferred);

// The index that picture index p had before entry k moved to the front.
constexpr std::uint8_t IndexBeforeMove(std::uint8_t p, int k) {
  if (p == 0) return static_cast<std::uint8_t>(k);
  return p <= k ? static_cast<std::uint8_t>(p - 1) : p;
}

}  // namespace velmorant
