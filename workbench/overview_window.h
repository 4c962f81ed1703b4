#pragma once
// The overview window ("All graphics"): every graphic of the script in a
// grid of cells, each its picture (the transparent index as a checkerboard)
// with its number, ID, size and coded bytes. It stays open beside the main
// window and follows every edit, undo, open and theme apply; a click or the
// keyboard shows a graphic in the main window, and a picture file dropped
// on a cell replaces that graphic. After an edit only the cells of the
// graphics it named, or of the palette entries it changed, are drawn again.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "ui/bitmap.h"
#include "ui/controls.h"

namespace velmorant {

enum class OverviewZoom { One, Two, Four, Fit };
enum class OverviewSort { TableOrder, Size, CodedBytes };

// In "fit" every picture is scaled by a whole factor into a box of this
// side; at a fixed zoom no picture side grows past kOverviewMaxSide (a
// larger one takes the largest whole factor that stays within it).
inline constexpr int kOverviewFitSide = 64;
inline constexpr int kOverviewMaxSide = 512;

// A graphic's picture in a cell: each pixel `up` x `up` screen pixels, or
// every `down`-th pixel of the graphic taken (a picture too large for its
// box); one of them is 1.
struct CellScale {
  int up = 1;
  int down = 1;
  bool operator==(const CellScale&) const = default;
};
CellScale ScaleOf(const TGFX& g, OverviewZoom zoom);
// The picture of a cell: the display colours, `hidden` (-1: none) as the
// zoom window's checkerboard, nothing distorted.
ui::Bitmap CellPicture(const TGFX& g, const std::array<std::uint32_t, 256>& palette, int hidden, CellScale scale);
// The lines under it: "12   #00001A", "64 × 64", "1,234 bytes".
std::vector<std::string> CellLines(const TGFX& g, std::size_t index);
// Does the ID, as the cell writes it in hex, hold `filter` (letter case,
// spaces and a leading "#" or "0x" aside)? An empty filter holds every ID.
bool IdMatches(std::uint32_t id, const std::string& filter);

// What the main window tells at each refresh.
struct OverviewFacts {
  int shown = -1;   // the graphic shown in the main window
  int hidden = -1;  // the transparent index drawn as a checkerboard
  int marked = -1;  // the entry chosen in the colour usage window
  // The graphics as the file was opened or last compiled; nullptr when no
  // edit has come since (nothing is changed then).
  const TTGFX* picked_up = nullptr;
  // Changes each time the main window takes that copy again.
  std::uint64_t picked_up_take = 0;
};

class TformOverview {
 public:
  explicit TformOverview(EditorState& state);
  ui::Form& Form() { return form_; }
  // Until the window is first shown it draws nothing.
  void Opened();
  bool IsOpen() const { return opened_; }
  // Shows the graphics as they are now: a new script or a new number of
  // graphics draws every cell; otherwise only the cells of the graphics
  // named since the last refresh, of those whose size or ID moved, and of
  // those that use a palette entry whose colour changed.
  void Refresh(const OverviewFacts& facts);
  // Graphic i changed: its cell is drawn again at the next refresh.
  void GraphicChanged(std::size_t i);
  // How many cell pictures were drawn since the window was built.
  std::size_t CellsDrawn() const { return cells_drawn_; }
  OverviewZoom Zoom() const;
  OverviewSort Sort() const;

  // A click, or Enter and the arrow keys, chose graphic `graphic`.
  std::function<void(std::size_t graphic)> OnGraphicChosen;
  // The picture file at `path` was dropped on graphic `graphic`'s cell.
  std::function<void(std::size_t graphic, const std::string& path)> OnPictureDropped;
  // A key the window has no use for (the main window's shortcuts).
  std::function<bool(const std::string& keys)> OnOtherKey;

  ui::Label* lblZoom = nullptr;
  ui::ComboBox* cmbZoom = nullptr;
  ui::Label* lblSort = nullptr;
  ui::ComboBox* cmbSort = nullptr;
  ui::Label* lblFilter = nullptr;
  ui::Edit* edtFilter = nullptr;
  ui::Label* lblCount = nullptr;
  ui::CellGrid* grdGraphics = nullptr;

 private:
  // What a cell was drawn from: a change of these draws it again.
  struct Drawn {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint32_t id = 0;
    std::uint32_t encoded_size = 0;
    std::bitset<256> used;  // the entries its pixels use
  };

  void FormResize();
  bool FormKeyDown(const std::string& keys);
  void Choose(int cell);
  std::size_t Count() const;
  ui::GridCell DrawCell(std::size_t i);
  unsigned MarksOf(std::size_t i) const;
  void DrawAll();
  void ShowOrder();
  void ShowCount();

  EditorState& state_;
  bool opened_ = false;
  bool drawn_once_ = false;
  std::uint64_t load_revision_ = 0;
  std::array<std::uint32_t, 256> palette_{};
  OverviewFacts facts_;
  std::vector<Drawn> drawn_;
  std::vector<bool> pending_;
  std::size_t cells_drawn_ = 0;
  ui::Form form_;
};

}  // namespace velmorant
