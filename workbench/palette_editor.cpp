// Recolouring: a left press on a used swatch or on a pixel of the view opens
// the colour dialog; a right press on a swatch picks the transparent colour;
// the reset puts the loaded entries back.
#include <algorithm>

#include "app/main_window.h"
#include "script/colour.h"

namespace velmorant {
namespace {

constexpr const char* kSharedColourQuestion = "Color Used in another graphics! Do you want to modify?";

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

void TformVelmorantEditor::shpHideMouseDown(ui::Shape& swatch, ui::ShiftState shift, int, int) {
  if (state_.GraphicCount == 0) return;
  const int k = ListGraphics->ItemIndex();
  if (k < 0 || static_cast<std::size_t>(k) >= std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size()))
    return;
  const int t = static_cast<int>(swatch.Tag());
  if (t < 0 || t > 255 || !UsesIndex(state_.Graphics[k], t)) return;

  if (shift & ui::kLeft) {
    if (mnuChecksharedcolor->Checked()) {
      if (!IsColourShared(static_cast<std::uint32_t>(k), t)) return;
      if (Ask(ui::MsgKind::Confirmation, kSharedColourQuestion, ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        return;
    }
    const std::optional<ui::Colour> chosen = app_.GetDialogs().ChooseColour(swatch.BrushColour(), true);
    if (!chosen) return;
    PaintSwatch(t, *chosen);
    state_.DisplayPalette[t] = *chosen;
    DisplayToEntry(t);
    ListGraphicsClick();
  } else if (shift & ui::kRight) {
    shpTranColor->SetBrushColour(swatch.BrushColour());
    shpTranColor->SetTag(t);
    ListGraphicsClick();
  }
}

void TformVelmorantEditor::ImageGFXMouseDown(ui::ShiftState shift, int x, int y) {
  if (state_.GraphicCount == 0 || !(shift & ui::kLeft)) return;
  const int k = ListGraphics->ItemIndex();
  if (k < 0 || static_cast<std::size_t>(k) >= std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size()))
    return;
  const ui::Colour pressed = ImageGFX->Pixel(x, y);
  for (int i = 0; i < 256; ++i) {
    ui::Shape& swatch = *state_.Swatches[i];
    if (swatch.PenStyleOf() != ui::PenStyle::Solid || swatch.BrushColour() != pressed) continue;
    if (mnuChecksharedcolor->Checked()) {
      if (!IsColourShared(static_cast<std::uint32_t>(k), i)) continue;
      if (Ask(ui::MsgKind::Confirmation, kSharedColourQuestion, ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
        continue;
    }
    const std::optional<ui::Colour> chosen = app_.GetDialogs().ChooseColour(swatch.BrushColour(), true);
    if (!chosen) return;
    PaintSwatch(i, *chosen);
    state_.DisplayPalette[i] = *chosen;
    DisplayToEntry(i);
    ListGraphicsClick();
    return;
  }
}

void TformVelmorantEditor::mnuPLTResetClick() {
  for (int i = 0; i < 256; ++i) {
    state_.PaletteEntries[i] = state_.LoadedPalette[i];
    const ui::Colour d = EntryToDisplayReset(state_.LoadedPalette[i]);
    if (IsTransparentEntry(state_.LoadedPalette[i])) TakeTransparentEntry(i, d);
    PaintSwatch(i, d);
    state_.DisplayPalette[i] = d;
  }
}

}  // namespace velmorant
