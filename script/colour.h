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

// The Y, Cb and Cr bytes of an entry: what decides the colour it gives.
constexpr std::uint32_t StoredColourOf(PaletteEntry entry) { return entry & 0xFFFFFFu; }
// Most colours cannot be stored exactly: the colour an entry takes for
// `asked` (keeping the alpha byte of `previous`) gives this one when shown,
// as the device and the file opened again show it.
DisplayColour ShownColourFor(DisplayColour asked, PaletteEntry previous);
// Would `colour` be stored as `entry` (alpha aside)?
bool StoresAs(DisplayColour colour, PaletteEntry entry);

}  // namespace velmorant
