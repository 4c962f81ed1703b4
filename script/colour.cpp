#include "script/colour.h"

#include "script/colour_formulas.h"

// The formulas live in colour_formulas.h; here they run in the 80-bit format,
// in hardware where long double is that format, else in software.

namespace velmorant {

DisplayColour EntryToDisplay(PaletteEntry entry) {
  return colour_formulas::EntryToDisplay<colour_formulas::Real>(entry);
}

PaletteEntry DisplayToEntry(DisplayColour colour, PaletteEntry previous) {
  return colour_formulas::DisplayToEntry<colour_formulas::Real>(colour, previous);
}

DisplayColour EntryToDisplayReset(PaletteEntry entry) {
  return colour_formulas::EntryToDisplayReset<colour_formulas::Real>(entry);
}

DisplayColour ShownColourFor(DisplayColour asked, PaletteEntry previous) {
  return EntryToDisplay(DisplayToEntry(asked, previous));
}

bool StoresAs(DisplayColour colour, PaletteEntry entry) {
  return StoredColourOf(DisplayToEntry(colour, entry)) == StoredColourOf(entry);
}

}  // namespace velmorant
