#pragma once
// The zoom window: the graphic shown in the main window, enlarged, in a
// window of its own that stays open beside it and follows every redraw of
// the view. It is also where pixels are drawn: a row of tools, two current
// palette indices (left and right button) and a palette strip to pick them.
// The recolour tool sends a press on to the main window, which recolours as
// for a press on the view; the drawing tools change the shown graphic's
// indices as the mouse goes, and hand each stroke to the main window at its
// release as one edit.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>

#include "core/editor_state.h"
#include "ui/controls.h"
#include "workbench/drawing_tools.h"
#include "workbench/zoom.h"

namespace velmorant {

enum class DrawingTool { Recolour, Pencil, Line, Rectangle, Fill, Eyedropper };

struct ToolInfo {
  DrawingTool tool;
  const char* name;     // the control's name
  const char* caption;  // English in both languages
  const char* key;
};
inline constexpr std::array<ToolInfo, 6> kTools{{
    {DrawingTool::Recolour, "cmdToolRecolour", "Recolour", "R"},
    {DrawingTool::Pencil, "cmdToolPencil", "Pencil", "B"},
    {DrawingTool::Line, "cmdToolLine", "Line", "L"},
    {DrawingTool::Rectangle, "cmdToolRectangle", "Rectangle", "U"},
    {DrawingTool::Fill, "cmdToolFill", "Fill", "G"},
    {DrawingTool::Eyedropper, "cmdToolEyedropper", "Eyedropper", "I"},
}};

inline const char* ToolCaption(DrawingTool tool) {
  for (const ToolInfo& info : kTools)
    if (info.tool == tool) return info.caption;
  return "";
}

// The palette strip: 8 rows of 32 cells of 10 x 10 (large enough to hit),
// index kStripColumns row + column.
inline constexpr int kStripCell = 10;
inline constexpr int kStripColumns = 32;
inline constexpr int kStripRows = 256 / kStripColumns;
// The header: the scale row and the pixel text, then the tool row, then the
// two current indices, then the palette strip. The zoomed picture fills the
// window below it.
inline constexpr int kStripLeft = 8;
inline constexpr int kStripTop = 110;
inline constexpr int kZoomHeaderHeight = kStripTop + kStripRows * kStripCell + 4;

class TformZoom {
 public:
  explicit TformZoom(EditorState& state);
  ui::Form& Form() { return form_; }
  const ZoomLook& Look() const { return look_; }
  // Shows graphic `shown` of the state (-1 or a graphic that is gone: none)
  // with palette index `hidden` as a checkerboard (-1: none). A stroke on
  // another graphic is cancelled first.
  void ShowGraphic(int shown, int hidden);
  int Shown() const { return shown_; }
  // Outlines the pixels of palette index `marked` (-1: none).
  void MarkIndex(int marked);
  // Until the window is first shown it draws nothing: the view's redraws
  // cost nothing for a user who never zooms.
  void Opened();

  DrawingTool Tool() const { return tool_; }
  void ChooseTool(DrawingTool tool);
  // The indices the left and the right button draw with.
  std::uint8_t FirstIndex() const { return first_; }
  std::uint8_t SecondIndex() const { return second_; }
  // A script was loaded whose transparent index is `transparent`: the right
  // button erases with it, the left draws with the first other index.
  void StartIndices(int transparent);
  bool Drawing() const { return stroke_.has_value(); }
  // Puts back what the stroke under way changed, if any, and ends it.
  void CancelStroke();

  // A press of the recolour tool on pixel `spot` of graphic `shown`.
  std::function<void(ui::ShiftState, int shown, PixelSpot spot)> OnPixelMouseDown;
  // A stroke is about to change the pixels of the graphic shown.
  std::function<void()> OnStrokeStart;
  // The pixels `changed` of graphic `shown` were drawn on (or put back).
  std::function<void(int shown, PixelRect changed)> OnPixelsChanged;
  // A stroke ended and changed graphic `shown`; `before` is its pixel array
  // as it was at the press.
  std::function<void(int shown, Bytes before)> OnStrokeDone;
  // Runs `task` after `milliseconds` from the message loop (the auto-scroll
  // of a stroke held outside); none: no repeat.
  std::function<void(int milliseconds, std::function<void()> task)> Later;
  // A key the window has no use for (the main window's shortcuts).
  std::function<bool(const std::string& keys)> OnOtherKey;

  ui::Label* lblScale = nullptr;
  ui::ComboBox* cmbScale = nullptr;
  ui::CheckBox* chkGrid = nullptr;
  ui::Label* lblPixel = nullptr;
  ui::ScrollCanvas* imgZoom = nullptr;
  std::array<ui::Button*, kTools.size()> cmdTools{};
  ui::Shape* shpFirst = nullptr;
  ui::Label* lblFirst = nullptr;
  ui::Shape* shpSecond = nullptr;
  ui::Label* lblSecond = nullptr;
  ui::Image* imgPalette = nullptr;

 private:
  // What a press of a drawing tool started, until its release.
  struct Stroke {
    DrawingTool tool = DrawingTool::Pencil;
    bool picking = false;  // the eyedropper, or Alt or Ctrl held at the press
    bool right = false;    // the right button: the second index
    int shown = -1;
    std::uint64_t loaded = 0;
    PixelSpot start;
    PixelSpot last;
    Bytes before;          // the graphic's pixels at the press
    PixelRect changed;     // every pixel written so far
    PixelRect preview;     // what the line or rectangle shown now wrote
  };

  void BuildDrawingControls();
  void FormResize();
  void cmbScaleChange();
  void chkGridClick();
  bool FormKeyDown(const std::string& keys);
  void imgZoomMouseDown(ui::ShiftState shift, int x, int y);
  void imgZoomMouseMove(ui::ShiftState shift, int x, int y);
  void imgZoomMouseUp(ui::ShiftState shift, int x, int y);
  void imgPaletteMouseDown(ui::ShiftState shift, int x, int y);
  // The index of the strip's cell at (x, y); none off the cells.
  static std::optional<std::uint8_t> StripIndexAt(int x, int y);
  // While a stroke is held outside the canvas, the view scrolls toward the
  // pointer, and on again each kAutoScrollInterval while it stays there.
  void AutoScroll();
  void Redraw();
  void ShowPixelText();
  void ShowIndices();
  void DrawPaletteStrip();
  void SetIndex(bool right, std::uint8_t index);
  // The graphic shown, looked up again each time: the tables may have been
  // replaced since the last redraw.
  const TGFX* Graphic() const;
  TGFX* MutableGraphic();

  // ---- strokes ----
  void StartStroke(DrawingTool tool, bool right, PixelSpot at, ui::ShiftState shift);
  void PickAt(PixelSpot at, bool right);
  void Fill(PixelSpot at, bool right, bool every_pixel);
  // Draws the stroke's tool from its start (or last spot) to `at`.
  void ContinueStroke(PixelSpot at, ui::ShiftState shift);
  void EndStroke();
  // The stroke's graphic while it is still the one shown, of the same
  // script and size; nullptr when it is gone (the stroke is then dropped).
  TGFX* StrokeGraphic();
  // Draws the pixels `changed` again here and has the main view do so.
  void ShowChanged(const PixelRect& changed);

  EditorState& state_;
  bool opened_ = false;
  int shown_ = -1;
  ZoomLook look_;
  std::optional<PixelSpot> hovered_;
  std::optional<std::uint8_t> hovered_entry_;  // the strip's cell under the pointer
  // Where the pointer is over the canvas, in the picture's coordinates, and
  // where a stroke's pointer is in the view's, also outside it.
  std::optional<std::pair<int, int>> pointer_;
  std::pair<int, int> stroke_pointer_{0, 0};
  ui::ShiftState stroke_shift_ = 0;
  bool autoscroll_waiting_ = false;
  DrawingTool tool_ = DrawingTool::Recolour;
  std::uint8_t first_ = 1;
  std::uint8_t second_ = 0;
  std::optional<Stroke> stroke_;
  // Last, so that it goes first: the window may still report the mouse
  // while it is taken down.
  ui::Form form_;
};

}  // namespace velmorant
