// The entry editor: one palette entry's stored bytes, alpha included, set
// as numbers, as a hex colour or with the colour picker; the window shows
// each change at once, and OK keeps it as one edit.
#include <string>

#include "app/main_window.h"
#include "script/colour.h"

namespace velmorant {
namespace {

std::string EntryText(std::uint32_t entry) {
  return "Y " + std::to_string(entry & 0xFF) + ", Cb " + std::to_string(entry >> 8 & 0xFF) + ", Cr " +
         std::to_string(entry >> 16 & 0xFF) + ", alpha " + std::to_string(entry >> 24);
}

std::string RgbText(ui::Colour c) {
  return std::to_string(ui::RedOf(c)) + ", " + std::to_string(ui::GreenOf(c)) + ", " + std::to_string(ui::BlueOf(c));
}

}  // namespace

void TformVelmorantEditor::mnuPLTEditEntryClick() { EditPaletteEntry(last_swatch_ < 0 ? 0 : last_swatch_); }

void TformVelmorantEditor::SetPaletteEntry(int index, std::uint32_t entry) {
  state_.PaletteEntries[index] = entry;
  const ui::Colour shown = EntryToDisplay(entry);
  state_.DisplayPalette[index] = shown;
  PaintSwatch(index, shown);
}

void TformVelmorantEditor::EditPaletteEntry(int index) {
  if (index < 0 || index > 255) return;
  const std::uint64_t loaded = state_.LoadRevision;
  const std::uint32_t entry_before = state_.PaletteEntries[index];
  const ui::Colour display_before = state_.DisplayPalette[index];
  ui::EntryEditorRequest request;
  request.index = index;
  request.entry = entry_before;
  request.shown = [](std::uint32_t entry) { return EntryToDisplay(entry); };
  request.stored = [](ui::Colour asked, std::uint32_t previous) { return velmorant::DisplayToEntry(asked, previous); };
  request.preview = [this, index, loaded](std::uint32_t entry) {
    if (state_.LoadRevision != loaded) return;
    SetPaletteEntry(index, entry);
    ListGraphicsClick();
    RedrawZoom();
  };
  const std::optional<std::uint32_t> chosen = app_.GetDialogs().EditEntry(request);
  // Another file opened meanwhile: its palette is not the one edited.
  if (state_.LoadRevision != loaded) return;
  if (!chosen || *chosen == entry_before) {
    state_.PaletteEntries[index] = entry_before;
    state_.DisplayPalette[index] = display_before;
    PaintSwatch(index, display_before);
    ListGraphicsClick();
    RedrawZoom();
    return;
  }
  SetPaletteEntry(index, *chosen);
  ScriptEdited();
  ListGraphicsClick();
  RefreshUsage();
  ReportStatus("Entry " + std::to_string(index) + " set to " + EntryText(*chosen) + ", shown as " +
               RgbText(state_.DisplayPalette[index]));
}

}  // namespace velmorant
