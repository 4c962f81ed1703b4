/*
 * Finds which palette entry, once moved to index 0, explains a picture's colour table, by testing
 * one candidate k at a time against the whole table.
 */
#include "workbench/table_order.h"

#include <cstddef>

namespace velmorant {
namespace {

bool SameColour(ui::Colour a, std::uint32_t b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

// With k = 3, table[0] must equal display[3], table[1 .. 3] must equal display[0 .. 2], and from
// table[4] on the indices agree again.
bool MovedFrom(std::span<const ui::Colour> table, const std::array<std::uint32_t, 256>& display, std::size_t k) {
  if (k == 0 || k >= table.size() || !SameColour(table[0], display[k])) return false;
  for (std::size_t i = 1; i < table.size(); ++i) {
    const std::size_t before = i <= k ? i - 1 : i;
    if (!SameColour(table[i], display[before])) return false;
  }
  return true;
}

}  // namespace

std::optional<int> EntryMovedToFront(std::span<const ui::Colour> table,
                                     const std::array<std::uint32_t, 256>& display, int preferred) {
  if (table.size() > display.size()) return std::nullopt;
  if (preferred > 0 && preferred < 256 && MovedFrom(table, display, static_cast<std::size_t>(preferred)))
    return preferred;
  for (std::size_t k = 1; k < table.size(); ++k)
    if (MovedFrom(table, display, k)) return static_cast<int>(k);
  return std::nullopt;
}

}  // namespace velmorant
