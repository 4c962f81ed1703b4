// Recolouring: a left press on a used swatch or on a pixel of the view opens
// the colour dialog; a right press on a swatch picks the transparent colour;
// the reset puts the loaded entries back.
#include <algorithm>
#include <set>

#include "app/main_window.h"
#include "script/colour.h"

namespace velmorant {
namespace {

constexpr const char* kSharedColourQuestion = "Color Used in another graphics! Do you want to modify?";

// "51, 102, 204": a colour as the status line gives it.
std::string RgbText(ui::Colour c) {
  return std::to_string(ui::RedOf(c)) + ", " + std::to_string(ui::GreenOf(c)) + ", " + std::to_string(ui::BlueOf(c));
}

// Pad bytes count: a colour is used when any of the PixelSize bytes holds it.
bool UsesIndex(const TGFX& g, int index) {
  const std::size_t n = std::min<std::size_t>(g.PixelSize, g.Pixels.size());
  return std::find(g.Pixels.begin(), g.Pixels.begin() + static_cast<std::ptrdiff_t>(n), index) !=
         g.Pixels.begin() + static_cast<std::ptrdiff_t>(n);
}

}  // namespace

bool TformVelmorantEditor::IsColourShared(std::uint32_t current, int index) const {
  const std::size_t count = std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size());
  for (std::size_t g = 0; g < count; ++g)
    if (g != current && UsesIndex(state_.Graphics[g], index)) return true;
  return false;
}

int TformVelmorantEditor::ShownGraphic() const {
  const int k = ListGraphics->ItemIndex();
  const std::size_t count = std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size());
  return k >= 0 && static_cast<std::size_t>(k) < count ? k : -1;
}

bool TformVelmorantEditor::MayChangeColour(int shown, int index) {
  if (!mnuChecksharedcolor->Checked()) return true;
  if (!IsColourShared(static_cast<std::uint32_t>(shown), index)) return false;
  const std::uint64_t loaded = state_.LoadRevision;
  return Ask(ui::MsgKind::Confirmation, kSharedColourQuestion, ui::MsgButtons::YesNo) == ui::MsgAnswer::Yes &&
         StillShown(shown, loaded);
}

bool TformVelmorantEditor::StillShown(int shown, std::uint64_t loaded) const {
  return state_.LoadRevision == loaded && ShownGraphic() == shown;
}

void TformVelmorantEditor::ChangeSwatchColour(int index) {
  const int shown = ShownGraphic();
  const std::uint64_t loaded = state_.LoadRevision;
  const std::optional<ui::Colour> chosen =
      app_.GetDialogs().ChooseColour(state_.Swatches[index]->BrushColour(), true);
  if (!chosen || !StillShown(shown, loaded)) return;
  const ui::Colour before = state_.DisplayPalette[index];
  const ui::Colour stored = StoreColour(index, *chosen);
  // The words are said after the redraws, which say nothing of their own.
  ScriptEdited();
  ListGraphicsClick();
  const std::string words = "Entry " + std::to_string(index) + ": " + RgbText(before) + " \u2192 " + RgbText(stored);
  const std::string note = StoredColourNote(index, *chosen, stored);
  ReportStatus(note.empty() ? words : words + ". " + note);
}

void TformVelmorantEditor::shpHideMouseDown(ui::Shape& swatch, ui::ShiftState shift, int, int) {
  const int t = static_cast<int>(swatch.Tag());
  // Shift and Ctrl with the left button select, as in any list; a plain
  // left press selects its swatch alone and goes on as it always did.
  if (shift & ui::kLeft && t >= 0 && t <= 255) {
    if (shift & (ui::kShift | ui::kCtrl)) {
      SelectSwatch(t, shift);
      return;
    }
    SelectSwatch(t, 0);
  }
  const int k = ShownGraphic();
  if (k < 0) return;
  if (t >= 0 && t <= 255) last_swatch_ = t;
  if (t < 0 || t > 255 || !UsesIndex(state_.Graphics[k], t)) return;

  if (shift & ui::kLeft) {
    if (MayChangeColour(k, t)) ChangeSwatchColour(t);
  } else if (shift & ui::kRight) {
    shpTranColor->SetBrushColour(swatch.BrushColour());
    shpTranColor->SetTag(t);
    ReportStatus("Entry " + std::to_string(t) + " is the transparent colour");
    ListGraphicsClick();
  }
}

// Edits the first outlined swatch of the pressed pixel's colour that may be
// changed; that need not be the index stored in the pixel.
void TformVelmorantEditor::ImageGFXMouseDown(ui::ShiftState shift, int x, int y) {
  const int k = ShownGraphic();
  if (k < 0 || !(shift & ui::kLeft)) return;
  RecolourPressedColour(k, View().Pixel(x, y));
}

// The zoom shows every pixel of the graphic, also those outside the view:
// the pressed colour is the pixel's own display colour.
void TformVelmorantEditor::ZoomPixelMouseDown(ui::ShiftState shift, int shown, PixelSpot spot) {
  const int k = ShownGraphic();
  if (k < 0 || k != shown || !(shift & ui::kLeft)) return;
  const std::optional<std::uint8_t> index = IndexAt(state_.Graphics[k], spot);
  if (index) RecolourPressedColour(k, state_.DisplayPalette[*index]);
}

void TformVelmorantEditor::RecolourPressedColour(int shown, ui::Colour pressed) {
  const std::uint64_t loaded = state_.LoadRevision;
  for (int i = 0; i < 256; ++i) {
    const ui::Shape& swatch = *state_.Swatches[i];
    if (swatch.PenStyleOf() != ui::PenStyle::Solid || swatch.BrushColour() != pressed) continue;
    if (!MayChangeColour(shown, i)) {
      if (!StillShown(shown, loaded)) return;  // the graphic pressed is gone
      continue;
    }
    ChangeSwatchColour(i);
    return;
  }
}

bool TformVelmorantEditor::PaletteGridKey(const std::string& keys) {
  ui::Shape& swatch = *state_.Swatches[grid_focus_];
  if (!swatch.Focused()) return false;
  const int row = grid_focus_ / 16, column = grid_focus_ % 16;
  // Shift with a move selects the swatches from where the selection began
  // to the one the focus reaches.
  static const std::set<std::string> kMoves = {"Shift+Left", "Shift+Right", "Shift+Up", "Shift+Down", "Shift+Home",
                                               "Shift+End"};
  if (kMoves.contains(keys)) {
    const int anchor = selection_anchor_ >= 0 ? selection_anchor_ : grid_focus_;
    if (!PaletteGridKey(keys.substr(6))) return false;
    selection_anchor_ = anchor;
    SelectSwatch(grid_focus_, ui::kShift);
    return true;
  }
  if (keys == "Ctrl+Space") {
    SelectSwatch(grid_focus_, ui::kCtrl);
    return true;
  }
  if (keys == "Left" || keys == "Right") {
    MoveGridFocus(row * 16 + std::clamp(column + (keys == "Left" ? -1 : 1), 0, 15));
  } else if (keys == "Up" || keys == "Down") {
    MoveGridFocus(std::clamp(row + (keys == "Up" ? -1 : 1), 0, 15) * 16 + column);
  } else if (keys == "Home" || keys == "End") {
    MoveGridFocus(row * 16 + (keys == "Home" ? 0 : 15));
  } else if (keys == "Ctrl+Home" || keys == "Ctrl+End") {
    MoveGridFocus(keys == "Ctrl+Home" ? 0 : 255);
  } else if (keys == "Return" || keys == "Enter" || keys == "Space") {
    RunAsStep([&] { shpHideMouseDown(swatch, ui::kLeft, 0, 0); });
  } else if (keys == "Shift+Return" || keys == "Shift+Enter") {
    // The entry editor of the focused swatch, as its menu item (which is
    // off while no palette is open) would give it.
    if (mnuPLTEditEntry->Enabled()) RunAsStep([&] { EditPaletteEntry(grid_focus_); });
  } else if (keys == "T" || keys == "Shift+F10" || keys == "Menu") {
    RunAsStep([&] { shpHideMouseDown(swatch, ui::kRight, 0, 0); });
  } else {
    return false;
  }
  return true;
}

// The status line names the entry, as the swatch's hint does for the mouse.
void TformVelmorantEditor::MoveGridFocus(int index) {
  if (index != grid_focus_) {
    state_.Swatches[grid_focus_]->SetTabStop(false);
    grid_focus_ = index;
    state_.Swatches[index]->SetTabStop(true);
  }
  state_.Swatches[index]->SetFocus();
  ReportStatus("Entry " + std::to_string(index) + ": " + RgbText(state_.DisplayPalette[index]));
}

// The palette as the load left it: the entries, the colours shown for them
// by the load's own conversion (what the device shows, and what exports and
// the colour merge of imports then work with), and the view drawn anew.
void TformVelmorantEditor::mnuPLTResetClick() {
  for (int i = 0; i < 256; ++i) {
    state_.PaletteEntries[i] = state_.LoadedPalette[i];
    const ui::Colour d = EntryToDisplay(state_.LoadedPalette[i]);
    if (IsTransparentEntry(state_.LoadedPalette[i])) TakeTransparentEntry(i, d);
    PaintSwatch(i, d);
    state_.DisplayPalette[i] = d;
  }
  ReportStatus("Palette reset to the file's colours");
  ScriptEdited();
  ListGraphicsClick();
}

}  // namespace velmorant
