#pragma once
// The controls of our windowing layer. They are plain objects that hold their
// properties and events; a backend attaches a peer to each one to show it
// (the Qt backend) or attaches nothing (the headless backend, where tests read
// the properties back directly). The editor's handlers see only these classes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/bitmap.h"
#include "ui/colour.h"
#include "ui/picture.h"

namespace ui {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// Which mouse buttons and modifier keys are held at a press.
enum ShiftFlag : unsigned {
  kShift = 1u << 0,
  kAlt = 1u << 1,
  kCtrl = 1u << 2,
  kLeft = 1u << 3,
  kRight = 1u << 4,
  kMiddle = 1u << 5,
};
using ShiftState = unsigned;

enum class Property {
  Caption, Bounds, Visible, Enabled, Hint, Checked, Items, ItemIndex,
  Brush, Pen, Picture, Canvas, ActivePage, Content, ShortCut, Status, TabStop,
};

// What a backend attaches to a control or menu item to mirror it on screen.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Changed(Property what) = 0;
  virtual void Focus() {}
  // The control or item is being destroyed: the peer must forget it.
  virtual void Destroyed() {}
};

enum class ControlKind {
  Form, PageControl, TabSheet, GroupBox, Label, ListBox, Button, CheckBox,
  Shape, Panel, Image, ComboBox, ScrollCanvas, StatusBar, ListView, CellGrid, Edit,
};

class Control {
 public:
  Control(ControlKind kind, Control* parent, std::string name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  ControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  Control* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<Control>>& Children() const { return children_; }
  // Creates a control owned by this one.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto child = std::make_unique<T>(this, std::forward<Args>(args)...);
    T& ref = *child;
    children_.push_back(std::move(child));
    return ref;
  }
  // Finds a control by name in this subtree; nullptr when there is none.
  Control* Find(const std::string& name);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  // Position relative to the parent's client area, and size.
  const Rect& Bounds() const { return bounds_; }
  void SetBounds(Rect bounds);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool show) { show_hint_ = show; }
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

  // Gives the keyboard focus to this control (recorded on its form).
  void SetFocus();
  bool Focused() const;
  // Whether Tab reaches a shape (controls of other kinds take the focus as
  // their kind does). A shape that is a tab stop shows a ring while it has
  // the focus.
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool on);
  // True when this control and all its parents are visible, and every tab
  // sheet on the way is the active page of its page control.
  bool Showing() const;

  Peer* GetPeer() const { return peer_; }
  void AttachPeer(Peer* peer) { peer_ = peer; }
  // While a peer hears that a canvas changed: the part that changed, in the
  // canvas's own coordinates; nothing when all of it may have.
  const std::optional<Rect>& ChangedPart() const { return changed_part_; }

 protected:
  void Notify(Property what);
  // Tells the peer that only `part` of the canvas changed: it repaints that
  // much.
  void NotifyCanvasPart(Rect part);
  // Takes a position and size the backend already shows: no notice goes
  // back to the peer.
  void StoreBounds(Rect bounds) { bounds_ = bounds; }

 private:
  ControlKind kind_;
  Control* parent_;
  std::string name_;
  std::vector<std::unique_ptr<Control>> children_;
  std::string caption_;
  Rect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string hint_;
  bool show_hint_ = false;
  std::intptr_t tag_ = 0;
  bool tab_stop_ = false;
  Peer* peer_ = nullptr;
  std::optional<Rect> changed_part_;
};

// A main-menu item. The root item of a form's menu has no caption; its
// children are the menu bar's entries. A caption of "-" is a separator; "&"
// marks the next letter as the accelerator.
class MenuItem {
 public:
  MenuItem(MenuItem* parent, std::string name, std::string caption);
  ~MenuItem();
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  MenuItem& Add(std::string name, std::string caption);
  MenuItem* Find(const std::string& name);
  const std::string& Name() const { return name_; }
  MenuItem* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }

  const std::string& Caption() const { return caption_; }
  // For items whose caption is data (a file of the recent-files list).
  void SetCaption(std::string caption);
  bool IsSeparator() const { return caption_ == "-"; }
  // A hidden item takes no room in its menu.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  // An auto-check item toggles its own check mark when chosen.
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool on) { auto_check_ = on; }
  // The key that chooses the item from anywhere in its window, as text
  // ("Ctrl+M"); empty for none.
  const std::string& ShortCut() const { return short_cut_; }
  void SetShortCut(std::string keys);
  // True when this item and every menu above it are enabled.
  bool Reachable() const;
  // More keys that choose the item as well ("Ctrl+Y" beside Ctrl+Shift+Z);
  // only ShortCut is shown beside the caption.
  const std::vector<std::string>& OtherShortCuts() const { return other_short_cuts_; }
  void SetOtherShortCuts(std::vector<std::string> keys);
  // The item at or below this one, all of them enabled on the way, that
  // `keys` chooses; nullptr when none.
  MenuItem* FindShortCut(const std::string& keys);

  std::function<void()> OnClick;
  // What a user's choice does: the check mark toggles (auto-check items),
  // then OnClick runs. Does nothing when the item is not reachable.
  void UserChoose();

  Peer* GetPeer() const { return peer_; }
  void AttachPeer(Peer* peer) { peer_ = peer; }

 private:
  MenuItem* parent_;
  std::string name_;
  std::string caption_;
  std::vector<std::unique_ptr<MenuItem>> items_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  bool auto_check_ = false;
  std::string short_cut_;
  std::vector<std::string> other_short_cuts_;
  Peer* peer_ = nullptr;
};

class Form : public Control {
 public:
  Form(std::string name, std::string caption);
  MenuItem& Menu() { return menu_; }
  // The form's client area keeps this size; bounds hold position and size.
  bool Resizable() const { return resizable_; }
  void SetResizable(bool on) { resizable_ = on; }
  // The smallest client area the user may resize a resizable form to.
  int MinWidth() const { return min_width_; }
  int MinHeight() const { return min_height_; }
  void SetMinimumSize(int width, int height);
  bool CentreOnScreen() const { return centre_; }
  void SetCentreOnScreen(bool on) { centre_ = on; }
  Control* FocusedControl() const { return focused_; }
  void SetFocusedControl(Control* c) { focused_ = c; }
  // Runs each time the form is shown.
  std::function<void()> OnShow;
  // A file dropped on the form (from a file manager): its path. A form
  // without this handler takes no drops.
  std::function<void(const std::string& path)> OnDropFile;
  // Asked before the form closes, by the user or by the backend's Close:
  // false keeps it open. A form without this handler always closes.
  std::function<bool()> OnCloseQuery;
  // Set by the backend's modal loop; a button with a modal result ends it.
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int r) { modal_result_ = r; }
  // The user resized a resizable form's client area: the bounds take the
  // new size, then OnResize lays the controls out again.
  std::function<void()> OnResize;
  void UserResize(int width, int height);
  // A key pressed while the form's window has the focus, as text in the
  // form of the menus' shortcuts ("B", "Shift+B", "[", "Esc", "Ctrl+C");
  // true when the form used it. The keys of its menus' shortcuts choose
  // their items and do not come here. A key it does not use may be asked
  // about more than once: the answer must not change anything.
  std::function<bool(const std::string& keys)> OnKeyDown;
  bool UserKeyDown(const std::string& keys);

 private:
  MenuItem menu_;
  bool resizable_ = false;
  int min_width_ = 0;
  int min_height_ = 0;
  bool centre_ = false;
  Control* focused_ = nullptr;
  int modal_result_ = 0;
};

class TabSheet;
class PageControl : public Control {
 public:
  PageControl(Control* parent, std::string name) : Control(ControlKind::PageControl, parent, std::move(name)) {}
  TabSheet* ActivePage() const { return active_; }
  void SetActivePage(TabSheet* page);

 private:
  TabSheet* active_ = nullptr;
};

class TabSheet : public Control {
 public:
  TabSheet(Control* parent, std::string name) : Control(ControlKind::TabSheet, parent, std::move(name)) {}
};

class GroupBox : public Control {
 public:
  GroupBox(Control* parent, std::string name) : Control(ControlKind::GroupBox, parent, std::move(name)) {}
};

class Label : public Control {
 public:
  Label(Control* parent, std::string name) : Control(ControlKind::Label, parent, std::move(name)) {}
  bool Bold() const { return bold_; }
  void SetBold(bool on) { bold_ = on; }
  // A label sizes itself to its caption unless its size is fixed.
  bool AutoSize = true;

 private:
  bool bold_ = false;
};

enum class Bevel { None, Raised, Lowered };
class Panel : public Control {
 public:
  Panel(Control* parent, std::string name) : Control(ControlKind::Panel, parent, std::move(name)) {}
  Bevel Inner = Bevel::None;
  Bevel Outer = Bevel::Raised;
};

class Button : public Control {
 public:
  Button(Control* parent, std::string name) : Control(ControlKind::Button, parent, std::move(name)) {}
  std::function<void()> OnClick;
  bool Default = false;
  int ModalResult = 0;  // closes its form's modal loop with this result
  void UserClick();     // nothing when disabled
  // Shown pressed in, as the chosen one of a row of tool buttons.
  bool Down() const { return down_; }
  void SetDown(bool down);

 private:
  bool down_ = false;
};

class CheckBox : public Control {
 public:
  CheckBox(Control* parent, std::string name) : Control(ControlKind::CheckBox, parent, std::move(name)) {}
  bool Checked() const { return checked_; }
  // Changing the state, from code or by the user, runs OnClick.
  void SetChecked(bool checked);
  void UserClick();  // toggles; nothing when disabled
  std::function<void()> OnClick;

 private:
  bool checked_ = false;
};

class ListBox : public Control {
 public:
  ListBox(Control* parent, std::string name) : Control(ControlKind::ListBox, parent, std::move(name)) {}
  const std::vector<std::string>& Items() const { return items_; }
  void AddItem(std::string item);
  void ClearItems();  // also removes the selection
  // -1 when nothing is selected.
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);  // out of range selects nothing
  int ItemHeight = 13;
  // A user's selection: selects and runs OnClick. Nothing when disabled or
  // out of range.
  void UserSelect(int index);
  std::function<void()> OnClick;

 private:
  std::vector<std::string> items_;
  int item_index_ = -1;
};

// A drop-down list to pick one of its items.
class ComboBox : public Control {
 public:
  ComboBox(Control* parent, std::string name) : Control(ControlKind::ComboBox, parent, std::move(name)) {}
  const std::vector<std::string>& Items() const { return items_; }
  void AddItem(std::string item);
  // -1 when nothing is picked; out of range picks nothing.
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);
  // A user's pick: picks and runs OnChange. Nothing when disabled, out of
  // range or already picked.
  void UserSelect(int index);
  std::function<void()> OnChange;
  // A colour shown beside each item, by index; items past the list's end
  // show none.
  const std::vector<Colour>& Swatches() const { return swatches_; }
  void SetSwatches(std::vector<Colour> swatches);

 private:
  std::vector<std::string> items_;
  std::vector<Colour> swatches_;
  int item_index_ = -1;
};

enum class ShapeType { Rectangle, Circle };
enum class PenStyle { Solid, Clear };
class Shape : public Control {
 public:
  Shape(Control* parent, std::string name) : Control(ControlKind::Shape, parent, std::move(name)) {}
  ShapeType Type() const { return type_; }
  void SetType(ShapeType type);
  Colour BrushColour() const { return brush_; }
  void SetBrushColour(Colour c);
  Colour PenColour() const { return pen_colour_; }
  PenStyle PenStyleOf() const { return pen_style_; }
  int PenWidth() const { return pen_width_; }
  void SetPen(Colour colour, PenStyle style, int width);
  void SetPenStyle(PenStyle style);
  // A selected rectangle shows two rings inside its outline's place: one
  // pixel in from its edge in white, two pixels in in kSelectionMark, so
  // that the mark shows on any colour and the outline stays visible.
  bool Selected() const { return selected_; }
  void SetSelected(bool on);
  std::function<void(Shape&, ShiftState, int x, int y)> OnMouseDown;
  void UserMouseDown(ShiftState shift, int x, int y);

 private:
  ShapeType type_ = ShapeType::Rectangle;
  Colour brush_ = kWhite;
  Colour pen_colour_ = kBlack;
  PenStyle pen_style_ = PenStyle::Solid;
  int pen_width_ = 1;
  bool selected_ = false;
};
inline constexpr Colour kSelectionMark = Rgb(0, 120, 215);

class Image : public Control {
 public:
  Image(Control* parent, std::string name) : Control(ControlKind::Image, parent, std::move(name)) {}
  // The picture's bitmap, drawn on in place. An empty picture becomes a
  // black bitmap of the control's size on first use. An icon or metafile
  // picture has no bitmap: this throws "Une image ne peut être modifiée que
  // si elle contient un bitmap".
  Bitmap& Canvas();
  Colour Pixel(int x, int y) { return Canvas().Pixel(x, y); }
  // Tells the backend that the canvas changed and must be painted again.
  void Invalidate() { Notify(Property::Canvas); }
  // The same for a part of it only.
  void InvalidatePart(Rect part) { NotifyCanvasPart(part); }
  const Picture& GetPicture() const { return *picture_; }
  // The picture as shared with whoever keeps it (the undo history): a large
  // picture is then held once. Drawing on the canvas copies it first.
  std::shared_ptr<const Picture> SharedPicture() const { return picture_; }
  // Loads a picture file chosen by its extension; on any error the previous
  // picture stays and the error propagates. With AutoSize the control takes
  // the picture's size.
  void LoadFromFile(const std::string& path);
  void SetPicture(Picture picture);
  void SetPicture(std::shared_ptr<const Picture> picture);
  bool Transparent = false;  // pixels of the bottom-left pixel's colour are not painted
  bool Stretch = false;
  bool AutoSize = false;
  std::function<void(ShiftState, int x, int y)> OnMouseDown;
  void UserMouseDown(ShiftState shift, int x, int y);
  // The pointer over the image (the backend reports moves only to an image
  // that has this handler), and its leaving.
  std::function<void(ShiftState, int x, int y)> OnMouseMove;
  std::function<void()> OnMouseLeave;
  void UserMouseMove(ShiftState shift, int x, int y);
  void UserMouseLeave();

 private:
  // Never null; shared only while nobody draws on it (Canvas copies first).
  std::shared_ptr<Picture> picture_ = std::make_shared<Picture>();
};

// A view onto a picture that may be larger than the control, with scroll
// bars where it is. The owner tells the whole picture's size and draws only
// the part that shows: the view's size from the picture point Origin(), into
// Canvas(), whenever OnViewChange runs (the part moved or changed size).
// Mouse positions reach the handlers in picture coordinates; while a button
// is held, the canvas keeps reporting the mouse wherever it goes, and the
// release comes to the canvas that had the press.
class ScrollCanvas : public Control {
 public:
  ScrollCanvas(Control* parent, std::string name) : Control(ControlKind::ScrollCanvas, parent, std::move(name)) {}
  int ContentWidth() const { return content_width_; }
  int ContentHeight() const { return content_height_; }
  // Also keeps the origin inside the new size.
  void SetContentSize(int width, int height);
  int OriginX() const { return origin_x_; }
  int OriginY() const { return origin_y_; }
  // Clamped to the scrollable range.
  void ScrollTo(int x, int y);
  // The part that shows: the control's size unless the backend reported a
  // smaller one (scroll bars take room).
  int ViewWidth() const { return view_width_ >= 0 ? view_width_ : Bounds().width; }
  int ViewHeight() const { return view_height_ >= 0 ? view_height_ : Bounds().height; }
  // The bitmap of the part that shows, at the view's size.
  Bitmap& Canvas();
  void Invalidate() { Notify(Property::Canvas); }
  // Only `part` of the canvas changed (in the view's coordinates).
  void InvalidatePart(Rect part) { NotifyCanvasPart(part); }

  std::function<void()> OnViewChange;
  std::function<void(ShiftState, int x, int y)> OnMouseDown;
  // The buttons held and the modifier keys with each move.
  std::function<void(ShiftState, int x, int y)> OnMouseMove;
  // The button released, and the modifier keys.
  std::function<void(ShiftState, int x, int y)> OnMouseUp;
  std::function<void()> OnMouseLeave;

  // What the backend reports; positions are in the control's coordinates.
  void UserScroll(int x, int y);
  void UserViewResize(int width, int height);
  void UserMouseDown(ShiftState shift, int x, int y);
  void UserMouseMove(ShiftState shift, int x, int y);
  void UserMouseUp(ShiftState shift, int x, int y);
  void UserMouseLeave();

 private:
  bool ClampOrigin();
  void ViewChanged();

  int content_width_ = 0;
  int content_height_ = 0;
  int origin_x_ = 0;
  int origin_y_ = 0;
  int view_width_ = -1;
  int view_height_ = -1;
  Bitmap canvas_;
};

// A table of rows under column headings, sorted by one column: a click on
// a heading sorts by it, a second click the other way. Rows are numbered in
// the order they were given; the selection and the order of the rows shown
// are told by those numbers, so a sort keeps the selected row. A row may
// show a swatch of a colour in one column.
struct ListColumn {
  std::string caption;
  int width = 60;
  bool operator==(const ListColumn&) const = default;
};
struct ListRow {
  std::vector<std::string> cells;
  std::vector<std::int64_t> keys;  // what each column sorts by
  std::optional<Colour> swatch;
  bool operator==(const ListRow&) const = default;
};
class ListView : public Control {
 public:
  ListView(Control* parent, std::string name) : Control(ControlKind::ListView, parent, std::move(name)) {}
  const std::vector<ListColumn>& Columns() const { return columns_; }
  void SetColumns(std::vector<ListColumn> columns);
  // The column of each row's swatch; -1 for none.
  int SwatchColumn = -1;
  int RowHeight = 16;
  const std::vector<ListRow>& Rows() const { return rows_; }
  // Takes new rows, sorted as before; a selection past the last row goes.
  void SetRows(std::vector<ListRow> rows);
  // The numbers of the rows as shown, top first. Ties keep the rows' order.
  const std::vector<int>& Order() const { return order_; }
  int SortColumn() const { return sort_column_; }
  bool SortDescending() const { return descending_; }
  void SortBy(int column, bool descending);
  // -1 when no row is selected; out of range selects none. In a list of
  // several selected rows, the current one: the row last clicked.
  int Selected() const { return selected_; }
  // Selects that row alone.
  void SetSelected(int row);
  // Several rows may be selected, with Shift and Ctrl as in any list.
  bool MultiSelect = false;
  // The numbers of the rows selected, ascending.
  const std::vector<int>& SelectedRows() const { return selected_rows_; }
  // From code: OnSelect does not run. Rows out of range are left out; the
  // current row is `current` when it is selected, else the last selected.
  void SetSelectedRows(std::vector<int> rows, int current);

  // A click on the heading of `column`; nothing out of range.
  void UserSortBy(int column);
  // A user's selection of row number `row`: selects and runs OnSelect.
  // Nothing when disabled or out of range.
  void UserSelect(int row);
  std::function<void()> OnSelect;
  // A double click (or Enter) on row number `row`: selects it, then runs
  // OnActivate. Nothing when disabled or out of range.
  void UserActivate(int row);
  std::function<void()> OnActivate;
  // A user's click on row number `row` with the modifier keys `shift` held,
  // in a list of several selected rows: a plain click selects the row
  // alone, Ctrl adds it or takes it away, Shift selects the rows shown
  // from the last plain or Ctrl click to it. Runs OnSelect. Without
  // MultiSelect, UserSelect.
  void UserClick(int row, ShiftState shift);
  // The toolkit's list selected these rows at a user's act: runs OnSelect.
  void UserSelectRows(std::vector<int> rows, int current);

 private:
  void Sort();
  std::vector<ListColumn> columns_;
  std::vector<ListRow> rows_;
  std::vector<int> order_;
  int sort_column_ = 0;
  bool descending_ = false;
  int selected_ = -1;
  std::vector<int> selected_rows_;
  int anchor_ = -1;  // where a Shift click's range starts
};

// A line of text the user types into. Its text is data, never translated.
class Edit : public Control {
 public:
  Edit(Control* parent, std::string name) : Control(ControlKind::Edit, parent, std::move(name)) {}
  const std::string& Text() const { return text_; }
  // From code: OnChange does not run.
  void SetText(std::string text);
  // The user changed the text: it is taken and OnChange runs. Nothing when
  // disabled.
  void UserType(std::string text);
  std::function<void()> OnChange;

 private:
  std::string text_;
};

// A grid of cells, each a picture with a few lines of text under it, laid
// out in the order given, row by row across the control's width, and
// scrolled up and down. A cell is as wide as its picture (at least
// kMinTextWidth, room for the text) and a row as tall as its tallest cell.
// The owner draws each cell's picture and hands over only the cells that
// changed: only those are painted again. One cell may be the current one
// (drawn selected), and a cell may carry marks.
enum CellMark : unsigned {
  kCellChanged = 1u << 0,    // a corner flag
  kCellUsesEntry = 1u << 1,  // a dashed frame around the picture
};
struct GridCell {
  Bitmap picture;
  std::vector<std::string> lines;
  unsigned marks = 0;
  bool operator==(const GridCell&) const = default;
};
class CellGrid : public Control {
 public:
  static constexpr int kCellPad = 4;  // around the picture, and between the cells
  static constexpr int kLineHeight = 14;
  static constexpr int kMinTextWidth = 100;

  CellGrid(Control* parent, std::string name) : Control(ControlKind::CellGrid, parent, std::move(name)) {}
  std::size_t CellCount() const { return cells_.size(); }
  const GridCell& Cell(std::size_t i) const { return cells_[i]; }
  // New cells, all shown in their own order; the current cell stays when
  // it still exists.
  void SetCells(std::vector<GridCell> cells);
  // Cell i's new content: it alone is painted again (the rows are laid out
  // again when its size changed). Nothing out of range.
  void SetCell(std::size_t i, GridCell cell);
  // The cells shown, first to last; numbers out of range or repeated are
  // left out.
  const std::vector<int>& Order() const { return order_; }
  void SetOrder(std::vector<int> order);
  // -1 for none; a cell that is not shown may be current. Scrolls the cell
  // into view.
  int Current() const { return current_; }
  void SetCurrent(int cell);

  // Where things lie in the whole grid (content coordinates); an empty
  // rectangle for a cell that is not shown.
  Rect CellBox(int cell) const;
  Rect PictureBox(int cell) const;
  // The shown cell at the point, -1 for none.
  int CellAt(int x, int y) const;
  int ContentHeight() const { return content_height_; }
  int ScrollY() const { return scroll_y_; }
  // Clamped to the scrollable range.
  void ScrollTo(int y);
  int ViewWidth() const { return view_width_ >= 0 ? view_width_ : Bounds().width; }
  int ViewHeight() const { return view_height_ >= 0 ? view_height_ : Bounds().height; }
  // The shown cell `across` places left (-1) or right (+1) of `cell` in the
  // order, or the one nearest below it `rows` rows up (-1) or down (+1);
  // `cell` itself at the ends; the first shown cell when `cell` is not
  // shown; -1 when none is shown.
  int Neighbour(int cell, int across, int rows) const;

  // Lays the rows out again when the control's width changed since the
  // last time (the form moved it).
  void FitWidth();

  std::function<void(int cell)> OnCellClick;
  // A file dropped on a cell: the cell and the file's path.
  std::function<void(int cell, const std::string& path)> OnCellDropFile;

  // What the backend reports; positions are in the control's coordinates.
  void UserViewResize(int width, int height);
  void UserScroll(int y);
  // A click of the left button; nothing off the cells or when disabled.
  void UserClick(int x, int y);
  void UserDropFile(int x, int y, const std::string& path);

 private:
  struct Row {
    std::size_t first = 0;  // in order_
    std::size_t end = 0;
    int top = 0;
    int height = 0;
  };
  void Layout();
  // Layout, then tells the peer that everything may have moved.
  void Relayout();
  bool ClampScroll();
  void PaintCell(int cell);
  int RowOf(int cell) const;

  std::vector<GridCell> cells_;
  std::vector<int> order_;
  std::vector<Rect> boxes_;      // by cell number; empty when not shown
  std::vector<int> place_;       // by cell number: its place in order_, -1
  std::vector<Row> rows_;
  int current_ = -1;
  int content_height_ = 0;
  int scroll_y_ = 0;
  int view_width_ = -1;
  int view_height_ = -1;
  int laid_out_width_ = -1;
};

// A line along the bottom of a form's window, below its client area: the
// window grows by the line's height and no control of the form moves. It has
// no bounds of its own. A text on the left says what the last command did; a
// text on the right keeps a figure in view, shown as an alert (in red) when
// it needs the user's eye.
class StatusBar : public Control {
 public:
  StatusBar(Control* parent, std::string name) : Control(ControlKind::StatusBar, parent, std::move(name)) {}
  const std::string& Text() const { return text_; }
  // An alert text is shown in red, as the right text's alert is.
  void SetText(std::string text, bool alert = false);
  bool TextAlert() const { return text_alert_; }
  const std::string& RightText() const { return right_text_; }
  bool RightAlert() const { return right_alert_; }
  void SetRight(std::string text, bool alert);
  // A short warning that stays beside the right text until it is cleared
  // (the next command's words do not replace it), with its whole story as
  // a tool tip. Empty: none.
  const std::string& Mark() const { return mark_; }
  const std::string& MarkHint() const { return mark_hint_; }
  void SetMark(std::string mark, std::string hint);

 private:
  std::string text_;
  bool text_alert_ = false;
  std::string mark_;
  std::string mark_hint_;
  std::string right_text_;
  bool right_alert_ = false;
};

}  // namespace ui
