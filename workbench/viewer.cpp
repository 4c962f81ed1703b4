// The graphics view: draws the selected graphic centred in the panel with the
// current display colours, outlines the swatches it uses, fills the labels.
#include <algorithm>
#include <array>
#include <cstdio>

#include "app/main_window.h"

namespace velmorant {
namespace {

// twice / 2 rounded to the nearest integer, halves to even.
std::int32_t HalfToEven(std::int64_t twice) {
  std::int64_t q = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);  // floor
  if (twice % 2 != 0 && q % 2 != 0) ++q;
  return static_cast<std::int32_t>(q);
}

std::string HexId(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", id);
  return text;
}

// Clears the flag however the redraw ends.
struct RedrawGuard {
  bool& flag;
  explicit RedrawGuard(bool& f) : flag(f) { flag = true; }
  ~RedrawGuard() { flag = false; }
};

// The graphic without its code, which drawing does not need: the copy then
// costs its pixels only.
TGFX DrawnCopy(const TGFX& from) {
  TGFX g;
  g.EncodedSize = from.EncodedSize;
  g.Height = from.Height;
  g.Width = from.Width;
  g.ID = from.ID;
  g.Pixels = from.Pixels;
  g.PixelSize = from.PixelSize;
  g.RowPad = from.RowPad;
  return g;
}

// The palette indices the graphic's pixels use, pad bytes left out. The
// swatch outlines count every pixel, also those outside the view.
std::array<bool, 256> UsedColours(const TGFX& g) {
  std::array<bool, 256> used{};
  const std::size_t row_length = std::size_t{g.Width} + g.RowPad;
  for (std::size_t r = 0; r < g.Height; ++r) {
    const std::size_t row = r * row_length;
    if (row >= g.Pixels.size()) break;
    const std::size_t end = row + std::min<std::size_t>(g.Width, g.Pixels.size() - row);
    for (std::size_t i = row; i < end; ++i) used[g.Pixels[i]] = true;
  }
  return used;
}

// Draws the pixels that fall inside the view with the top-left pixel at
// (left, top); a graphic far larger than the view costs only what shows.
// The index `hidden` (-1 for none) is left undrawn.
void DrawVisible(const TGFX& g, const std::array<std::uint32_t, 256>& palette, int left, int top,
                 std::intptr_t hidden, ui::Bitmap& view) {
  const std::int64_t first_row = std::max<std::int64_t>(0, -std::int64_t{top});
  const std::int64_t last_row = std::min<std::int64_t>(g.Height, std::int64_t{view.Height()} - top);
  const std::int64_t first_column = std::max<std::int64_t>(0, -std::int64_t{left});
  const std::int64_t last_column = std::min<std::int64_t>(g.Width, std::int64_t{view.Width()} - left);
  if (first_column >= last_column) return;
  const std::size_t row_length = std::size_t{g.Width} + g.RowPad;
  const std::size_t columns = static_cast<std::size_t>(last_column - first_column);
  for (std::int64_t r = first_row; r < last_row; ++r) {
    const std::size_t from = static_cast<std::size_t>(r) * row_length + static_cast<std::size_t>(first_column);
    if (from >= g.Pixels.size()) return;
    // A short pixel array ends the drawing inside this row.
    const std::size_t count = std::min(columns, g.Pixels.size() - from);
    const std::uint8_t* pixel = g.Pixels.data() + from;
    ui::Colour* out = view.Row(static_cast<int>(r + top)).data() + (first_column + left);
    for (std::size_t c = 0; c < count; ++c) {
      if (pixel[c] != hidden) out[c] = palette[pixel[c]];
    }
  }
}

void FillBlack(ui::Bitmap& view, const ui::Rect& r) {
  view.FillRect(r.left, r.top, r.left + r.width, r.top + r.height, ui::kBlack);
}

}  // namespace

void TformVelmorantEditor::ListGraphicsClick() {
  if (state_.Redrawing) return;
  RedrawGuard guard(state_.Redrawing);
  const int k = ListGraphics->ItemIndex();
  if (k < 0 || static_cast<std::uint32_t>(k) >= state_.GraphicCount ||
      static_cast<std::size_t>(k) >= state_.Graphics.size()) {
    RedrawZoom();
    return;
  }
  // A copy: events handled below may replace the table, and this redraw goes
  // on with the graphic it picked.
  TGFX g = DrawnCopy(state_.Graphics[k]);
  state_.CurrentIndex = static_cast<std::uint32_t>(k);
  const std::uint64_t loaded = state_.LoadRevision;

  if (state_.DrawnWidth != 0) EraseDrawn();
  app_.ProcessMessages();
  // A file opened meanwhile left its own redraw undone (it returned at once
  // above): the graphic picked belongs to the old file, draw the new one.
  if (state_.LoadRevision != loaded) {
    const int shown = ShownGraphic();
    if (shown < 0) return;
    g = DrawnCopy(state_.Graphics[shown]);
    state_.CurrentIndex = static_cast<std::uint32_t>(shown);
  }

  const ui::Rect panel = PanelGFX->Bounds();
  state_.DrawnLeft = HalfToEven(std::int64_t{panel.width} - g.Width);
  state_.DrawnTop = HalfToEven(std::int64_t{panel.height} - g.Height);
  state_.DrawnWidth = g.Width;
  state_.DrawnHeight = g.Height;
  const ui::Rect place = DrawnRect();

  const bool hide_transparent = chkUseTranColor->Checked();
  const std::intptr_t transparent = shpTranColor->Tag();
  const std::array<bool, 256> used = UsedColours(g);
  const bool transparent_used = hide_transparent && transparent >= 0 && transparent < 256 && used[transparent];
  const std::intptr_t hidden = hide_transparent ? transparent : -1;
  if (!unattended_) {
    DrawVisible(g, state_.DisplayPalette, place.left, place.top, hidden, ImageGFX->Canvas());
    ImageGFX->Invalidate();
  }
  for (int i = 0; i < 256; ++i)
    state_.Swatches[i]->SetPenStyle(used[i] ? ui::PenStyle::Solid : ui::PenStyle::Clear);
  shpTranColor->SetPenStyle(transparent_used ? ui::PenStyle::Solid : ui::PenStyle::Clear);

  lblDataSize->SetCaption("Data size : " + std::to_string(g.EncodedSize));
  lblUncompressedDataSize->SetCaption("Uncompressed Size: " + std::to_string(g.PixelSize));
  lblHeight->SetCaption("Height: " + std::to_string(g.Height));
  lblWidth->SetCaption("Width: " + std::to_string(g.Width));
  lblOffset->SetCaption("Offset: " + std::to_string(g.RowPad));
  lblID->SetCaption("ID: #" + HexId(g.ID));
  lblIndex->SetCaption(std::to_string(state_.CurrentIndex + 1) + "/" + std::to_string(state_.GraphicCount));
  if (unattended_) unpainted_view_ = ViewDrawing{std::move(g), state_.DisplayPalette, place, hidden};
  RedrawZoom();
}

ui::Rect TformVelmorantEditor::DrawnRect() const {
  return {state_.DrawnLeft + 1, state_.DrawnTop + 1, state_.DrawnWidth, state_.DrawnHeight};
}

void TformVelmorantEditor::EraseDrawn() {
  if (unattended_) {
    unpainted_view_ = ViewDrawing{};  // the erase alone, until a drawing follows
    return;
  }
  FillBlack(ImageGFX->Canvas(), DrawnRect());
  ImageGFX->Invalidate();
}

// Each redraw erases what the one before drew, so the last one alone tells
// what the view shows: the erase of what was painted, and its drawing.
ui::Bitmap& TformVelmorantEditor::View() {
  ui::Bitmap& view = ImageGFX->Canvas();
  if (!unpainted_view_) return view;
  const ViewDrawing drawing = std::move(*unpainted_view_);
  unpainted_view_.reset();
  if (painted_view_.width != 0) FillBlack(view, painted_view_);
  DrawVisible(drawing.graphic, drawing.palette, drawing.place.left, drawing.place.top, drawing.hidden, view);
  painted_view_ = drawing.place;
  ImageGFX->Invalidate();
  return view;
}

void TformVelmorantEditor::SetUnattended(bool on) {
  View();
  if (on && state_.DrawnWidth != 0) painted_view_ = DrawnRect();
  unattended_ = on;
}

void TformVelmorantEditor::RedrawViewPixels(int shown, const PixelRect& changed) {
  // The overview follows a stroke as it goes.
  if (shown >= 0) {
    NoteGraphicChanged(static_cast<std::size_t>(shown));
    RefreshOverview();
  }
  if (unattended_ || shown < 0 || shown != ShownGraphic()) return;
  const TGFX& g = state_.Graphics[static_cast<std::size_t>(shown)];
  if (g.Width != state_.DrawnWidth || g.Height != state_.DrawnHeight) return;
  const PixelRect r = ClipTo(changed, g);
  if (r.Empty()) return;
  const ui::Rect place = DrawnRect();
  const std::intptr_t hidden = chkUseTranColor->Checked() ? shpTranColor->Tag() : -1;
  ui::Bitmap& view = ImageGFX->Canvas();
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      // Hidden and missing pixels show the erased black, as in a redraw.
      const std::optional<std::uint8_t> index = IndexAt(g, {x, y});
      const bool shows = index && *index != hidden;
      view.SetPixel(place.left + x, place.top + y, shows ? state_.DisplayPalette[*index] : ui::kBlack);
    }
  }
  ImageGFX->InvalidatePart({place.left + r.left, place.top + r.top, r.Width(), r.Height()});
}

void TformVelmorantEditor::cmdBeforeClick() {
  if (state_.CurrentIndex == 0) return;
  --state_.CurrentIndex;
  ListGraphics->SetItemIndex(static_cast<int>(state_.CurrentIndex));
  ListGraphicsClick();
}

void TformVelmorantEditor::cmdAfterClick() {
  if (state_.CurrentIndex + 1 >= state_.GraphicCount) return;
  ++state_.CurrentIndex;
  ListGraphics->SetItemIndex(static_cast<int>(state_.CurrentIndex));
  ListGraphicsClick();
}

// The check box is no edit of what compile writes, but the recovery copy
// keeps it.
void TformVelmorantEditor::chkUseTranColorClick() {
  if (state_.SettingTransparentCheck) return;
  ListGraphicsClick();
  RecoveryDue();
}

}  // namespace velmorant
