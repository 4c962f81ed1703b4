// Ranges of palette entries: the selection of several swatches (Shift and
// Ctrl with a press on the grid, the same in the colour usage window, Shift
// with the grid's arrow keys), and the two commands that work on it: "Adjust
// colours" (hue, saturation, lightness, previewed live) and "Gradient" (the
// entries between the first and the last selected, interpolated in OKLab).
// Each is one edit; the colours go through the palette's own conversion, so
// the swatches show what the stored entries give.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/main_window.h"
#include "script/colour.h"
#include "script/colour_adjust.h"

namespace velmorant {
namespace {

constexpr const char* kSharedColourQuestion = "Color Used in another graphics! Do you want to modify?";

std::string RgbText(ui::Colour c) {
  return std::to_string(ui::RedOf(c)) + ", " + std::to_string(ui::GreenOf(c)) + ", " + std::to_string(ui::BlueOf(c));
}

// "+30°", "−10%": a signed figure as the status line gives it.
std::string Signed(int value, const char* unit) {
  return (value > 0 ? "+" : value < 0 ? "\u2212" : "") + std::to_string(std::abs(value)) + unit;
}

ColourAdjustment AdjustmentOf(const ui::ColourAdjustValues& values) {
  return {values.hue, values.saturation, values.lightness};
}

}  // namespace

std::string EntriesText(const std::vector<int>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    while (j + 1 < entries.size() && entries[j + 1] == entries[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(entries[i]);
    if (j > i) text += (j == i + 1 ? ", " : "\u2013") + std::to_string(entries[j]);
    i = j + 1;
  }
  return text;
}

std::vector<int> TformVelmorantEditor::SelectedEntries() const {
  std::vector<int> entries;
  for (int i = 0; i < 256; ++i)
    if (selection_[static_cast<std::size_t>(i)]) entries.push_back(i);
  return entries;
}

void TformVelmorantEditor::SelectEntries(const std::vector<int>& entries, int anchor) {
  selection_.reset();
  for (const int i : entries)
    if (i >= 0 && i < 256) selection_.set(static_cast<std::size_t>(i));
  selection_anchor_ = anchor;
  selection_marked_ = entries.size() > 1;
  ShowSelection(anchor);
}

void TformVelmorantEditor::ShowSelection(int current) {
  // The entry of a plain press is selected too (the range commands work on
  // it) but drawn as before: a press changes no swatch's look.
  for (int i = 0; i < 256; ++i)
    if (state_.Swatches[i] != nullptr)
      state_.Swatches[i]->SetSelected(selection_marked_ && selection_[static_cast<std::size_t>(i)]);
  const std::vector<int> entries = SelectedEntries();
  // The usage window's chosen entry (A) follows, with the zoom's marks.
  if (usage_.IsOpen()) {
    const int chosen = usage_.SelectedEntry();
    usage_.ShowSelection(entries, current);
    if (usage_.SelectedEntry() != chosen) {
      zoom_.MarkIndex(usage_.SelectedEntry());
      RefreshOverview();
    }
  }
  mnuPLTAdjust->SetEnabled(palette_open_ && !entries.empty());
  mnuPLTGradient->SetEnabled(palette_open_ && entries.size() >= 2);
}

void TformVelmorantEditor::ReportSelection() {
  const std::vector<int> entries = SelectedEntries();
  if (entries.size() == 1) return;  // the entry's own words come from its press
  ReportStatus(entries.empty() ? std::string("No entries selected")
                               : "Entries " + EntriesText(entries) + " selected (" + std::to_string(entries.size()) + ")");
}

void TformVelmorantEditor::SelectSwatch(int index, ui::ShiftState shift) {
  if (!palette_open_ || index < 0 || index > 255) return;
  const auto at = static_cast<std::size_t>(index);
  if (shift & ui::kShift) {
    const int from = selection_anchor_ >= 0 ? selection_anchor_ : index;
    if (!(shift & ui::kCtrl)) selection_.reset();
    for (int i = std::min(from, index); i <= std::max(from, index); ++i) selection_.set(static_cast<std::size_t>(i));
    selection_anchor_ = from;
  } else if (shift & ui::kCtrl) {
    selection_.flip(at);
    selection_anchor_ = index;
  } else {
    selection_.reset();
    selection_.set(at);
    selection_anchor_ = index;
  }
  selection_marked_ = (shift & (ui::kShift | ui::kCtrl)) != 0;
  last_swatch_ = index;
  ShowSelection(index);
  ReportSelection();
}

void TformVelmorantEditor::UsageSelectionChanged() {
  const std::vector<int>& rows = usage_.lvEntries->SelectedRows();
  selection_.reset();
  for (const int row : rows)
    if (row >= 0 && row < 256) selection_.set(static_cast<std::size_t>(row));
  const int current = usage_.SelectedEntry();
  if (rows.size() <= 1 || selection_anchor_ < 0) selection_anchor_ = current;
  selection_marked_ = rows.size() > 1;
  ShowSelection(current);
  if (rows.size() > 1) ReportSelection();
}

bool TformVelmorantEditor::MaySelectionChange(const std::vector<int>& entries) {
  if (!mnuChecksharedcolor->Checked()) return true;
  const int shown = ShownGraphic();
  const auto current = static_cast<std::uint32_t>(shown);  // none shown: every graphic is another one
  const bool shared = std::any_of(entries.begin(), entries.end(), [&](int i) { return IsColourShared(current, i); });
  if (!shared) return true;
  const std::uint64_t loaded = state_.LoadRevision;
  return Ask(ui::MsgKind::Confirmation, kSharedColourQuestion, ui::MsgButtons::YesNo) == ui::MsgAnswer::Yes &&
         state_.LoadRevision == loaded;
}

bool TformVelmorantEditor::SetShownColour(int index, ui::Colour colour, std::uint32_t entry_before,
                                         ui::Colour display_before) {
  if (colour == display_before) {
    // A colour the entry shows already keeps the entry: storing it again
    // could move it a step.
    state_.PaletteEntries[index] = entry_before;
    state_.DisplayPalette[index] = display_before;
    PaintSwatch(index, display_before);
    return false;
  }
  SetPaletteEntry(index, velmorant::DisplayToEntry(colour, entry_before));
  return state_.PaletteEntries[index] != entry_before;
}

void TformVelmorantEditor::mnuPLTAdjustClick() {
  const std::vector<int> entries = SelectedEntries();
  if (entries.empty() || !palette_open_ || !MaySelectionChange(entries)) return;
  const std::uint64_t loaded = state_.LoadRevision;
  const std::array<std::uint32_t, 256> entries_before = state_.PaletteEntries;
  const std::array<std::uint32_t, 256> display_before = state_.DisplayPalette;
  const auto apply = [this, entries, entries_before, display_before](const ui::ColourAdjustValues& values) {
    std::size_t changed = 0;
    for (const int i : entries) {
      const ui::Colour adjusted = AdjustColour(display_before[i], AdjustmentOf(values));
      if (SetShownColour(i, adjusted, entries_before[i], display_before[i])) ++changed;
    }
    return changed;
  };
  ui::ColourAdjustRequest request;
  request.entries = EntriesText(entries);
  request.preview = [this, loaded, apply](const ui::ColourAdjustValues& values) {
    if (state_.LoadRevision != loaded) return;
    apply(values);
    ListGraphicsClick();
    RedrawZoom();
  };
  const std::optional<ui::ColourAdjustValues> chosen = app_.GetDialogs().AdjustColours(request);
  if (state_.LoadRevision != loaded) return;  // another file's palette is not the one adjusted
  const std::size_t changed = chosen ? apply(*chosen) : 0;
  if (changed == 0) {
    for (const int i : entries) {
      state_.PaletteEntries[i] = entries_before[i];
      state_.DisplayPalette[i] = display_before[i];
      PaintSwatch(i, display_before[i]);
    }
    ListGraphicsClick();
    RedrawZoom();
    if (chosen) ReportStatus("Entries " + EntriesText(entries) + ": no colour changed");
    return;
  }
  ScriptEdited();
  ListGraphicsClick();
  RefreshUsage();
  std::string words = "Entries " + EntriesText(entries) + ":";
  std::string parts;
  const auto add = [&parts](const std::string& part) { parts += (parts.empty() ? " " : ", ") + part; };
  if (chosen->hue != 0) add("hue " + Signed(chosen->hue, "\u00B0"));
  if (chosen->saturation != 0) add("saturation " + Signed(chosen->saturation, "%"));
  if (chosen->lightness != 0) add("lightness " + Signed(chosen->lightness, "%"));
  ReportStatus(words + parts + " (" + std::to_string(changed) + " changed)");
}

void TformVelmorantEditor::mnuPLTGradientClick() {
  const std::vector<int> entries = SelectedEntries();
  if (entries.size() < 2 || !palette_open_ || !MaySelectionChange(entries)) return;
  const int first = entries.front(), last = entries.back();
  const ui::Colour from = state_.DisplayPalette[first], to = state_.DisplayPalette[last];
  std::size_t changed = 0;
  for (const int i : entries) {
    const ui::Colour colour = GradientColour(from, to, i - first, last - first);
    if (SetShownColour(i, colour, state_.PaletteEntries[i], state_.DisplayPalette[i])) ++changed;
  }
  const std::string words = "Entries " + EntriesText(entries) + ": gradient from " + RgbText(from) + " to " +
                            RgbText(to);
  if (changed == 0) {
    ReportStatus(words + ": no colour changed");
    return;
  }
  ScriptEdited();
  ListGraphicsClick();
  RefreshUsage();
  ReportStatus(words + " (" + std::to_string(changed) + " changed)");
}

}  // namespace velmorant
