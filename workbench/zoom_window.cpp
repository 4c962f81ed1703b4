/*
 * Runs the zoom window, which shows the chosen graphic magnified and turns mouse and key input
 * into index choices and pixel edits. A press with a drawing tool starts a stroke that keeps a
 * copy of the pixels; each move then draws straight into the shared graphic, and the release hands
 * over the copy as the state before the edit. Cancelling a stroke puts the pixels back from that
 * copy. The window draws nothing until Opened is called. The last functions are the main window's
 * side: they pass in the graphic and hidden index, and record a finished edit.
 */
#include "workbench/zoom_window.h"

#include <algorithm>
#include <string>

#include "app/main_window.h"
#include "core/text.h"

namespace velmorant {
namespace {

constexpr int kDefaultScale = 8;
constexpr int kToolTop = 52;
constexpr int kIndexTop = 82;

// A Latin "x": Qt draws a caption of digits and "×" alone reversed ("×8")
// beside Arabic captions, as it takes them right to left.
std::string ScaleCaption(int scale) { return std::to_string(scale) + "x"; }

// The part of `part` that lies on the bitmap.
ui::Rect ClipToCanvas(const ui::Rect& part, const ui::Bitmap& canvas) {
  // The far edges are clamped from the near ones up, so a part outside gives size 0: on a canvas
  // 100 wide, left 120 and width 10 become left 100 and width 0. A left of -5 with width 9 becomes
  // left 0 and width 4.
  const int left = std::clamp(part.left, 0, canvas.Width());
  const int top = std::clamp(part.top, 0, canvas.Height());
  const int right = std::clamp(part.left + part.width, left, canvas.Width());
  const int bottom = std::clamp(part.top + part.height, top, canvas.Height());
  return {left, top, right - left, bottom - top};
}

std::string PixelText(PixelSpot spot, std::uint8_t index, ui::Colour colour) {
  return "X: " + std::to_string(spot.x) + "  Y: " + std::to_string(spot.y) + "   Index: " + std::to_string(index) +
         "   RGB: " + std::to_string(ui::RedOf(colour)) + ", " + std::to_string(ui::GreenOf(colour)) + ", " +
         std::to_string(ui::BlueOf(colour));
}

// Keeps the picture point at `anchor` of the view (the pointer, or the middle
// of what shows) there when the scale changes from `from` to `to`.
int ScaledOrigin(int origin, int anchor, int from, int to) {
  // Origin 100 and anchor 50 going from 8 to 16: the point 150 becomes 300, so the new origin is
  // 250. The product is taken in long long, and the clamp makes it fit an int again.
  const long long point = (static_cast<long long>(origin) + anchor) * to / from;
  return static_cast<int>(std::clamp<long long>(point - anchor, 0, 1 << 30));
}

constexpr int kAutoScrollInterval = 40;

// How far a pointer at `at` of a view `view` long lies beyond its ends.
int Beyond(int at, int view) { return at < 0 ? at : at >= view ? at - view + 1 : 0; }

// A drawing tool's hint names its key and the eyedropper it holds.
std::string ToolHint(const ToolInfo& info) {
  std::string hint = std::string(info.caption) + " (" + info.key + ")";
  if (info.tool == DrawingTool::Eyedropper) return hint + "; Alt+click or Ctrl+click with any drawing tool picks too";
  // This tool gets no note on picking: its presses leave imgZoomMouseDown before Alt or Ctrl is
  // looked at.
  if (info.tool == DrawingTool::Recolour) return hint;
  return hint + "; Alt+click or Ctrl+click picks a colour";
}

// Buttons start 60 apart and are 58 wide, so i = 2 starts at 128. The minimum width of the form is
// reckoned from the same 8 and 60; change them together.
ui::Rect ToolBounds(std::size_t i) { return {8 + 60 * static_cast<int>(i), kToolTop, 58, 23}; }

}  // namespace

TformZoom::TformZoom(EditorState& state) : state_(state), form_("formZoom", "تكبير الجرافيك") {
  form_.SetBounds({866, 157, 380, 469});
  form_.SetResizable(true);
  // The header whole and a few zoomed cells under it.
  form_.SetMinimumSize(8 + 60 * static_cast<int>(kTools.size()), kZoomHeaderHeight + 96);
  lblScale = &form_.Add<ui::Label>("lblScale");
  lblScale->SetBounds({8, 9, 45, 13});
  lblScale->SetCaption("التكبير :");
  cmbScale = &form_.Add<ui::ComboBox>("cmbScale");
  cmbScale->SetBounds({60, 5, 64, 21});
  for (int scale : kZoomScales) cmbScale->AddItem(ScaleCaption(scale));
  // The default 8 is at position 3. The box must list the scales in the order of kZoomScales, as
  // cmbScaleChange uses the row as an index into that array.
  cmbScale->SetItemIndex(static_cast<int>(std::find(kZoomScales.begin(), kZoomScales.end(), kDefaultScale) -
                                          kZoomScales.begin()));
  chkGrid = &form_.Add<ui::CheckBox>("chkGrid");
  chkGrid->SetBounds({140, 7, 90, 17});
  chkGrid->SetCaption("الشبكة");
  lblPixel = &form_.Add<ui::Label>("lblPixel");
  lblPixel->AutoSize = false;
  imgZoom = &form_.Add<ui::ScrollCanvas>("imgZoom");
  look_.scale = kDefaultScale;
  // Has to run before the palette handlers are attached below, since imgPalette is created in it.
  BuildDrawingControls();

  form_.OnResize = [this] { FormResize(); };
  form_.OnKeyDown = [this](const std::string& keys) { return FormKeyDown(keys); };
  cmbScale->OnChange = [this] { cmbScaleChange(); };
  chkGrid->OnClick = [this] { chkGridClick(); };
  imgZoom->OnViewChange = [this] { Redraw(); };
  imgZoom->OnMouseDown = [this](ui::ShiftState shift, int x, int y) { imgZoomMouseDown(shift, x, y); };
  imgZoom->OnMouseMove = [this](ui::ShiftState shift, int x, int y) { imgZoomMouseMove(shift, x, y); };
  imgZoom->OnMouseUp = [this](ui::ShiftState shift, int x, int y) { imgZoomMouseUp(shift, x, y); };
  // Leaving clears only what the label and the zoom anchor use; a stroke under way goes on until
  // its button is released.
  imgZoom->OnMouseLeave = [this] {
    hovered_.reset();
    pointer_.reset();
    ShowPixelText();
  };
  imgPalette->OnMouseDown = [this](ui::ShiftState shift, int x, int y) { imgPaletteMouseDown(shift, x, y); };
  imgPalette->OnMouseMove = [this](ui::ShiftState, int x, int y) {
    hovered_entry_ = StripIndexAt(x, y);
    ShowPixelText();
  };
  imgPalette->OnMouseLeave = [this] {
    hovered_entry_.reset();
    ShowPixelText();
  };
  FormResize();
}

void TformZoom::BuildDrawingControls() {
  for (std::size_t i = 0; i < kTools.size(); ++i) {
    const ToolInfo& info = kTools[i];
    ui::Button& button = form_.Add<ui::Button>(info.name);
    button.SetBounds(ToolBounds(i));
    button.SetCaption(info.caption);
    button.SetHint(ToolHint(info));
    button.SetShowHint(true);
    button.OnClick = [this, tool = info.tool] { ChooseTool(tool); };
    cmdTools[i] = &button;
  }
  shpFirst = &form_.Add<ui::Shape>("shpFirst");
  shpFirst->SetBounds({8, kIndexTop, 22, 22});
  shpFirst->SetHint("Left button");
  lblFirst = &form_.Add<ui::Label>("lblFirst");
  lblFirst->SetBounds({34, kIndexTop + 5, 24, 13});
  shpSecond = &form_.Add<ui::Shape>("shpSecond");
  shpSecond->SetBounds({66, kIndexTop, 22, 22});
  shpSecond->SetHint("Right button");
  lblSecond = &form_.Add<ui::Label>("lblSecond");
  lblSecond->SetBounds({92, kIndexTop + 5, 24, 13});
  for (ui::Shape* swatch : {shpFirst, shpSecond}) {
    swatch->SetPen(ui::kBlack, ui::PenStyle::Solid, 1);
    swatch->SetShowHint(true);
  }
  imgPalette = &form_.Add<ui::Image>("imgPalette");
  imgPalette->SetBounds({kStripLeft, kStripTop, kStripColumns * kStripCell, kStripRows * kStripCell});
  imgPalette->SetHint("Left click: first index; right click: second index");
  imgPalette->SetShowHint(true);
  // Comes last because ChooseTool sets every button in cmdTools and ShowIndices fills the swatches
  // and labels made above.
  ChooseTool(DrawingTool::Recolour);
  ShowIndices();
}

void TformZoom::FormResize() {
  const ui::Rect b = form_.Bounds();
  lblPixel->SetBounds({8, 32, std::max(0, b.width - 16), 13});
  imgZoom->SetBounds({0, kZoomHeaderHeight, b.width, std::max(0, b.height - kZoomHeaderHeight)});
  Redraw();
}

void TformZoom::cmbScaleChange() {
  const int index = cmbScale->ItemIndex();
  if (index < 0) return;
  const int from = look_.scale;
  look_.scale = kZoomScales[static_cast<std::size_t>(index)];
  chkGrid->SetEnabled(look_.scale >= kGridMinScale);
  // The pixel under the pointer stays under it; without the pointer on the
  // canvas, the pixel in the middle of what shows of the picture.
  const int shows_x = std::min(imgZoom->ViewWidth(), imgZoom->ContentWidth() - imgZoom->OriginX());
  // The smaller of the view and what is left of the picture: an 80 high picture in a 300 high view
  // is anchored at 40, not at 150 in the empty background.
  const int shows_y = std::min(imgZoom->ViewHeight(), imgZoom->ContentHeight() - imgZoom->OriginY());
  // pointer_ is a point of the whole picture; taking off the origin gives its place in the view,
  // which is what ScaledOrigin expects.
  const int anchor_x = pointer_ ? pointer_->first - imgZoom->OriginX() : std::max(shows_x, 0) / 2;
  const int anchor_y = pointer_ ? pointer_->second - imgZoom->OriginY() : std::max(shows_y, 0) / 2;
  const int x = ScaledOrigin(imgZoom->OriginX(), anchor_x, from, look_.scale);
  const int y = ScaledOrigin(imgZoom->OriginY(), anchor_y, from, look_.scale);
  Redraw();  // the new picture size first, so that the origin may move into it
  imgZoom->ScrollTo(x, y);
  // Draws from the origin just set; the pass before still used the old one.
  Redraw();
}

void TformZoom::chkGridClick() {
  look_.grid = chkGrid->Checked();
  Redraw();
}

void TformZoom::ShowGraphic(int shown, int hidden) {
  // Must happen while shown_ still names the old graphic. CancelStroke finds its pixels through
  // shown_; after the change StrokeGraphic would see a mismatch and drop the stroke with its
  // half-drawn pixels left in place.
  if (stroke_ && stroke_->shown != shown) CancelStroke();
  shown_ = shown;
  look_.hidden = hidden;
  Redraw();
}

void TformZoom::MarkIndex(int marked) {
  if (look_.marked == marked) return;
  look_.marked = marked;
  Redraw();
}

const TGFX* TformZoom::Graphic() const {
  // The smaller of the count and the table size is the limit. The pointer returned leads into the
  // table itself, so fetch it again after anything that may replace the table.
  const std::size_t count = std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size());
  if (shown_ < 0 || static_cast<std::size_t>(shown_) >= count) return nullptr;
  return &state_.Graphics[static_cast<std::size_t>(shown_)];
}

// The constness comes only from Graphic's signature; the editor state is handed to the window as a
// plain reference. Null here too when no graphic is shown.
TGFX* TformZoom::MutableGraphic() { return const_cast<TGFX*>(Graphic()); }

void TformZoom::Opened() {
  opened_ = true;
  Redraw();
}

void TformZoom::Redraw() {
  // Edits do not depend on this: ShowChanged tests the flag for its drawing but reports the change
  // either way.
  if (!opened_) return;
  static const TGFX kNone;
  const TGFX* g = Graphic();
  // Without a graphic a default one is drawn, so the same path also replaces the former picture.
  const TGFX& shown = g != nullptr ? *g : kNone;
  const ZoomSize size = ZoomedSize(shown, look_);
  imgZoom->SetContentSize(size.width, size.height);
  DrawZoomed(shown, state_.DisplayPalette, look_, imgZoom->OriginX(), imgZoom->OriginY(), imgZoom->Canvas());
  imgZoom->Invalidate();
  ShowPixelText();
  ShowIndices();
  DrawPaletteStrip();
}

void TformZoom::ShowPixelText() {
  // An entry under the pointer on the palette strip takes precedence over a pixel of the picture.
  if (hovered_entry_) {
    const ui::Colour c = state_.DisplayPalette[*hovered_entry_];
    lblPixel->SetCaption("Index: " + std::to_string(*hovered_entry_) + "   RGB: " + std::to_string(ui::RedOf(c)) + ", " +
                         std::to_string(ui::GreenOf(c)) + ", " + std::to_string(ui::BlueOf(c)));
    return;
  }
  const TGFX* g = Graphic();
  // hovered_ may date from before a change of graphic; IndexAt checks it against the present one,
  // and a spot outside leaves the label empty.
  const std::optional<std::uint8_t> index = g != nullptr && hovered_ ? IndexAt(*g, *hovered_) : std::nullopt;
  lblPixel->SetCaption(index ? PixelText(*hovered_, *index, state_.DisplayPalette[*index]) : "");
}

// ---- tools and indices ----

void TformZoom::ChooseTool(DrawingTool tool) {
  // Also when the tool is already the chosen one: a half-drawn stroke is taken back, not finished.
  CancelStroke();
  tool_ = tool;
  for (std::size_t i = 0; i < kTools.size(); ++i) cmdTools[i]->SetDown(kTools[i].tool == tool);
}

void TformZoom::StartIndices(int transparent) {
  // The two indices start out different: transparent 5 gives second 5 and first 0, while
  // transparent 0, -1 or 256 gives second 0 and first 1.
  second_ = static_cast<std::uint8_t>(transparent >= 0 && transparent < 256 ? transparent : 0);
  first_ = second_ == 0 ? 1 : 0;
  ShowIndices();
  if (opened_) DrawPaletteStrip();
}

void TformZoom::SetIndex(bool right, std::uint8_t index) {
  (right ? second_ : first_) = index;
  ShowIndices();
  if (opened_) DrawPaletteStrip();
}

void TformZoom::ShowIndices() {
  shpFirst->SetBrushColour(state_.DisplayPalette[first_]);
  lblFirst->SetCaption(std::to_string(first_));
  shpSecond->SetBrushColour(state_.DisplayPalette[second_]);
  lblSecond->SetCaption(std::to_string(second_));
}

namespace {

// A ring of one pixel round cell `index`, `inset` pixels in from its edge;
// dashed rings alternate black and white every two pixels.
void StripRing(ui::Bitmap& strip, int index, int inset, ui::Colour colour, bool dashed) {
  const int left = index % kStripColumns * kStripCell + inset;
  const int top = index / kStripColumns * kStripCell + inset;
  // Each step inwards shortens the side by two, so a ring with inset 1 fits exactly inside the one
  // with inset 0.
  const int side = kStripCell - 2 * inset;
  for (int i = 0; i < side; ++i) {
    const ui::Colour c = dashed && (i / 2) % 2 == 1 ? ui::kWhite : colour;
    strip.SetPixel(left + i, top, c);
    strip.SetPixel(left + i, top + side - 1, c);
    strip.SetPixel(left, top + i, c);
    strip.SetPixel(left + side - 1, top + i, c);
  }
}

}  // namespace

// The cells, then the marks of the two current indices: the second a dashed
// black and white ring, the first a solid black ring with a white one inside
// (drawn last: it shows whole when both indices are one).
void TformZoom::DrawPaletteStrip() {
  ui::Bitmap& strip = imgPalette->Canvas();
  // Painting every cell again also wipes the rings of the former indices.
  for (int i = 0; i < 256; ++i) {
    const int x = i % kStripColumns * kStripCell;
    const int y = i / kStripColumns * kStripCell;
    strip.FillRect(x, y, x + kStripCell, y + kStripCell, state_.DisplayPalette[static_cast<std::size_t>(i)]);
  }
  StripRing(strip, second_, 0, ui::kBlack, true);
  StripRing(strip, second_, 1, ui::kBlack, true);
  StripRing(strip, first_, 0, ui::kBlack, false);
  StripRing(strip, first_, 1, ui::kWhite, false);
  imgPalette->Invalidate();
}

std::optional<std::uint8_t> TformZoom::StripIndexAt(int x, int y) {
  // Tested before dividing, since a small negative x or y would round to 0 and count as the first
  // cell.
  if (x < 0 || y < 0 || x >= kStripColumns * kStripCell || y >= kStripRows * kStripCell) return std::nullopt;
  return static_cast<std::uint8_t>(y / kStripCell * kStripColumns + x / kStripCell);
}

void TformZoom::imgPaletteMouseDown(ui::ShiftState shift, int x, int y) {
  const std::optional<std::uint8_t> index = StripIndexAt(x, y);
  if (!index) return;
  // Two separate tests: when the state holds both buttons, both indices are set.
  if (shift & ui::kLeft) SetIndex(false, *index);
  if (shift & ui::kRight) SetIndex(true, *index);
}

// Returns whether the key was used. The tools' keys are tried before the brackets, and what
// remains goes to OnOtherKey; without that callback the answer is false.
bool TformZoom::FormKeyDown(const std::string& keys) {
  if (keys == "Esc") {
    if (!stroke_) return false;
    CancelStroke();
    return true;
  }
  for (const ToolInfo& info : kTools) {
    if (keys == info.key) {
      ChooseTool(info.tool);
      return true;
    }
  }
  if (keys == "[" || keys == "]") {
    // The cast to a byte wraps round: "]" at 255 gives 0, and "[" at 0 gives 255.
    SetIndex(false, static_cast<std::uint8_t>(first_ + (keys == "]" ? 1 : -1)));
    return true;
  }
  return OnOtherKey && OnOtherKey(keys);
}

// ---- the mouse ----

void TformZoom::imgZoomMouseMove(ui::ShiftState shift, int x, int y) {
  const TGFX* g = Graphic();
  // x and y are points of the whole zoomed picture; less the origin they are places in the view,
  // where "inside" is decided.
  const int view_x = x - imgZoom->OriginX(), view_y = y - imgZoom->OriginY();
  const bool inside = Beyond(view_x, imgZoom->ViewWidth()) == 0 && Beyond(view_y, imgZoom->ViewHeight()) == 0;
  hovered_ = g != nullptr && inside ? PixelUnder(*g, look_, x, y) : std::nullopt;
  pointer_ = inside ? std::optional(std::pair{x, y}) : std::nullopt;
  ShowPixelText();
  if (!stroke_) return;
  // Kept in view coordinates because AutoScroll moves the origin while the pointer stands still.
  stroke_pointer_ = {view_x, view_y};
  stroke_shift_ = shift;
  if (!inside) {
    AutoScroll();
    return;
  }
  const PixelSpot at = SpotAt(look_, x, y);
  if (stroke_->picking) {
    PickAt(at, stroke_->right);
  } else {
    ContinueStroke(at, shift);
  }
}

void TformZoom::imgZoomMouseDown(ui::ShiftState shift, int x, int y) {
  const TGFX* g = Graphic();
  // A press of another button during a stroke is ignored, so one stroke at a time holds the pixel
  // copy.
  if (g == nullptr || stroke_) return;
  if (tool_ == DrawingTool::Recolour) {
    const std::optional<PixelSpot> spot = PixelUnder(*g, look_, x, y);
    if (spot && OnPixelMouseDown) OnPixelMouseDown(shift, shown_, *spot);
    return;
  }
  if (!(shift & (ui::kLeft | ui::kRight))) return;
  // The left button wins when both are held.
  const bool right = !(shift & ui::kLeft);
  // SpotAt, not PixelUnder: a stroke may begin beside the graphic and enter it. Fill and PickAt do
  // nothing for such a spot.
  const PixelSpot at = SpotAt(look_, x, y);
  stroke_pointer_ = {x - imgZoom->OriginX(), y - imgZoom->OriginY()};
  stroke_shift_ = shift;
  // Alt or Ctrl with a drawing tool picks: some window managers take Alt
  // with a press for moving the window.
  if (tool_ == DrawingTool::Eyedropper || (shift & (ui::kAlt | ui::kCtrl))) {
    StartStroke(DrawingTool::Eyedropper, right, at, shift);
  } else if (tool_ == DrawingTool::Fill) {
    Fill(at, right, shift & ui::kShift);
  } else {
    StartStroke(tool_, right, at, shift);
  }
}

void TformZoom::imgZoomMouseUp(ui::ShiftState shift, int x, int y) {
  // Only the button that began the stroke ends it. Without a stroke, as after Esc, the release
  // does nothing.
  if (!stroke_ || !(shift & (stroke_->right ? ui::kRight : ui::kLeft))) return;
  if (stroke_->picking) {
    stroke_.reset();
    return;
  }
  // Draws up to the point of release, which the last move may not have reached.
  ContinueStroke(SpotAt(look_, x, y), shift);
  EndStroke();
}

void TformZoom::AutoScroll() {
  if (!stroke_) return;
  const auto [view_x, view_y] = stroke_pointer_;
  // At most a few cells a step, so that the picture does not fly past.
  const int most = std::max(look_.scale * 4, 16);
  // The step grows with the distance: a pointer 5 points past the edge scrolls by 5. At scale 8
  // the limit is 32 a step, at scale 1 it is 16.
  const int dx = std::clamp(Beyond(view_x, imgZoom->ViewWidth()), -most, most);
  const int dy = std::clamp(Beyond(view_y, imgZoom->ViewHeight()), -most, most);
  if (dx == 0 && dy == 0) return;
  const int ox = imgZoom->OriginX(), oy = imgZoom->OriginY();
  imgZoom->ScrollTo(ox + dx, oy + dy);
  if (imgZoom->OriginX() != ox || imgZoom->OriginY() != oy) Redraw();
  // Reckoned from the new origin, so the stroke reaches the pixel that has now come under the
  // unmoved pointer.
  const PixelSpot at = SpotAt(look_, view_x + imgZoom->OriginX(), view_y + imgZoom->OriginY());
  if (stroke_->picking) {
    PickAt(at, stroke_->right);
  } else {
    ContinueStroke(at, stroke_shift_);
  }
  // Moves outside the view also call AutoScroll; the flag keeps a single delayed call pending, or
  // each move would start a chain of its own. The stroke is tested again because ContinueStroke
  // may have dropped it.
  if (!Later || autoscroll_waiting_ || !stroke_) return;
  autoscroll_waiting_ = true;
  Later(kAutoScrollInterval, [this] {
    autoscroll_waiting_ = false;
    // The pointer may have come back or the stroke ended during the wait; either one stops the
    // chain.
    const bool outside = Beyond(stroke_pointer_.first, imgZoom->ViewWidth()) != 0 ||
                         Beyond(stroke_pointer_.second, imgZoom->ViewHeight()) != 0;
    if (stroke_ && outside) AutoScroll();
  });
}

// ---- strokes ----

void TformZoom::StartStroke(DrawingTool tool, bool right, PixelSpot at, ui::ShiftState shift) {
  // Needs a graphic to be shown, which imgZoomMouseDown has checked. The stroke is built apart and
  // stored only when complete, so stroke_ is still empty while OnStrokeStart runs.
  Stroke stroke;
  stroke.tool = tool;
  stroke.picking = tool == DrawingTool::Eyedropper;
  stroke.right = right;
  stroke.shown = shown_;
  stroke.loaded = state_.LoadRevision;
  stroke.start = at;
  stroke.last = at;
  if (!stroke.picking) {
    // Called before the copy is taken, so the copy holds the pixels as the callback leaves them.
    if (OnStrokeStart) OnStrokeStart();
    stroke.before = Graphic()->Pixels;
  }
  stroke_ = std::move(stroke);
  // The press itself is the first step, from `at` to `at`, so a click without a move has its
  // effect too.
  if (stroke_->picking) {
    PickAt(at, right);
  } else {
    ContinueStroke(at, shift);
  }
}

void TformZoom::PickAt(PixelSpot at, bool right) {
  const TGFX* g = Graphic();
  const std::optional<std::uint8_t> index = g != nullptr ? IndexAt(*g, at) : std::nullopt;
  // Outside the graphic the index stays as it was, so dragging the eyedropper off the edge keeps
  // the last colour picked.
  if (index) SetIndex(right, *index);
}

// Done whole at the press, without a stroke: Esc has nothing to cancel afterwards, and the release
// finds nothing to end.
void TformZoom::Fill(PixelSpot at, bool right, bool every_pixel) {
  TGFX* g = MutableGraphic();
  const std::optional<std::uint8_t> pressed = g != nullptr ? IndexAt(*g, at) : std::nullopt;
  const std::uint8_t index = right ? second_ : first_;
  // Filling with the index already there would change nothing, so neither callback is called.
  if (!pressed || *pressed == index) return;
  if (OnStrokeStart) OnStrokeStart();
  Bytes before = g->Pixels;
  // With Shift every pixel of the pressed index changes, wherever it is; otherwise only the area
  // joined to the pressed pixel.
  const PixelRect changed = every_pixel ? ReplaceIndex(*g, *pressed, index) : FloodFill(*g, at, index);
  ShowChanged(changed);
  if (OnStrokeDone) OnStrokeDone(shown_, std::move(before));
}

// The gate each drawing step passes through: the stroke goes on only if the same graphic of the
// same load is shown and still holds as many pixels as the copy. Callers must stop on null, as
// stroke_ may be gone by then.
TGFX* TformZoom::StrokeGraphic() {
  TGFX* g = MutableGraphic();
  const bool same = g != nullptr && stroke_ && stroke_->shown == shown_ && stroke_->loaded == state_.LoadRevision &&
                    g->Pixels.size() == stroke_->before.size();
  // Dropped without restoring, since the copy no longer belongs to these pixels.
  if (!same) stroke_.reset();
  return same ? g : nullptr;
}

void TformZoom::ContinueStroke(PixelSpot at, ui::ShiftState shift) {
  TGFX* g = StrokeGraphic();
  if (g == nullptr) return;
  Stroke& s = *stroke_;
  // Read at every step, so a press of "[" or "]" during a left-button stroke changes what the next
  // step draws.
  const std::uint8_t index = s.right ? second_ : first_;
  PixelRect changed;
  if (s.tool == DrawingTool::Pencil) {
    // Joins the last point to this one, so that a fast pointer leaves no gaps between two moves.
    changed = DrawLine(*g, s.last, at, index);
  } else {
    // The shape shown so far is taken away, the new one drawn.
    RestorePixels(*g, s.before, s.preview);
    // The old shape's area is shown again along with the new one; otherwise a line that got
    // shorter would leave its former end on the screen.
    changed = s.preview;
    // The shape runs from the start point each time, and Shift is read at each step, so it can be
    // pressed or let go during the drag.
    s.preview = s.tool == DrawingTool::Line ? DrawLine(*g, s.start, at, index)
                                            : DrawRectangle(*g, s.start, at, index, shift & ui::kShift);
    changed = Union(changed, s.preview);
  }
  s.last = at;
  // Grows over the whole stroke, shapes since taken away included. EndStroke compares and
  // CancelStroke restores only this area, so it must cover every pixel touched.
  s.changed = Union(s.changed, changed);
  ShowChanged(changed);
}

void TformZoom::EndStroke() {
  if (StrokeGraphic() == nullptr) return;
  // Taken out of stroke_ before the callback, so that one which leads back into this window, say
  // through ShowGraphic, finds no stroke to cancel.
  Stroke stroke = std::move(*stroke_);
  stroke_.reset();
  // A stroke that left every pixel as it was is no edit.
  if (stroke.changed.Empty() || SamePixels(*Graphic(), stroke.before, stroke.changed)) return;
  // The graphic already holds the new pixels; the old ones are handed over by move.
  if (OnStrokeDone) OnStrokeDone(stroke.shown, std::move(stroke.before));
}

void TformZoom::CancelStroke() {
  // The eyedropper changed no pixels, so there is nothing to put back; an index it picked stays
  // picked.
  if (!stroke_ || stroke_->picking) {
    stroke_.reset();
    return;
  }
  TGFX* g = StrokeGraphic();
  if (g == nullptr) return;
  // Copied out, as the stroke holding it is gone before ShowChanged needs it.
  const PixelRect changed = stroke_->changed;
  RestorePixels(*g, stroke_->before, changed);
  stroke_.reset();
  ShowChanged(changed);
}

void TformZoom::ShowChanged(const PixelRect& changed) {
  const TGFX* g = Graphic();
  if (changed.Empty() || g == nullptr) return;
  if (opened_) {
    const int s = look_.scale;
    // One point more each way takes in the grid line after the last cell. At scale 8 with origin
    // 10, three pixels from column 2 give left 6 and width 25.
    const ui::Rect part{changed.left * s - imgZoom->OriginX(), changed.top * s - imgZoom->OriginY(),
                        changed.Width() * s + 1, changed.Height() * s + 1};
    DrawZoomedPart(*g, state_.DisplayPalette, look_, imgZoom->OriginX(), imgZoom->OriginY(), imgZoom->Canvas(),
                   part);
    // DrawZoomedPart clips for itself, but the area to repaint is passed on as given, so it is
    // clipped here.
    imgZoom->InvalidatePart(ClipToCanvas(part, imgZoom->Canvas()));
    ShowPixelText();
  }
  if (OnPixelsChanged) OnPixelsChanged(shown_, changed);
}

// ---- the main window's side ----

void TformVelmorantEditor::mnuGFXZoomClick() {
  // Opened has to come first: until then RedrawZoom would leave the canvas empty, and the window
  // would be shown without its picture.
  zoom_.Opened();
  RedrawZoom();
  app_.GetBackend().Show(zoom_.Form());
}

// A stroke of the zoom window ended: one edit of the graphic's pixels. Its
// code as read, and the coded size the window shows, stay until a compile
// codes the graphic again.
void TformVelmorantEditor::ZoomStrokeDone(int shown, Bytes& before) {
  // The pixels are changed by now; what remains is to record the edit. A report for a graphic no
  // longer shown is left alone.
  if (shown < 0 || shown != ShownGraphic()) return;
  TGFX& g = state_.Graphics[static_cast<std::size_t>(shown)];
  if (before.size() != g.Pixels.size()) return;
  std::size_t changed = 0;
  // Each comparison adds 0 or 1. It must be done before `before` is moved into the edit below.
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != g.Pixels[i];
  ReportStatus(std::string(ToolCaption(zoom_.Tool())) + ": " + Counted(changed, "pixel", "pixels") + " of graphic " +
               std::to_string(shown + 1) + " changed");
  // The edit holds the graphic as it was: its present fields with the old pixels in place of the
  // new.
  GraphicEdit edit{static_cast<std::size_t>(shown),
                   TGFX{g.EncodedSize, g.Height, g.Width, g.ID, g.Encoded, std::move(before), g.PixelSize, g.RowPad}};
  ScriptEdited(std::move(edit));
  ListGraphicsClick();
}

// Lets the main window's menu shortcuts work from the zoom window too; false means no menu item
// has this key.
bool TformVelmorantEditor::ZoomOtherKey(const std::string& keys) {
  ui::MenuItem* item = form_.Menu().FindShortCut(keys);
  if (item == nullptr) return false;
  item->UserChoose();
  return true;
}

void TformVelmorantEditor::RedrawZoom() {
  const std::intptr_t t = shpTranColor->Tag();
  // Only a checked box with an index from 0 to 255 hides a colour; otherwise -1 is passed, which
  // no pixel equals.
  const bool hides = chkUseTranColor->Checked() && t >= 0 && t < 256;
  zoom_.ShowGraphic(ShownGraphic(), hides ? static_cast<int>(t) : -1);
  // ListGraphicsClick ends here even when no graphic is chosen, so the usage window and the
  // overview follow each of its redraws.
  RefreshUsage();
  RefreshOverview();
}

}  // namespace velmorant
