/*
 * Shows the loaded graphics as a grid of scaled cells that can be zoomed, sorted and filtered by
 * ID. The main window passes its current facts to Refresh, which compares them and the editor
 * state with what was last drawn and redraws just the cells that differ; a new load or another
 * count leads to DrawAll. Opened has to come first, as both do nothing before it. Cells are
 * numbered by table index, and sorting or filtering changes only the order handed to the grid.
 * Clicks, keys and dropped files leave through callbacks.
 */
#include "workbench/overview_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <numeric>

#include "app/main_window.h"
#include "core/text.h"
#include "workbench/zoom.h"

namespace velmorant {
namespace {

constexpr int kHeaderHeight = 34;

// The items of the two lists are the same in both languages, as the zoom
// window's scales and tools are.
constexpr const char* kZoomItems[] = {"1x", "2x", "4x", "Fit"};
// Zoom() and Sort() cast the chosen item's position to their enum, so the order of the items in
// both lists must follow the enum values.
constexpr const char* kSortItems[] = {"Table order", "Size", "Coded bytes"};

// At least six digits, padded with zeros: 0x1A2B gives 001A2B. A larger ID takes up to eight,
// which the buffer holds.
std::string HexId(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(id));
  return text;
}

// ScaleOf deals with Fit before calling this, so the final 1 is only a fallback.
int FixedFactor(OverviewZoom zoom) {
  switch (zoom) {
    case OverviewZoom::One: return 1;
    case OverviewZoom::Two: return 2;
    case OverviewZoom::Four: return 4;
    case OverviewZoom::Fit: break;
  }
  return 1;
}

// The largest whole factor up that keeps both sides within `side`, else
// the smallest whole factor down that brings them within it.
CellScale ScaleInto(const TGFX& g, int side, int most) {
  // The 1 keeps a graphic without pixels from dividing by zero below.
  const int larger = std::max<int>({g.Width, g.Height, 1});
  if (larger <= side) return {std::clamp(side / larger, 1, most), 1};
  // Rounded up so that the result stays within the side: 250 into 100 gives (250 + 99) / 100 = 3,
  // and 250 / 3 rounded up is 84.
  return {1, (larger + side - 1) / side};
}

// Takes picture coordinates, not graphic ones, so the squares keep their size at every zoom.
ui::Colour CheckerAt(int x, int y) {
  return (x / kCheckerCell + y / kCheckerCell) % 2 == 0 ? kCheckerLight : kCheckerDark;
}

// Counts only entries of visible pixels: pad bytes are skipped. Refresh relies on the result to
// tell which cells a palette change touches.
std::bitset<256> UsedEntries(const TGFX& g) {
  std::bitset<256> used;
  const std::size_t row_length = std::size_t{g.Width} + g.RowPad;
  for (std::size_t r = 0; r < g.Height; ++r) {
    const std::size_t row = r * row_length;
    if (row >= g.Pixels.size()) break;
    // A short array may end inside a row. The break above ensures row is below the size, so the
    // subtraction cannot wrap.
    const std::size_t end = row + std::min<std::size_t>(g.Width, g.Pixels.size() - row);
    for (std::size_t i = row; i < end; ++i) used.set(g.Pixels[i]);
  }
  return used;
}

// The cheap fields are compared first, so the byte arrays are read only when all of those agree.
bool SameContent(const TGFX& a, const TGFX& b) {
  return a.Width == b.Width && a.Height == b.Height && a.ID == b.ID && a.EncodedSize == b.EncodedSize &&
         a.RowPad == b.RowPad && a.Pixels == b.Pixels && a.Encoded == b.Encoded;
}

}  // namespace

CellScale ScaleOf(const TGFX& g, OverviewZoom zoom) {
  if (zoom == OverviewZoom::Fit) return ScaleInto(g, kOverviewFitSide, kOverviewFitSide);
  const int factor = FixedFactor(zoom);
  const int larger = std::max<int>({g.Width, g.Height, 1});
  // A fixed factor holds only while the larger side stays within the limit. Were the limit 1000, a
  // side of 300 at 4x would need 1200, and ScaleInto would settle for 1000 / 300 = 3.
  if (larger * factor <= kOverviewMaxSide) return {factor, 1};
  return ScaleInto(g, kOverviewMaxSide, factor);
}

// Row by row: each graphic pixel is written `up` times across, and a row
// that repeats the one above (the same graphic row, the same band of the
// checkerboard) is copied whole.
ui::Bitmap CellPicture(const TGFX& g, const std::array<std::uint32_t, 256>& palette, int hidden, CellScale scale) {
  const int up = std::max(scale.up, 1);
  const int down = std::max(scale.down, 1);
  // Rounded up so the last, incomplete group still gets a column: width 10 with down 3 gives 4
  // columns, showing pixels 0, 3, 6 and 9.
  const int columns = (g.Width + down - 1) / down;
  const int width = columns * up;
  const int height = (g.Height + down - 1) / down * up;
  ui::Bitmap picture(width, height, kZoomBackground);
  const std::size_t row_length = std::size_t{g.Width} + g.RowPad;
  for (int y = 0; y < height; ++y) {
    const std::span<ui::Colour> out = picture.Row(y);
    // The second test matters when a checkerboard band ends inside an enlarged graphic row: the
    // hidden pixels change shade there, so the row has to be built anew.
    if (y % up != 0 && y / kCheckerCell == (y - 1) / kCheckerCell) {
      const std::span<ui::Colour> above = picture.Row(y - 1);
      std::copy(above.begin(), above.end(), out.begin());
      continue;
    }
    // Scaling down samples and does not average: picture row y / up shows graphic row y / up *
    // down.
    const std::size_t row = static_cast<std::size_t>(y / up) * static_cast<std::size_t>(down) * row_length;
    for (int c = 0; c < columns; ++c) {
      const std::size_t at = row + static_cast<std::size_t>(c) * static_cast<std::size_t>(down);
      if (at >= g.Pixels.size()) break;  // a short pixel array: the background shows
      const std::uint8_t index = g.Pixels[at];
      ui::Colour* pixel = out.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(up);
      // A hidden value of -1 matches no index, so nothing is drawn as checkerboard.
      if (index == hidden) {
        for (int k = 0; k < up; ++k) pixel[k] = CheckerAt(c * up + k, y);
      } else {
        std::fill_n(pixel, up, palette[index]);
      }
    }
  }
  return picture;
}

std::vector<std::string> CellLines(const TGFX& g, std::size_t index) {
  return {std::to_string(index + 1) + "   #" + HexId(g.ID),
          std::to_string(g.Width) + " \u00D7 " + std::to_string(g.Height),
          Counted(g.EncodedSize, "byte", "bytes")};
}

// Blanks and case are ignored, and one leading # or 0x is dropped: " 0x1a " becomes 1A and is
// found in 001A2B. An empty filter is found in every ID.
bool IdMatches(std::uint32_t id, const std::string& filter) {
  std::string wanted;
  for (const char c : filter) {
    if (!std::isspace(static_cast<unsigned char>(c))) wanted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (wanted.starts_with("#")) {
    wanted.erase(0, 1);
  } else if (wanted.starts_with("0X")) {
    wanted.erase(0, 2);
  }
  return HexId(id).find(wanted) != std::string::npos;
}

TformOverview::TformOverview(EditorState& state) : state_(state), form_("formOverview", "كل الجرافيك") {
  form_.SetBounds({137, 157, 880, 560});
  form_.SetResizable(true);
  lblZoom = &form_.Add<ui::Label>("lblZoom");
  lblZoom->SetBounds({8, 10, 45, 13});
  lblZoom->SetCaption("التكبير :");
  cmbZoom = &form_.Add<ui::ComboBox>("cmbZoom");
  cmbZoom->SetBounds({60, 6, 64, 21});
  for (const char* item : kZoomItems) cmbZoom->AddItem(item);
  cmbZoom->SetItemIndex(1);
  lblSort = &form_.Add<ui::Label>("lblSort");
  lblSort->SetBounds({140, 10, 45, 13});
  lblSort->SetCaption("الترتيب :");
  cmbSort = &form_.Add<ui::ComboBox>("cmbSort");
  cmbSort->SetBounds({192, 6, 100, 21});
  for (const char* item : kSortItems) cmbSort->AddItem(item);
  cmbSort->SetItemIndex(0);
  lblFilter = &form_.Add<ui::Label>("lblFilter");
  lblFilter->SetBounds({308, 10, 60, 13});
  lblFilter->SetCaption("بحث ID :");
  edtFilter = &form_.Add<ui::Edit>("edtFilter");
  edtFilter->SetBounds({372, 6, 110, 21});
  edtFilter->SetHint("ID in hex");
  edtFilter->SetShowHint(true);
  lblCount = &form_.Add<ui::Label>("lblCount");
  lblCount->AutoSize = false;
  grdGraphics = &form_.Add<ui::CellGrid>("grdGraphics");

  // The handlers are attached once all controls exist and the lists have their first choice, so
  // filling the lists above cannot start a draw.
  form_.OnResize = [this] { FormResize(); };
  form_.OnKeyDown = [this](const std::string& keys) { return FormKeyDown(keys); };
  // A new zoom changes every picture, whereas sorting and filtering, below, only rearrange the
  // cells already drawn.
  cmbZoom->OnChange = [this] { DrawAll(); };
  cmbSort->OnChange = [this] { ShowOrder(); };
  edtFilter->OnChange = [this] { ShowOrder(); };
  grdGraphics->OnCellClick = [this](int cell) { Choose(cell); };
  grdGraphics->OnCellDropFile = [this](int cell, const std::string& path) {
    if (OnPictureDropped) OnPictureDropped(static_cast<std::size_t>(cell), path);
  };
  // The count label and the grid get their first bounds here, as none were set above.
  FormResize();
}

// An item index of -1 is taken as the first item.
OverviewZoom TformOverview::Zoom() const { return static_cast<OverviewZoom>(std::clamp(cmbZoom->ItemIndex(), 0, 3)); }

OverviewSort TformOverview::Sort() const {
  return static_cast<OverviewSort>(std::clamp(cmbSort->ItemIndex(), 0, 2));
}

void TformOverview::FormResize() {
  const ui::Rect b = form_.Bounds();
  // The label starts at 496 and leaves 8 at the right: a width of 880 gives it 376. A narrow
  // window gives 0, not a negative width.
  lblCount->SetBounds({496, 10, std::max(0, b.width - 504), 13});
  grdGraphics->SetBounds({0, kHeaderHeight, b.width, std::max(0, b.height - kHeaderHeight)});
  grdGraphics->FitWidth();
}

// Clearing drawn_once_ makes the next Refresh draw everything, so cells left from an earlier
// showing are not reused.
void TformOverview::Opened() {
  opened_ = true;
  drawn_once_ = false;
}

// The smaller of the two counts, so an index below it is valid in Graphics even when GraphicCount
// claims more.
std::size_t TformOverview::Count() const {
  return std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size());
}

// Needed for edits that keep size, ID and coded size, since Refresh compares no pixels. Before the
// first draw pending_ is empty and the call does nothing, which is enough because that draw covers
// every cell.
void TformOverview::GraphicChanged(std::size_t i) {
  if (i < pending_.size()) pending_[i] = true;
}

unsigned TformOverview::MarksOf(std::size_t i) const {
  unsigned marks = 0;
  // Without a picked-up copy no cell is marked as changed; with one, a graphic beyond its end
  // counts as changed.
  const TTGFX* then = facts_.picked_up;
  if (then != nullptr && (i >= then->size() || !SameContent((*then)[i], state_.Graphics[i]))) marks |= ui::kCellChanged;
  if (facts_.marked >= 0 && facts_.marked < 256 && drawn_[i].used.test(static_cast<std::size_t>(facts_.marked)))
    marks |= ui::kCellUsesEntry;
  return marks;
}

ui::GridCell TformOverview::DrawCell(std::size_t i) {
  const TGFX& g = state_.Graphics[i];
  // Recorded before the return, because MarksOf reads drawn_[i].used.
  drawn_[i] = {g.Width, g.Height, g.ID, g.EncodedSize, UsedEntries(g)};
  ++cells_drawn_;
  return {CellPicture(g, state_.DisplayPalette, facts_.hidden, ScaleOf(g, Zoom())), CellLines(g, i), MarksOf(i)};
}

void TformOverview::DrawAll() {
  if (!opened_) return;
  const std::size_t count = Count();
  // Both lists get their size before the loop, since DrawCell writes into drawn_ by index.
  drawn_.assign(count, Drawn{});
  pending_.assign(count, false);
  std::vector<ui::GridCell> cells;
  cells.reserve(count);
  for (std::size_t i = 0; i < count; ++i) cells.push_back(DrawCell(i));
  grdGraphics->SetCells(std::move(cells));
  // Together with drawn_, the revision and palette kept here are what the next Refresh compares
  // against.
  load_revision_ = state_.LoadRevision;
  palette_ = state_.DisplayPalette;
  drawn_once_ = true;
  // Comes after SetCells, because ShowOrder limits itself to the cells the grid holds.
  ShowOrder();
  grdGraphics->SetCurrent(facts_.shown);
}

void TformOverview::Refresh(const OverviewFacts& facts) {
  if (!opened_) return;
  const OverviewFacts before = facts_;
  // Stored before any drawing, since DrawCell and MarksOf read facts_; `before` keeps the old
  // values for the comparisons below.
  facts_ = facts;
  const std::size_t count = Count();
  if (!drawn_once_ || load_revision_ != state_.LoadRevision || drawn_.size() != count) {
    DrawAll();
    return;
  }
  // The entries that look different now: a new colour, or the checkerboard
  // put on or taken off.
  std::bitset<256> entries;
  for (std::size_t e = 0; e < 256; ++e) entries[e] = palette_[e] != state_.DisplayPalette[e];
  palette_ = state_.DisplayPalette;
  if (before.hidden != facts.hidden) {
    // Moving the hidden entry from 3 to 7 alters cells using either: 3 gets its colour back and 7
    // turns into checkerboard. A -1 on either side is passed over.
    for (const int e : {before.hidden, facts.hidden})
      if (e >= 0 && e < 256) entries.set(static_cast<std::size_t>(e));
  }
  // The take number reveals a new picked-up copy even if it happens to lie at the old one's
  // address.
  const bool marks_move = before.picked_up_take != facts.picked_up_take || before.picked_up != facts.picked_up ||
                          before.marked != facts.marked;
  bool redrawn = false;
  for (std::size_t i = 0; i < count; ++i) {
    const TGFX& g = state_.Graphics[i];
    const Drawn& d = drawn_[i];
    // d.used dates from the last draw, which suffices for colour changes; changed pixels are
    // announced through pending_.
    if (pending_[i] || d.width != g.Width || d.height != g.Height || d.id != g.ID || d.encoded_size != g.EncodedSize ||
        (d.used & entries).any()) {
      grdGraphics->SetCell(i, DrawCell(i));
      pending_[i] = false;
      redrawn = true;
    } else if (marks_move && grdGraphics->Cell(i).marks != MarksOf(i)) {
      // Only the marks differ, so the picture already in the grid is kept and just its marks are
      // replaced.
      ui::GridCell cell = grdGraphics->Cell(i);
      cell.marks = MarksOf(i);
      grdGraphics->SetCell(i, std::move(cell));
    }
  }
  // A redrawn graphic may have a new size or coded size, and with it another place in the sort.
  if (redrawn && Sort() != OverviewSort::TableOrder) ShowOrder();
  grdGraphics->SetCurrent(facts.shown);
}

// The shown cells: those whose ID holds the filter, sorted; a sort by size
// or coded bytes puts the largest first, and ties keep the table order.
void TformOverview::ShowOrder() {
  // A filter typed before the first draw finds a grid with fewer cells than graphics, and the
  // order must not name cells the grid lacks.
  const std::size_t count = std::min(Count(), grdGraphics->CellCount());
  std::vector<int> order;
  order.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    if (IdMatches(state_.Graphics[i].ID, edtFilter->Text())) order.push_back(static_cast<int>(i));
  const auto key = [this](int i) -> std::uint64_t {
    const TGFX& g = state_.Graphics[static_cast<std::size_t>(i)];
    // Multiplied in 64 bits, as 65535 x 65535 does not fit an int.
    return Sort() == OverviewSort::Size ? std::uint64_t{g.Width} * g.Height : g.EncodedSize;
  };
  if (Sort() != OverviewSort::TableOrder)
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) > key(b); });
  grdGraphics->SetOrder(std::move(order));
  // Last, because the count is read back from the order just set.
  ShowCount();
}

void TformOverview::ShowCount() {
  const std::size_t shown = grdGraphics->Order().size();
  const std::size_t count = Count();
  lblCount->SetCaption(shown == count ? Counted(count, "graphic", "graphics")
                                      : WithThousands(shown) + " of " + Counted(count, "graphic", "graphics"));
}

// Lets through only indices of existing graphics, so callers may pass -1 for no cell. It does not
// move the grid's current cell; Refresh sets that from the graphic the main window shows.
void TformOverview::Choose(int cell) {
  if (cell >= 0 && static_cast<std::size_t>(cell) < Count() && OnGraphicChosen)
    OnGraphicChosen(static_cast<std::size_t>(cell));
}

// Returns true for the keys handled here, even when there is nowhere to go. Other keys go to
// OnOtherKey, and without that handler the result is false.
bool TformOverview::FormKeyDown(const std::string& keys) {
  const int current = grdGraphics->Current();
  const std::vector<int>& order = grdGraphics->Order();
  if (keys == "Left") {
    Choose(grdGraphics->Neighbour(current, -1, 0));
  } else if (keys == "Right") {
    Choose(grdGraphics->Neighbour(current, 1, 0));
  } else if (keys == "Up") {
    Choose(grdGraphics->Neighbour(current, 0, -1));
  } else if (keys == "Down") {
    Choose(grdGraphics->Neighbour(current, 0, 1));
  } else if (keys == "Home") {
    // First in the shown order, so under a filter or sort this need not be the table's first
    // graphic.
    if (!order.empty()) Choose(order.front());
  } else if (keys == "End") {
    if (!order.empty()) Choose(order.back());
  } else if (keys == "Return" || keys == "Enter") {
    // With no current cell, Enter takes the first one shown, and an empty list gives -1, which
    // Choose drops.
    Choose(current >= 0 ? current : (order.empty() ? -1 : order.front()));
  } else {
    return OnOtherKey && OnOtherKey(keys);
  }
  return true;
}

// ---- the main window's side ----

void TformVelmorantEditor::mnuGFXOverviewClick() {
  // Must precede the refresh, which draws nothing until the window counts as opened.
  overview_.Opened();
  RefreshOverview();
  app_.GetBackend().Show(overview_.Form());
}

void TformVelmorantEditor::RefreshOverview() {
  if (!overview_.IsOpen()) return;
  const std::intptr_t t = shpTranColor->Tag();
  // An entry is hidden only while the box is checked and the tag is a palette index from 0 to 255;
  // otherwise -1 is passed on.
  const bool hides = chkUseTranColor->Checked() && t >= 0 && t < 256;
  overview_.Refresh({ShownGraphic(), hides ? static_cast<int>(t) : -1, usage_.SelectedEntry(),
                     picked_up_graphics_ ? picked_up_graphics_.get() : nullptr, picked_up_takes_});
}

void TformVelmorantEditor::NoteGraphicChanged(std::size_t graphic) { overview_.GraphicChanged(graphic); }

void TformVelmorantEditor::TakePickedUpGraphics() {
  if (unattended_) return;
  // A full copy of the counted graphics, not a reference, so later edits to the state show up as
  // differences in MarksOf.
  picked_up_graphics_ = std::make_shared<const TTGFX>(
      state_.Graphics.begin(),
      state_.Graphics.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size())));
  ++picked_up_takes_;
}

}  // namespace velmorant
