// The palette's three forms kept in step: stored entries, display colours
// and the swatches of the grid; and the transparent colour.
#include <string>

#include "app/main_window.h"
#include "script/colour.h"

namespace velmorant {

// Each value goes to both PaletteEntries and LoadedPalette and is converted once for the swatch
// and DisplayPalette. When several entries are transparent, the last one keeps the mark.
void TformVelmorantEditor::LoadPaletteEntries(const PaletteEntries& values) {
  // Not guarded: when the box was checked its handler redraws, as a user's
  // click would.
  chkUseTranColor->SetChecked(false);
  for (int i = 0; i < 256; ++i) {
    state_.PaletteEntries[i] = values[i];
    state_.LoadedPalette[i] = values[i];
    const bool transparent = IsTransparentEntry(values[i]);
    if (transparent) lblDataSize->SetCaption("Transparence");
    const ui::Colour display = EntryToDisplay(values[i]);
    if (transparent) TakeTransparentEntry(i, display);
    PaintSwatch(i, display);
    state_.DisplayPalette[i] = display;
  }
}

void TformVelmorantEditor::TakeTransparentEntry(int index, ui::Colour colour) {
  // The flag is up only during these changes, so a handler run by SetChecked can tell them from a
  // user's click. The tag holds the palette index, which ParseScript reads back.
  state_.SettingTransparentCheck = true;
  shpTranColor->SetBrushColour(colour);
  shpTranColor->SetTag(index);
  chkUseTranColor->SetChecked(true);
  state_.SettingTransparentCheck = false;
}

void TformVelmorantEditor::DisplayToEntry(int index) {
  // DisplayPalette[index] must already hold the new colour. The qualified name is needed because
  // the plain one would find this member.
  state_.PaletteEntries[index] =
      velmorant::DisplayToEntry(state_.DisplayPalette[index], state_.PaletteEntries[index]);
}

ui::Colour TformVelmorantEditor::StoreColour(int index, ui::Colour asked) {
  state_.DisplayPalette[index] = asked;
  DisplayToEntry(index);
  // Converting back shows what the entry really holds, which may differ from the colour asked for;
  // the caller gets that colour for StoredColourNote.
  const ui::Colour shown = EntryToDisplay(state_.PaletteEntries[index]);
  state_.DisplayPalette[index] = shown;
  PaintSwatch(index, shown);
  return shown;
}

std::string TformVelmorantEditor::StoredColourNote(int index, ui::Colour asked, ui::Colour shown) {
  // An exact match gives an empty note.
  if (asked == shown) return {};
  const auto rgb = [](ui::Colour c) {
    return std::to_string(ui::RedOf(c)) + ", " + std::to_string(ui::GreenOf(c)) + ", " + std::to_string(ui::BlueOf(c));
  };
  return "Entry " + std::to_string(index) + " stored as " + rgb(shown) + "; asked " + rgb(asked);
}

void TformVelmorantEditor::PaintSwatch(int index, ui::Colour colour) {
  ui::Shape* swatch = state_.Swatches[index];
  swatch->SetBrushColour(colour);
  swatch->SetHint(ui::HexColour(colour));
}

}  // namespace velmorant
