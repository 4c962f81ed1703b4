// The display palette to and from the palette files of pixel editors.
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "app/main_window.h"
#include "core/text.h"
#include "script/colour.h"
#include "script/palette_file.h"
#include "ui/file_system.h"

namespace velmorant {
namespace {

// A palette file of 256 named colours is a few kilobytes; the bound keeps a
// wrong choice of file from being read whole.
constexpr std::uint64_t kMaxPaletteFile = 1 << 20;

// The save dialog's filter entries, in this order; the load dialog's come
// after one for all three.
constexpr PaletteFileFormat kFilterFormats[] = {PaletteFileFormat::Gimp, PaletteFileFormat::Jasc,
                                                 PaletteFileFormat::Adobe};
constexpr const char* kFormatFilters = "GIMP (*.gpl)|*.gpl|JASC (*.pal)|*.pal|Adobe (*.act)|*.act";
constexpr const char* kAnyPaletteFilter = "Palette files (*.gpl;*.pal;*.act)|*.gpl;*.pal;*.act|";

PaletteFileFormat FormatOf(const std::string& path, int filter_index) {
  if (const std::optional<PaletteFileFormat> format = PaletteFormatOfName(path)) return *format;
  const int i = std::clamp(filter_index, 1, static_cast<int>(std::size(kFilterFormats))) - 1;
  return kFilterFormats[i];
}

bool StartsWith(const Bytes& bytes, std::string_view text) {
  return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

// A file loaded through the filter for all three whose name does not tell
// its format: the text formats say theirs in their first line.
PaletteFileFormat SniffedFormat(const Bytes& bytes) {
  if (StartsWith(bytes, "GIMP Palette")) return PaletteFileFormat::Gimp;
  if (StartsWith(bytes, "JASC-PAL")) return PaletteFileFormat::Jasc;
  return PaletteFileFormat::Adobe;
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
  dlgPaletteFile.filter = kFormatFilters;
  dlgPaletteFile.suggested_name = state_.BaseName.empty() ? "palette" : state_.BaseName;
  const std::optional<ui::FileChoice> choice =
      app_.GetDialogs().ChooseFile(ForPurpose(dlgPaletteFile, kSavePaletteFileTitle, true));
  if (choice) SavePaletteFile(choice->path, choice->filter_index);
}

void TformVelmorantEditor::mnuPLTLoadFileClick() {
  dlgPaletteFile.save = false;
  dlgPaletteFile.filter = std::string(kAnyPaletteFilter) + kFormatFilters;
  dlgPaletteFile.filter_index = 1;
  dlgPaletteFile.suggested_name.clear();
  const std::optional<ui::FileChoice> choice =
      app_.GetDialogs().ChooseFile(ForPurpose(dlgPaletteFile, kLoadPaletteFileTitle, true));
  if (!choice) return;
  // The filter for all three comes first: the entries of one format follow.
  LoadPaletteFile(choice->path, choice->filter_index <= 1 ? 0 : choice->filter_index - 1);
}

void TformVelmorantEditor::SavePaletteFile(const std::string& path, int filter_index) {
  const std::string name = state_.BaseName.empty() ? kApplicationTitle : state_.BaseName;
  WriteAndReport(path, WritePaletteFile(FormatOf(path, filter_index), state_.DisplayPalette, name,
                                        TransparentIndex(state_.PaletteEntries)));
}

void TformVelmorantEditor::LoadPaletteFile(const std::string& path, int filter_index) {
  const Bytes bytes = ui::ReadWholeFile(path, kMaxPaletteFile);
  const std::optional<PaletteFileFormat> named = PaletteFormatOfName(path);
  const PaletteFileFormat format = named || filter_index > 0 ? FormatOf(path, filter_index) : SniffedFormat(bytes);
  const PaletteFileContents contents = ReadPaletteFile(format, bytes, path);
  // An entry the file leaves at its colour keeps its stored bytes: the
  // conversions there and back are not exact inverses. So does one whose
  // file colour it would be stored as again (a file saved with the colours
  // asked for rather than those shown).
  std::size_t changed = 0;
  std::size_t snapped = 0;
  for (std::size_t i = 0; i < contents.colours.size(); ++i) {
    const ui::Colour c = contents.colours[i];
    if (state_.DisplayPalette[i] == c || StoresAs(c, state_.PaletteEntries[i])) continue;
    snapped += StoreColour(static_cast<int>(i), c) != c;
    ++changed;
  }
  std::string text = "Palette file " + RelativeToWorkFolder(path) + ": " + WithThousands(changed) +
                     (changed == 1 ? " colour" : " colours") + " changed";
  if (snapped > 0)
    text += "; " + WithThousands(snapped) + (snapped == 1 ? " is" : " are") +
            " shown as stored, a few steps from the file's colour";
  ReportStatus(text);
  if (changed == 0) return;
  for (int i = 0; i < 256; ++i)
    if (IsTransparentEntry(state_.PaletteEntries[i])) TakeTransparentEntry(i, state_.DisplayPalette[i]);
  ScriptEdited();
  ListGraphicsClick();
}

}  // namespace velmorant
