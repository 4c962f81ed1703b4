// The display palette to and from the palette files of pixel editors.
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "app/main_window.h"
#include "core/text.h"
#include "script/palette_file.h"
#include "ui/file_system.h"

namespace velmorant {
namespace {

// A palette file of 256 named colours is a few kilobytes; the bound keeps a
// wrong choice of file from being read whole.
constexpr std::uint64_t kMaxPaletteFile = 1 << 20;

// The dialog's filter entries, in this order.
constexpr PaletteFileFormat kFilterFormats[] = {PaletteFileFormat::Gimp, PaletteFileFormat::Jasc,
                                                 PaletteFileFormat::Adobe};

PaletteFileFormat FormatOf(const std::string& path, int filter_index) {
  if (const std::optional<PaletteFileFormat> format = PaletteFormatOfName(path)) return *format;
  const int i = std::clamp(filter_index, 1, static_cast<int>(std::size(kFilterFormats))) - 1;
  return kFilterFormats[i];
}

// The highest entry whose stored alpha byte is 0, as the palette load makes
// it the transparent colour; 0xFFFF when there is none.
std::uint16_t TransparentIndex(const std::array<PaletteEntry, 256>& entries) {
  for (int i = 255; i >= 0; --i)
    if (IsTransparentEntry(entries[i])) return static_cast<std::uint16_t>(i);
  return 0xFFFF;
}

}  // namespace

void TformVelmorantEditor::mnuPLTSaveFileClick() {
  dlgPaletteFile.save = true;
  const std::optional<ui::FileChoice> choice =
      app_.GetDialogs().ChooseFile(ForPurpose(dlgPaletteFile, kSavePaletteFileTitle, true));
  if (choice) SavePaletteFile(choice->path, choice->filter_index);
}

void TformVelmorantEditor::mnuPLTLoadFileClick() {
  dlgPaletteFile.save = false;
  const std::optional<ui::FileChoice> choice =
      app_.GetDialogs().ChooseFile(ForPurpose(dlgPaletteFile, kLoadPaletteFileTitle, true));
  if (choice) LoadPaletteFile(choice->path, choice->filter_index);
}

void TformVelmorantEditor::SavePaletteFile(const std::string& path, int filter_index) {
  const std::string name = state_.BaseName.empty() ? kApplicationTitle : state_.BaseName;
  WriteAndReport(path, WritePaletteFile(FormatOf(path, filter_index), state_.DisplayPalette, name,
                                        TransparentIndex(state_.PaletteEntries)));
}

void TformVelmorantEditor::LoadPaletteFile(const std::string& path, int filter_index) {
  const PaletteFileContents contents =
      ReadPaletteFile(FormatOf(path, filter_index), ui::ReadWholeFile(path, kMaxPaletteFile), path);
  // An entry the file leaves at its colour keeps its stored bytes: the
  // conversions there and back are not exact inverses.
  std::size_t changed = 0;
  for (std::size_t i = 0; i < contents.colours.size(); ++i) {
    const ui::Colour c = contents.colours[i];
    if (state_.DisplayPalette[i] == c) continue;
    state_.DisplayPalette[i] = c;
    PaintSwatch(static_cast<int>(i), c);
    DisplayToEntry(static_cast<int>(i));
    ++changed;
  }
  ReportStatus("Palette file " + RelativeToWorkFolder(path) + ": " + WithThousands(changed) +
               (changed == 1 ? " colour" : " colours") + " changed");
  if (changed == 0) return;
  for (int i = 0; i < 256; ++i)
    if (IsTransparentEntry(state_.PaletteEntries[i])) TakeTransparentEntry(i, state_.DisplayPalette[i]);
  ScriptEdited();
  ListGraphicsClick();
}

}  // namespace velmorant
