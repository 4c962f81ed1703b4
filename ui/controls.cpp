/*
 * Holds the behaviour of the windowing layer's controls and menu items, independent of the
 * toolkit. Many setters compare first and tell the attached peer only when the value changed; the
 * value is stored before the notice, so a peer that reads back sees the new one. Methods whose
 * names begin with User report what a person did and can lead on to the owner's handlers. The
 * scrolling controls clamp their origin again when the content or the view changes size, and the
 * grid recomputes its boxes, places and rows together before it notifies.
 */
#include "ui/controls.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace ui {

namespace {

// Sets a property and tells the peer, only when the value really changes, so
// a peer never repaints for nothing and never loops back on itself.
template <class T>
bool Change(T& field, T value) {
  // The notice itself is left to the caller: true means the field took a new value and the peer
  // has to hear of it.
  if (field == value) return false;
  field = std::move(value);
  return true;
}

// Starts at the control itself, so a form yields itself. A control whose parents lead to no form
// gives nullptr, which callers must check.
Form* FormOf(Control* control) {
  while (control != nullptr && control->Kind() != ControlKind::Form) control = control->Parent();
  return static_cast<Form*>(control);
}

}  // namespace

// ---- Control ----

Control::Control(ControlKind kind, Control* parent, std::string name)
    : kind_(kind), parent_(parent), name_(std::move(name)) {}

// Runs after the derived class's part is gone but before the children are destroyed. So a parent's
// peer hears of the end before its children's peers do, and must not read subclass properties
// here.
Control::~Control() {
  if (peer_ != nullptr) peer_->Destroyed();
}

// Depth first, this control before its children; when a name occurs twice, the first one met wins.
Control* Control::Find(const std::string& name) {
  if (name_ == name) return this;
  for (auto& child : children_) {
    if (Control* found = child->Find(name)) return found;
  }
  return nullptr;
}

void Control::Notify(Property what) {
  if (peer_ != nullptr) peer_->Changed(what);
}

// The part is readable through ChangedPart only while the peer's Changed call runs. It is cleared
// afterwards so that the next plain Canvas notice means the whole canvas again. An empty part
// sends nothing.
void Control::NotifyCanvasPart(Rect part) {
  if (part.width <= 0 || part.height <= 0) return;
  changed_part_ = part;
  Notify(Property::Canvas);
  changed_part_.reset();
}

void Control::SetCaption(std::string caption) {
  if (Change(caption_, std::move(caption))) Notify(Property::Caption);
}

void Control::SetBounds(Rect bounds) {
  if (Change(bounds_, bounds)) Notify(Property::Bounds);
}

void Control::SetVisible(bool visible) {
  if (Change(visible_, visible)) Notify(Property::Visible);
}

void Control::SetEnabled(bool enabled) {
  if (Change(enabled_, enabled)) Notify(Property::Enabled);
}

void Control::SetHint(std::string hint) {
  if (Change(hint_, std::move(hint))) Notify(Property::Hint);
}

void Control::SetTabStop(bool on) {
  if (Change(tab_stop_, on)) Notify(Property::TabStop);
}

// The form records the control before the peer moves the real focus, so Focused() already answers
// true if the peer asks during Focus(). Neither visibility nor the enabled state is checked here.
void Control::SetFocus() {
  if (Form* form = FormOf(this)) form->SetFocusedControl(this);
  if (peer_ != nullptr) peer_->Focus();
}

bool Control::Focused() const {
  const Form* form = FormOf(const_cast<Control*>(this));
  return form != nullptr && form->FocusedControl() == this;
}

// Walks up to the root, testing this control too. A tab sheet needs more than its visible flag:
// its page control must have it as the active page. With no active page, nothing on any of its
// sheets is showing.
bool Control::Showing() const {
  for (const Control* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_) return false;
    const Control* up = c->parent_;
    if (c->kind_ == ControlKind::TabSheet && up != nullptr && up->kind_ == ControlKind::PageControl &&
        static_cast<const PageControl*>(up)->ActivePage() != c) {
      return false;
    }
  }
  return true;
}

// ---- MenuItem ----

MenuItem::MenuItem(MenuItem* parent, std::string name, std::string caption)
    : parent_(parent), name_(std::move(name)), caption_(std::move(caption)) {}

// The item's own peer is told first; the sub-items are destroyed after this body has run.
MenuItem::~MenuItem() {
  if (peer_ != nullptr) peer_->Destroyed();
}

// Each item lives in its own allocation, so the returned reference stays valid when later
// additions make the vector grow.
MenuItem& MenuItem::Add(std::string name, std::string caption) {
  items_.push_back(std::make_unique<MenuItem>(this, std::move(name), std::move(caption)));
  return *items_.back();
}

MenuItem* MenuItem::Find(const std::string& name) {
  if (name_ == name) return this;
  for (auto& item : items_) {
    if (MenuItem* found = item->Find(name)) return found;
  }
  return nullptr;
}

void MenuItem::SetCaption(std::string caption) {
  if (Change(caption_, std::move(caption)) && peer_ != nullptr) peer_->Changed(Property::Caption);
}

void MenuItem::SetVisible(bool visible) {
  if (Change(visible_, visible) && peer_ != nullptr) peer_->Changed(Property::Visible);
}

void MenuItem::SetEnabled(bool enabled) {
  if (Change(enabled_, enabled) && peer_ != nullptr) peer_->Changed(Property::Enabled);
}

void MenuItem::SetChecked(bool checked) {
  if (Change(checked_, checked) && peer_ != nullptr) peer_->Changed(Property::Checked);
}

void MenuItem::SetShortCut(std::string keys) {
  if (Change(short_cut_, std::move(keys)) && peer_ != nullptr) peer_->Changed(Property::ShortCut);
}

// Visibility counts as well as the enabled state: one hidden or disabled menu above makes the item
// unreachable.
bool MenuItem::Reachable() const {
  for (const MenuItem* item = this; item != nullptr; item = item->parent_) {
    if (!item->enabled_ || !item->visible_) return false;
  }
  return true;
}

// Sends its notice without comparing, even when the same keys are given again.
void MenuItem::SetOtherShortCuts(std::vector<std::string> keys) {
  other_short_cuts_ = std::move(keys);
  if (peer_ != nullptr) peer_->Changed(Property::ShortCut);
}

// A disabled or hidden item cuts off its whole submenu. Menus above the starting item are not
// looked at, so start at the root to have the full path checked.
MenuItem* MenuItem::FindShortCut(const std::string& keys) {
  if (!enabled_ || !visible_) return nullptr;
  // An item without a shortcut holds an empty text, so empty keys must be ruled out or they would
  // match the first such item.
  if (!keys.empty() && (keys == short_cut_ || std::ranges::find(other_short_cuts_, keys) != other_short_cuts_.end()))
    return this;
  for (auto& item : items_)
    if (MenuItem* found = item->FindShortCut(keys)) return found;
  return nullptr;
}

// The check mark flips before OnClick, so the handler reads the new state through Checked().
// SetChecked on its own never runs OnClick here, unlike a CheckBox.
void MenuItem::UserChoose() {
  if (IsSeparator() || !Reachable()) return;
  if (auto_check_) SetChecked(!checked_);
  if (OnClick) OnClick();
}

// ---- Form and page control ----

Form::Form(std::string name, std::string caption)
    : Control(ControlKind::Form, nullptr, std::move(name)), menu_(nullptr, "", "") {
  SetCaption(std::move(caption));
}

// Position stays, and only the size is replaced. StoreBounds is used instead of SetBounds because
// the window already has this size, and a notice would send it back to the peer.
void Form::UserResize(int width, int height) {
  const Rect b = Bounds();
  StoreBounds({b.left, b.top, width, height});
  if (OnResize) OnResize();
}

// The Bounds notice goes out each time and serves as the sign to read the minimum again; there is
// no property of its own for it.
void Form::SetMinimumSize(int width, int height) {
  min_width_ = width;
  min_height_ = height;
  Notify(Property::Bounds);
}

// False, meaning the key was not used, also when the form is disabled or has no handler.
bool Form::UserKeyDown(const std::string& keys) { return Enabled() && OnKeyDown && OnKeyDown(keys); }

// Null is accepted and leaves no page active. A sheet of another page control is refused before
// anything changes.
void PageControl::SetActivePage(TabSheet* page) {
  if (page != nullptr && page->Parent() != this) {
    throw std::invalid_argument("tab sheet \"" + page->Name() + "\" is not a page of \"" + Name() + "\"");
  }
  if (Change(active_, page)) Notify(Property::ActivePage);
}

// ---- Button and check box ----

void Button::UserClick() {
  if (!Enabled()) return;
  // OnClick comes first and ModalResult is read after it, so the handler can still change the
  // result, or set it to 0 to keep the form open. The button is used after the handler returns, so
  // the handler must not destroy it.
  if (OnClick) OnClick();
  if (ModalResult != 0) {
    if (Form* form = FormOf(this)) form->SetModalResult(ModalResult);
  }
}

void Button::SetDown(bool down) {
  if (Change(down_, down)) Notify(Property::Checked);
}

// Because an unchanged state returns early, a handler that sets the same state again does not call
// itself without end.
void CheckBox::SetChecked(bool checked) {
  if (!Change(checked_, checked)) return;
  Notify(Property::Checked);
  if (OnClick) OnClick();
}

void CheckBox::UserClick() {
  if (Enabled()) SetChecked(!checked_);
}

// ---- ListBox ----

void ListBox::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Notify(Property::Items);
}

// The index is reset before the first notice, so a peer that reads it on Items does not find a
// position in a list that is now empty.
void ListBox::ClearItems() {
  items_.clear();
  item_index_ = -1;
  Notify(Property::Items);
  Notify(Property::ItemIndex);
}

void ListBox::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  if (Change(item_index_, index)) Notify(Property::ItemIndex);
}

// Selecting the item that is already selected still runs OnClick, though the peer gets no notice.
void ListBox::UserSelect(int index) {
  if (!Enabled() || index < 0 || index >= static_cast<int>(items_.size())) return;
  SetItemIndex(index);
  if (OnClick) OnClick();
}

// ---- ComboBox ----

void ComboBox::SetSwatches(std::vector<Colour> swatches) {
  if (Change(swatches_, std::move(swatches))) Notify(Property::Items);
}

void ComboBox::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Notify(Property::Items);
}

void ComboBox::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  if (Change(item_index_, index)) Notify(Property::ItemIndex);
}

// In contrast to a list box, picking the current item again does nothing, so OnChange stands for a
// real change of choice.
void ComboBox::UserSelect(int index) {
  if (!Enabled() || index < 0 || index >= static_cast<int>(items_.size()) || index == item_index_) return;
  SetItemIndex(index);
  if (OnChange) OnChange();
}

// ---- Shape ----

void Shape::SetType(ShapeType type) {
  if (Change(type_, type)) Notify(Property::Brush);
}

void Shape::SetBrushColour(Colour c) {
  if (Change(brush_, c)) Notify(Property::Brush);
}

void Shape::SetPen(Colour colour, PenStyle style, int width) {
  // The single | is deliberate in effect: it evaluates all three calls. With || the first change
  // would stop the rest, and the style or width would not be stored.
  const bool changed = Change(pen_colour_, colour) | Change(pen_style_, style) | Change(pen_width_, width);
  if (changed) Notify(Property::Pen);
}

void Shape::SetPenStyle(PenStyle style) {
  if (Change(pen_style_, style)) Notify(Property::Pen);
}

void Shape::SetSelected(bool on) {
  if (Change(selected_, on)) Notify(Property::Pen);
}

void Shape::UserMouseDown(ShiftState shift, int x, int y) {
  if (Enabled() && OnMouseDown) OnMouseDown(*this, shift, x, y);
}

// ---- Image ----

Bitmap& Image::Canvas() {
  // The new bitmap takes the control's size at this moment; a later change of bounds does not
  // resize it.
  if (picture_->kind == PictureKind::None) {
    picture_ = std::make_shared<Picture>(Picture{PictureKind::Bitmap, Bitmap(Bounds().width, Bounds().height, kBlack)});
    Notify(Property::Picture);
  }
  if (picture_->kind != PictureKind::Bitmap) throw std::runtime_error(kNotABitmapMessage);
  // Whoever holds the picture through SharedPicture keeps the old pixels. Ask for the canvas again
  // before each round of drawing: a reference kept from before the picture was shared would draw
  // into the shared one.
  if (picture_.use_count() > 1) picture_ = std::make_shared<Picture>(*picture_);
  return picture_->bitmap;
}

void Image::LoadFromFile(const std::string& path) {
  // Loading goes into a local first. If it throws, neither the picture nor the bounds have been
  // touched.
  Picture loaded = LoadPictureFile(path);
  SetPicture(std::move(loaded));
  // A metafile has no size we can read: the control keeps its own.
  if (AutoSize && picture_->kind != PictureKind::Metafile) {
    SetBounds({Bounds().left, Bounds().top, picture_->bitmap.Width(), picture_->bitmap.Height()});
  }
}

void Image::SetPicture(Picture picture) {
  picture_ = std::make_shared<Picture>(std::move(picture));
  Notify(Property::Picture);
}

// Only Canvas changes a picture, and it copies one that is shared first.
void Image::SetPicture(std::shared_ptr<const Picture> picture) {
  // A null pointer becomes an empty picture, since picture_ is dereferenced without a check
  // elsewhere.
  picture_ = picture ? std::const_pointer_cast<Picture>(std::move(picture)) : std::make_shared<Picture>();
  Notify(Property::Picture);
}

void Image::UserMouseDown(ShiftState shift, int x, int y) {
  if (Enabled() && OnMouseDown) OnMouseDown(shift, x, y);
}

void Image::UserMouseMove(ShiftState shift, int x, int y) {
  if (Enabled() && OnMouseMove) OnMouseMove(shift, x, y);
}

// Runs even when the control is disabled, so a handler can take back whatever it showed for the
// pointer.
void Image::UserMouseLeave() {
  if (OnMouseLeave) OnMouseLeave();
}

// ---- ScrollCanvas ----

bool ScrollCanvas::ClampOrigin() {
  // The furthest origin is content less view: 1000 wide seen through 300 gives 0 to 700. A picture
  // smaller than its view would give a negative limit, so the inner max holds it at 0, which
  // std::clamp needs to have its bounds in order.
  const int x = std::clamp(origin_x_, 0, std::max(0, content_width_ - ViewWidth()));
  const int y = std::clamp(origin_y_, 0, std::max(0, content_height_ - ViewHeight()));
  return Change(origin_x_, x) | Change(origin_y_, y);
}

void ScrollCanvas::SetContentSize(int width, int height) {
  bool changed = Change(content_width_, std::max(0, width)) | Change(content_height_, std::max(0, height));
  // A smaller content can leave the origin past the new limit, so it is clamped before the one
  // notice that covers both size and position.
  changed |= ClampOrigin();
  if (changed) Notify(Property::Content);
}

void ScrollCanvas::ScrollTo(int x, int y) {
  bool changed = Change(origin_x_, x) | Change(origin_y_, y);
  changed |= ClampOrigin();
  if (changed) Notify(Property::Content);
}

Bitmap& ScrollCanvas::Canvas() {
  const int width = std::max(0, ViewWidth());
  const int height = std::max(0, ViewHeight());
  // A change of view size replaces the bitmap, and what was drawn on it is lost; the owner has to
  // draw the part again.
  if (canvas_.Width() != width || canvas_.Height() != height) canvas_ = Bitmap(width, height);
  return canvas_;
}

void ScrollCanvas::ViewChanged() {
  // The owner draws first and the peer paints afterwards; the other way round the peer would show
  // the old part.
  if (OnViewChange) OnViewChange();
  Invalidate();
}

// Compares the origin before and after because the request may be clamped back: at a limit of 700,
// asking for 900 while already there moves nothing, and the owner need not redraw. ScrollTo called
// from code does not run OnViewChange.
void ScrollCanvas::UserScroll(int x, int y) {
  const int old_x = origin_x_;
  const int old_y = origin_y_;
  ScrollTo(x, y);
  if (origin_x_ != old_x || origin_y_ != old_y) ViewChanged();
}

void ScrollCanvas::UserViewResize(int width, int height) {
  const bool changed = Change(view_width_, std::max(0, width)) | Change(view_height_, std::max(0, height));
  if (!changed) return;
  // A larger view can push the origin back, for example from 700 to 600 when a 1000 wide content
  // goes from 300 to 400 visible. The peer hears of that before the owner draws from the new
  // origin.
  if (ClampOrigin()) Notify(Property::Content);
  ViewChanged();
}

void ScrollCanvas::UserMouseDown(ShiftState shift, int x, int y) {
  // Turns a view position into a picture position: with the origin at 200, a press at 15 arrives
  // as 215. The result is not clamped, so handlers must expect points outside the picture.
  if (Enabled() && OnMouseDown) OnMouseDown(shift, x + origin_x_, y + origin_y_);
}

void ScrollCanvas::UserMouseMove(ShiftState shift, int x, int y) {
  if (Enabled() && OnMouseMove) OnMouseMove(shift, x + origin_x_, y + origin_y_);
}

void ScrollCanvas::UserMouseUp(ShiftState shift, int x, int y) {
  if (Enabled() && OnMouseUp) OnMouseUp(shift, x + origin_x_, y + origin_y_);
}

void ScrollCanvas::UserMouseLeave() {
  if (OnMouseLeave) OnMouseLeave();
}

// ---- StatusBar ----

void StatusBar::SetText(std::string text, bool alert) {
  const bool changed = Change(text_, std::move(text));
  // Change has to stand on the left of ||. The other way round, a new text would skip it and the
  // alert state would not be stored. Text and alert share one notice.
  if (Change(text_alert_, alert) || changed) Notify(Property::Status);
}

void StatusBar::SetMark(std::string mark, std::string hint) {
  const bool changed = Change(mark_, std::move(mark));
  if (Change(mark_hint_, std::move(hint)) || changed) Notify(Property::Status);
}

void StatusBar::SetRight(std::string text, bool alert) {
  const bool changed = Change(right_text_, std::move(text));
  if (Change(right_alert_, alert) || changed) Notify(Property::Status);
}

// ---- ListView ----

void ListView::SetColumns(std::vector<ListColumn> columns) {
  if (!Change(columns_, std::move(columns))) return;
  // When the sort column no longer exists the first one takes over and the direction is kept. The
  // rows are sorted again below because the key may now be another.
  if (sort_column_ >= static_cast<int>(columns_.size())) sort_column_ = 0;
  Sort();
  Notify(Property::Items);
}

void ListView::SetRows(std::vector<ListRow> rows) {
  // Identical rows leave the order and the selection as they are.
  if (!Change(rows_, std::move(rows))) return;
  Sort();
  Notify(Property::Items);
  // The current row is held as a number, so it stays at that number even if other contents now
  // stand there. It is cleared only after the peer has been told of the shorter list.
  if (selected_ >= static_cast<int>(rows_.size())) SetSelected(-1);
}

void ListView::SortBy(int column, bool descending) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  const bool changed = Change(sort_column_, column) | Change(descending_, descending);
  if (!changed) return;
  Sort();
  Notify(Property::Items);
}

void ListView::Sort() {
  // Starts from the given order each time instead of from the last sort, so ties fall back to the
  // order of the rows.
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), 0);
  const auto key = [this](int row) {
    const std::vector<std::int64_t>& keys = rows_[static_cast<std::size_t>(row)].keys;
    // A row with too few keys sorts as if its key were 0.
    return static_cast<std::size_t>(sort_column_) < keys.size() ? keys[static_cast<std::size_t>(sort_column_)] : 0;
  };
  // Descending compares with > and does not reverse the ascending result, which would turn ties
  // round. Keys 5, 9, 5 give the order 0, 2, 1 ascending and 1, 0, 2 descending.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int a, int b) { return descending_ ? key(a) > key(b) : key(a) < key(b); });
}

// Also moves the anchor, so a later Shift click counts its range from this row; selecting none
// clears the anchor.
void ListView::SetSelected(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) row = -1;
  std::vector<int> rows;
  if (row >= 0) rows.push_back(row);
  const bool changed = Change(selected_, row) | Change(selected_rows_, std::move(rows));
  anchor_ = row;
  if (changed) Notify(Property::ItemIndex);
}

// Cleans the list before storing it: with five rows, {4, 1, 1, 9} becomes {1, 4}, and a current of
// 2, not being among them, becomes 4. The anchor is left alone, so that a Shift click can be
// repeated from the same starting row.
void ListView::SetSelectedRows(std::vector<int> rows, int current) {
  const int count = static_cast<int>(rows_.size());
  std::erase_if(rows, [count](int row) { return row < 0 || row >= count; });
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (!MultiSelect && rows.size() > 1) rows = {std::find(rows.begin(), rows.end(), current) != rows.end() ? current : rows.back()};
  const bool has_current = std::find(rows.begin(), rows.end(), current) != rows.end();
  const int now = has_current ? current : rows.empty() ? -1 : rows.back();
  // The new current row was worked out above because this line moves the vector away.
  const bool changed = Change(selected_, now) | Change(selected_rows_, std::move(rows));
  if (changed) Notify(Property::ItemIndex);
}

void ListView::UserClick(int row, ShiftState shift) {
  if (!MultiSelect) {
    UserSelect(row);
    return;
  }
  if (!Enabled() || row < 0 || row >= static_cast<int>(rows_.size())) return;
  std::vector<int> rows = selected_rows_;
  // The range runs through the rows as shown, not by their numbers: in the order 3, 0, 2, 1 with
  // the anchor at 0, a Shift click on 1 takes 0, 2 and 1. Ctrl held as well adds the range to the
  // selection. Without an anchor the click is treated as a Ctrl or plain one.
  if (shift & kShift && anchor_ >= 0) {
    const auto from = std::find(order_.begin(), order_.end(), anchor_);
    const auto to = std::find(order_.begin(), order_.end(), row);
    const auto [low, high] = std::minmax(from, to);
    if (!(shift & kCtrl)) rows.clear();
    rows.insert(rows.end(), low, high + 1);
  } else if (shift & kCtrl) {
    const auto at = std::find(rows.begin(), rows.end(), row);
    if (at != rows.end()) {
      rows.erase(at);
    } else {
      rows.push_back(row);
    }
    anchor_ = row;
  } else {
    rows = {row};
    anchor_ = row;
  }
  // If Ctrl has just taken the clicked row away, it cannot be current, and the last row still
  // selected becomes so.
  SetSelectedRows(std::move(rows), row);
  if (OnSelect) OnSelect();
}

void ListView::UserSelectRows(std::vector<int> rows, int current) {
  if (!Enabled()) return;
  // A plain click or Ctrl click in the toolkit's list moves the anchor there.
  if (std::find(rows.begin(), rows.end(), current) != rows.end() && (rows.size() == 1 || anchor_ < 0)) anchor_ = current;
  SetSelectedRows(std::move(rows), current);
  if (OnSelect) OnSelect();
}

void ListView::UserSortBy(int column) {
  if (!Enabled() || column < 0 || column >= static_cast<int>(columns_.size())) return;
  // Another column starts ascending; the column already sorted by changes direction.
  SortBy(column, column == sort_column_ ? !descending_ : false);
}

void ListView::UserSelect(int row) {
  if (!Enabled() || row < 0 || row >= static_cast<int>(rows_.size())) return;
  SetSelected(row);
  if (OnSelect) OnSelect();
}

void ListView::UserActivate(int row) {
  if (!Enabled() || row < 0 || row >= static_cast<int>(rows_.size())) return;
  // The current row is not selected again, so OnSelect does not run a second time and other
  // selected rows stay selected.
  if (row != selected_) UserSelect(row);
  if (OnActivate) OnActivate();
}

}  // namespace ui

namespace ui {

// ---- Edit ----

void Edit::SetText(std::string text) {
  if (Change(text_, std::move(text))) Notify(Property::Content);
}

void Edit::UserType(std::string text) {
  if (!Enabled()) return;
  // No notice goes to the peer, as the text came from what the user typed there.
  if (Change(text_, std::move(text)) && OnChange) OnChange();
}

// ---- CellGrid ----

void CellGrid::SetCells(std::vector<GridCell> cells) {
  // Nothing is compared here, and an earlier SetOrder is undone: all cells show in their own order
  // until the owner sets another.
  cells_ = std::move(cells);
  order_.resize(cells_.size());
  std::iota(order_.begin(), order_.end(), 0);
  if (current_ >= static_cast<int>(cells_.size())) current_ = -1;
  Relayout();
}

void CellGrid::SetCell(std::size_t i, GridCell cell) {
  if (i >= cells_.size()) return;
  GridCell& old = cells_[i];
  // Only the picture's size and the number of lines enter into the layout, so a new text or mark
  // in a cell of the same shape needs no more than its own repaint.
  const bool resized = old.picture.Width() != cell.picture.Width() || old.picture.Height() != cell.picture.Height() ||
                       old.lines.size() != cell.lines.size();
  old = std::move(cell);
  if (resized) {
    Relayout();
  } else {
    PaintCell(static_cast<int>(i));
  }
}

// The first mention of a cell keeps its place: with three cells, {2, 2, 9, 0} becomes {2, 0}. The
// cleaned list is what is compared, so an order that differs only in entries left out causes no
// new layout.
void CellGrid::SetOrder(std::vector<int> order) {
  std::vector<bool> taken(cells_.size());
  std::vector<int> kept;
  kept.reserve(order.size());
  for (const int cell : order) {
    if (cell < 0 || static_cast<std::size_t>(cell) >= cells_.size() || taken[static_cast<std::size_t>(cell)]) continue;
    taken[static_cast<std::size_t>(cell)] = true;
    kept.push_back(cell);
  }
  if (kept == order_) return;
  order_ = std::move(kept);
  Relayout();
}

void CellGrid::SetCurrent(int cell) {
  if (cell < -1 || cell >= static_cast<int>(cells_.size())) cell = -1;
  if (cell == current_) return;
  const int old = current_;
  current_ = cell;
  // Both the cell that loses the mark and the one that gains it are painted, at the scroll
  // position still in force.
  PaintCell(old);
  PaintCell(cell);
  const Rect box = CellBox(cell);
  // A cell that is not shown has an empty box, and there is nowhere to scroll to.
  if (box.height <= 0) return;
  // Scrolls no further than needed. In a view 250 high at scroll 0, a box at 200 with height 100
  // ends at 304 with its padding, so the grid scrolls to 54.
  if (box.top - kCellPad < scroll_y_) {
    ScrollTo(box.top - kCellPad);
  } else if (box.top + box.height + kCellPad > scroll_y_ + ViewHeight()) {
    ScrollTo(box.top + box.height + kCellPad - ViewHeight());
  }
}

Rect CellGrid::CellBox(int cell) const {
  if (cell < 0 || static_cast<std::size_t>(cell) >= boxes_.size()) return {};
  return boxes_[static_cast<std::size_t>(cell)];
}

// Centred across the top of its cell.
Rect CellGrid::PictureBox(int cell) const {
  const Rect box = CellBox(cell);
  if (box.width <= 0) return {};
  const Bitmap& picture = cells_[static_cast<std::size_t>(cell)].picture;
  return {box.left + (box.width - picture.Width()) / 2, box.top + kCellPad, picture.Width(), picture.Height()};
}

// Takes content coordinates, so callers add the scroll position first. The gaps between cells and
// rows belong to no cell.
int CellGrid::CellAt(int x, int y) const {
  for (const Row& row : rows_) {
    if (y < row.top || y >= row.top + row.height) continue;
    for (std::size_t p = row.first; p < row.end; ++p) {
      const Rect& b = boxes_[static_cast<std::size_t>(order_[p])];
      if (x >= b.left && x < b.left + b.width) return order_[p];
    }
    return -1;
  }
  return -1;
}

bool CellGrid::ClampScroll() {
  return Change(scroll_y_, std::clamp(scroll_y_, 0, std::max(0, content_height_ - ViewHeight())));
}

void CellGrid::ScrollTo(int y) {
  bool changed = Change(scroll_y_, y);
  changed |= ClampScroll();
  if (changed) Notify(Property::Content);
}

int CellGrid::RowOf(int cell) const {
  if (cell < 0 || static_cast<std::size_t>(cell) >= place_.size() || place_[static_cast<std::size_t>(cell)] < 0)
    return -1;
  const auto p = static_cast<std::size_t>(place_[static_cast<std::size_t>(cell)]);
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (p >= rows_[r].first && p < rows_[r].end) return static_cast<int>(r);
  return -1;
}

// A step across follows the order and so passes from one row's end to the next row's start; when
// across is not 0, rows is ignored.
int CellGrid::Neighbour(int cell, int across, int rows) const {
  if (order_.empty()) return -1;
  const int r = RowOf(cell);
  if (r < 0) return order_.front();
  // The sum is formed in a wider type so that a large step cannot overflow before it is clamped.
  const auto p = static_cast<long long>(place_[static_cast<std::size_t>(cell)]);
  if (across != 0) {
    const long long to = std::clamp<long long>(p + across, 0, static_cast<long long>(order_.size()) - 1);
    return order_[static_cast<std::size_t>(to)];
  }
  const int to_row = std::clamp(r + rows, 0, static_cast<int>(rows_.size()) - 1);
  if (to_row == r) return cell;
  // Going up or down compares the middles of the cells, as widths differ from row to row. From a
  // middle of 170, cells with middles at 108 and 270 are 62 and 100 away, so the first is taken.
  // On a tie the one further left stays.
  const Rect from = CellBox(cell);
  const int middle = from.left + from.width / 2;
  const Row& row = rows_[static_cast<std::size_t>(to_row)];
  int best = order_[row.first];
  int best_distance = 1 << 30;
  for (std::size_t q = row.first; q < row.end; ++q) {
    const Rect& b = boxes_[static_cast<std::size_t>(order_[q])];
    const int distance = std::abs(b.left + b.width / 2 - middle);
    if (distance < best_distance) {
      best_distance = distance;
      best = order_[q];
    }
  }
  return best;
}

// Row by row: a cell that does not fit beside the ones before it starts
// the next row, and a row is as tall as its tallest cell, whose text lines
// sit at the bottom of every cell.
void CellGrid::Layout() {
  boxes_.assign(cells_.size(), Rect{});
  place_.assign(cells_.size(), -1);
  rows_.clear();
  laid_out_width_ = ViewWidth();
  const int width = std::max(ViewWidth(), 1);
  int x = kCellPad;
  int top = kCellPad;
  Row row;
  // Closes a row once its height is known: gives all its cells that height, then sets top, x and
  // the next row's start.
  const auto end_row = [&](std::size_t end) {
    row.end = end;
    for (std::size_t q = row.first; q < end; ++q) boxes_[static_cast<std::size_t>(order_[q])].height = row.height;
    rows_.push_back(row);
    top += row.height + kCellPad;
    row = Row{end, end, top, 0};
    x = kCellPad;
  };
  row.top = top;
  for (std::size_t p = 0; p < order_.size(); ++p) {
    const auto cell = static_cast<std::size_t>(order_[p]);
    const GridCell& c = cells_[cell];
    // With a view 300 wide, pictures 64 wide and 32 high and two text lines, each cell is 108 by
    // 72. The cells start at 4 and 116; a third at 228 would end at 336, so it opens the next row
    // at top 80.
    const int cell_width = std::max(c.picture.Width(), kMinTextWidth) + 2 * kCellPad;
    const int cell_height = c.picture.Height() + 3 * kCellPad + static_cast<int>(c.lines.size()) * kLineHeight;
    // The first cell of a row is placed even if it is too wide, otherwise an empty row would be
    // closed.
    if (p > row.first && x + cell_width > width) end_row(p);
    boxes_[cell] = {x, top, cell_width, cell_height};
    place_[cell] = static_cast<int>(p);
    row.height = std::max(row.height, cell_height);
    x += cell_width + kCellPad;
  }
  // The last row has no following cell to close it.
  if (order_.size() > row.first) end_row(order_.size());
  content_height_ = rows_.empty() ? 0 : top;
}

void CellGrid::Relayout() {
  Layout();
  // The new layout may be shorter than the old, so the scroll position is brought back into range
  // before the peer reads it.
  ClampScroll();
  Notify(Property::Content);
}

void CellGrid::FitWidth() {
  if (ViewWidth() != laid_out_width_) Relayout();
}

void CellGrid::PaintCell(int cell) {
  const Rect box = CellBox(cell);
  if (box.width <= 0) return;
  // Boxes are in content coordinates while the peer expects the view's, hence the subtraction: a
  // box at 80 with the grid scrolled by 50 is reported at 30.
  NotifyCanvasPart({box.left, box.top - scroll_y_, box.width, box.height});
}

void CellGrid::UserViewResize(int width, int height) {
  const int old_width = ViewWidth();
  const bool changed = Change(view_width_, std::max(0, width)) | Change(view_height_, std::max(0, height));
  if (!changed) return;
  // Only the width decides where rows break. A new height alone can at most move the scroll
  // position, so the layout is kept.
  if (ViewWidth() != old_width) {
    Relayout();
  } else if (ClampScroll()) {
    Notify(Property::Content);
  }
}

void CellGrid::UserScroll(int y) {
  if (Change(scroll_y_, y) | ClampScroll()) Notify(Property::Canvas);
}

void CellGrid::UserClick(int x, int y) {
  if (!Enabled()) return;
  // Only y is shifted, since the grid does not scroll sideways.
  const int cell = CellAt(x, y + scroll_y_);
  if (cell >= 0 && OnCellClick) OnCellClick(cell);
}

void CellGrid::UserDropFile(int x, int y, const std::string& path) {
  if (!Enabled()) return;
  const int cell = CellAt(x, y + scroll_y_);
  if (cell >= 0 && OnCellDropFile) OnCellDropFile(cell, path);
}

}  // namespace ui
