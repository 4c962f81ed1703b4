#include "workbench/zoom_window.h"

#include <algorithm>
#include <string>

#include "app/main_window.h"

namespace velmorant {
namespace {

constexpr int kDefaultScale = 8;
constexpr int kHeaderHeight = 52;

// A Latin "x": Qt draws a caption of digits and "×" alone reversed ("×8")
// beside Arabic captions, as it takes them right to left.
std::string ScaleCaption(int scale) { return std::to_string(scale) + "x"; }

std::string PixelText(PixelSpot spot, std::uint8_t index, ui::Colour colour) {
  return "X: " + std::to_string(spot.x) + "  Y: " + std::to_string(spot.y) + "   Index: " + std::to_string(index) +
         "   RGB: " + std::to_string(ui::RedOf(colour)) + ", " + std::to_string(ui::GreenOf(colour)) + ", " +
         std::to_string(ui::BlueOf(colour));
}

// Keeps the picture point at the middle of the view in the middle when the
// scale changes.
int ScaledOrigin(int origin, int view, int from, int to) {
  const long long middle = (static_cast<long long>(origin) + view / 2) * to / from;
  return static_cast<int>(std::clamp<long long>(middle - view / 2, 0, 1 << 30));
}

}  // namespace

TformZoom::TformZoom(const EditorState& state) : state_(state), form_("formZoom", "تكبير الجرافيك") {
  form_.SetBounds({866, 157, 380, 469});
  form_.SetResizable(true);
  lblScale = &form_.Add<ui::Label>("lblScale");
  lblScale->SetBounds({8, 9, 45, 13});
  lblScale->SetCaption("التكبير :");
  cmbScale = &form_.Add<ui::ComboBox>("cmbScale");
  cmbScale->SetBounds({60, 5, 64, 21});
  for (int scale : kZoomScales) cmbScale->AddItem(ScaleCaption(scale));
  cmbScale->SetItemIndex(static_cast<int>(std::find(kZoomScales.begin(), kZoomScales.end(), kDefaultScale) -
                                          kZoomScales.begin()));
  chkGrid = &form_.Add<ui::CheckBox>("chkGrid");
  chkGrid->SetBounds({140, 7, 90, 17});
  chkGrid->SetCaption("الشبكة");
  lblPixel = &form_.Add<ui::Label>("lblPixel");
  lblPixel->AutoSize = false;
  imgZoom = &form_.Add<ui::ScrollCanvas>("imgZoom");
  look_.scale = kDefaultScale;

  form_.OnResize = [this] { FormResize(); };
  cmbScale->OnChange = [this] { cmbScaleChange(); };
  chkGrid->OnClick = [this] { chkGridClick(); };
  imgZoom->OnViewChange = [this] { Redraw(); };
  imgZoom->OnMouseDown = [this](ui::ShiftState shift, int x, int y) { imgZoomMouseDown(shift, x, y); };
  imgZoom->OnMouseMove = [this](ui::ShiftState, int x, int y) { imgZoomMouseMove(x, y); };
  imgZoom->OnMouseLeave = [this] {
    hovered_.reset();
    ShowPixelText();
  };
  FormResize();
}

void TformZoom::FormResize() {
  const ui::Rect b = form_.Bounds();
  lblPixel->SetBounds({8, 32, std::max(0, b.width - 16), 13});
  imgZoom->SetBounds({0, kHeaderHeight, b.width, std::max(0, b.height - kHeaderHeight)});
  Redraw();
}

void TformZoom::cmbScaleChange() {
  const int index = cmbScale->ItemIndex();
  if (index < 0) return;
  const int from = look_.scale;
  look_.scale = kZoomScales[static_cast<std::size_t>(index)];
  chkGrid->SetEnabled(look_.scale >= kGridMinScale);
  const int x = ScaledOrigin(imgZoom->OriginX(), imgZoom->ViewWidth(), from, look_.scale);
  const int y = ScaledOrigin(imgZoom->OriginY(), imgZoom->ViewHeight(), from, look_.scale);
  Redraw();  // the new picture size first, so that the origin may move into it
  imgZoom->ScrollTo(x, y);
  Redraw();
}

void TformZoom::chkGridClick() {
  look_.grid = chkGrid->Checked();
  Redraw();
}

void TformZoom::ShowGraphic(int shown, int hidden) {
  shown_ = shown;
  look_.hidden = hidden;
  Redraw();
}

const TGFX* TformZoom::Graphic() const {
  const std::size_t count = std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size());
  if (shown_ < 0 || static_cast<std::size_t>(shown_) >= count) return nullptr;
  return &state_.Graphics[static_cast<std::size_t>(shown_)];
}

void TformZoom::Opened() {
  opened_ = true;
  Redraw();
}

void TformZoom::Redraw() {
  if (!opened_) return;
  static const TGFX kNone;
  const TGFX* g = Graphic();
  const TGFX& shown = g != nullptr ? *g : kNone;
  const ZoomSize size = ZoomedSize(shown, look_);
  imgZoom->SetContentSize(size.width, size.height);
  DrawZoomed(shown, state_.DisplayPalette, look_, imgZoom->OriginX(), imgZoom->OriginY(), imgZoom->Canvas());
  imgZoom->Invalidate();
  ShowPixelText();
}

void TformZoom::ShowPixelText() {
  const TGFX* g = Graphic();
  const std::optional<std::uint8_t> index = g != nullptr && hovered_ ? IndexAt(*g, *hovered_) : std::nullopt;
  lblPixel->SetCaption(index ? PixelText(*hovered_, *index, state_.DisplayPalette[*index]) : "");
}

void TformZoom::imgZoomMouseMove(int x, int y) {
  const TGFX* g = Graphic();
  hovered_ = g != nullptr ? PixelUnder(*g, look_, x, y) : std::nullopt;
  ShowPixelText();
}

void TformZoom::imgZoomMouseDown(ui::ShiftState shift, int x, int y) {
  const TGFX* g = Graphic();
  if (g == nullptr) return;
  const std::optional<PixelSpot> spot = PixelUnder(*g, look_, x, y);
  if (spot && OnPixelMouseDown) OnPixelMouseDown(shift, shown_, *spot);
}

// ---- the main window's side ----

void TformVelmorantEditor::mnuGFXZoomClick() {
  zoom_.Opened();
  RedrawZoom();
  app_.GetBackend().Show(zoom_.Form());
}

void TformVelmorantEditor::RedrawZoom() {
  const std::intptr_t t = shpTranColor->Tag();
  const bool hides = chkUseTranColor->Checked() && t >= 0 && t < 256;
  zoom_.ShowGraphic(ShownGraphic(), hides ? static_cast<int>(t) : -1);
}

}  // namespace velmorant
