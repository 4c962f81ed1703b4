#pragma once
// The zoom window: the graphic shown in the main window, enlarged, in a
// window of its own that stays open beside it and follows every redraw of
// the view. A press on a pixel goes to the main window, which recolours as
// for a press on the view.
#include <functional>
#include <optional>

#include "core/editor_state.h"
#include "ui/controls.h"
#include "workbench/zoom.h"

namespace velmorant {

class TformZoom {
 public:
  explicit TformZoom(const EditorState& state);
  ui::Form& Form() { return form_; }
  const ZoomLook& Look() const { return look_; }
  // Shows graphic `shown` of the state (-1 or a graphic that is gone: none)
  // with palette index `hidden` as a checkerboard (-1: none).
  void ShowGraphic(int shown, int hidden);
  int Shown() const { return shown_; }
  // Until the window is first shown it draws nothing: the view's redraws
  // cost nothing for a user who never zooms.
  void Opened();

  // A press on pixel `spot` of graphic `shown`.
  std::function<void(ui::ShiftState, int shown, PixelSpot spot)> OnPixelMouseDown;

  ui::Label* lblScale = nullptr;
  ui::ComboBox* cmbScale = nullptr;
  ui::CheckBox* chkGrid = nullptr;
  ui::Label* lblPixel = nullptr;
  ui::ScrollCanvas* imgZoom = nullptr;

 private:
  void FormResize();
  void cmbScaleChange();
  void chkGridClick();
  void imgZoomMouseDown(ui::ShiftState shift, int x, int y);
  void imgZoomMouseMove(int x, int y);
  void Redraw();
  void ShowPixelText();
  // The graphic shown, looked up again each time: the tables may have been
  // replaced since the last redraw.
  const TGFX* Graphic() const;

  const EditorState& state_;
  bool opened_ = false;
  int shown_ = -1;
  ZoomLook look_;
  std::optional<PixelSpot> hovered_;
  // Last, so that it goes first: the window may still report the mouse
  // while it is taken down.
  ui::Form form_;
};

}  // namespace velmorant
