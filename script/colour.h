#pragma once
// Palette entries (Y, Cb, Cr, alpha from the low byte up) and display colours
// (red, green, blue from the low byte up). The three conversions are computed
// in 80-bit extended arithmetic with round-to-nearest-even and wrap to 8 bits;
// they are not inverses of each other.
#include <cstdint>

namespace velmorant {

using PaletteEntry = std::uint32_t;
using DisplayColour = std::uint32_t;

constexpr bool IsTransparentEntry(PaletteEntry entry) { return (entry >> 24) == 0; }

// Loading a palette.
DisplayColour EntryToDisplay(PaletteEntry entry);
// After the user changed a colour: the new entry, keeping the alpha byte of
// the previous one.
PaletteEntry DisplayToEntry(DisplayColour colour, PaletteEntry previous);
// Resetting the palette to the loaded entries.
DisplayColour EntryToDisplayReset(PaletteEntry entry);

}  // namespace velmorant
