#include "ui/controls.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace ui {

namespace {

// Sets a property and tells the peer, only when the value really changes, so
// a peer never repaints for nothing and never loops back on itself.
template <class T>
bool Change(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

Form* FormOf(Control* control) {
  while (control != nullptr && control->Kind() != ControlKind::Form) control = control->Parent();
  return static_cast<Form*>(control);
}

}  // namespace

// ---- Control ----

Control::Control(ControlKind kind, Control* parent, std::string name)
    : kind_(kind), parent_(parent), name_(std::move(name)) {}

Control::~Control() {
  if (peer_ != nullptr) peer_->Destroyed();
}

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

void Control::SetFocus() {
  if (Form* form = FormOf(this)) form->SetFocusedControl(this);
  if (peer_ != nullptr) peer_->Focus();
}

bool Control::Focused() const {
  const Form* form = FormOf(const_cast<Control*>(this));
  return form != nullptr && form->FocusedControl() == this;
}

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

MenuItem::~MenuItem() {
  if (peer_ != nullptr) peer_->Destroyed();
}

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

bool MenuItem::Reachable() const {
  for (const MenuItem* item = this; item != nullptr; item = item->parent_) {
    if (!item->enabled_ || !item->visible_) return false;
  }
  return true;
}

void MenuItem::SetOtherShortCuts(std::vector<std::string> keys) {
  other_short_cuts_ = std::move(keys);
  if (peer_ != nullptr) peer_->Changed(Property::ShortCut);
}

MenuItem* MenuItem::FindShortCut(const std::string& keys) {
  if (!enabled_ || !visible_) return nullptr;
  if (!keys.empty() && (keys == short_cut_ || std::ranges::find(other_short_cuts_, keys) != other_short_cuts_.end()))
    return this;
  for (auto& item : items_)
    if (MenuItem* found = item->FindShortCut(keys)) return found;
  return nullptr;
}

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

void Form::UserResize(int width, int height) {
  const Rect b = Bounds();
  StoreBounds({b.left, b.top, width, height});
  if (OnResize) OnResize();
}

void Form::SetMinimumSize(int width, int height) {
  min_width_ = width;
  min_height_ = height;
  Notify(Property::Bounds);
}

bool Form::UserKeyDown(const std::string& keys) { return Enabled() && OnKeyDown && OnKeyDown(keys); }

void PageControl::SetActivePage(TabSheet* page) {
  if (page != nullptr && page->Parent() != this) {
    throw std::invalid_argument("tab sheet \"" + page->Name() + "\" is not a page of \"" + Name() + "\"");
  }
  if (Change(active_, page)) Notify(Property::ActivePage);
}

// ---- Button and check box ----

void Button::UserClick() {
  if (!Enabled()) return;
  if (OnClick) OnClick();
  if (ModalResult != 0) {
    if (Form* form = FormOf(this)) form->SetModalResult(ModalResult);
  }
}

void Button::SetDown(bool down) {
  if (Change(down_, down)) Notify(Property::Checked);
}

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
  const bool changed = Change(pen_colour_, colour) | Change(pen_style_, style) | Change(pen_width_, width);
  if (changed) Notify(Property::Pen);
}

void Shape::SetPenStyle(PenStyle style) {
  if (Change(pen_style_, style)) Notify(Property::Pen);
}

void Shape::UserMouseDown(ShiftState shift, int x, int y) {
  if (Enabled() && OnMouseDown) OnMouseDown(*this, shift, x, y);
}

// ---- Image ----

Bitmap& Image::Canvas() {
  if (picture_->kind == PictureKind::None) {
    picture_ = std::make_shared<Picture>(Picture{PictureKind::Bitmap, Bitmap(Bounds().width, Bounds().height, kBlack)});
    Notify(Property::Picture);
  }
  if (picture_->kind != PictureKind::Bitmap) throw std::runtime_error(kNotABitmapMessage);
  if (picture_.use_count() > 1) picture_ = std::make_shared<Picture>(*picture_);
  return picture_->bitmap;
}

void Image::LoadFromFile(const std::string& path) {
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
  picture_ = picture ? std::const_pointer_cast<Picture>(std::move(picture)) : std::make_shared<Picture>();
  Notify(Property::Picture);
}

void Image::UserMouseDown(ShiftState shift, int x, int y) {
  if (Enabled() && OnMouseDown) OnMouseDown(shift, x, y);
}

void Image::UserMouseMove(ShiftState shift, int x, int y) {
  if (Enabled() && OnMouseMove) OnMouseMove(shift, x, y);
}

void Image::UserMouseLeave() {
  if (OnMouseLeave) OnMouseLeave();
}

// ---- ScrollCanvas ----

bool ScrollCanvas::ClampOrigin() {
  const int x = std::clamp(origin_x_, 0, std::max(0, content_width_ - ViewWidth()));
  const int y = std::clamp(origin_y_, 0, std::max(0, content_height_ - ViewHeight()));
  return Change(origin_x_, x) | Change(origin_y_, y);
}

void ScrollCanvas::SetContentSize(int width, int height) {
  bool changed = Change(content_width_, std::max(0, width)) | Change(content_height_, std::max(0, height));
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
  if (canvas_.Width() != width || canvas_.Height() != height) canvas_ = Bitmap(width, height);
  return canvas_;
}

void ScrollCanvas::ViewChanged() {
  if (OnViewChange) OnViewChange();
  Invalidate();
}

void ScrollCanvas::UserScroll(int x, int y) {
  const int old_x = origin_x_;
  const int old_y = origin_y_;
  ScrollTo(x, y);
  if (origin_x_ != old_x || origin_y_ != old_y) ViewChanged();
}

void ScrollCanvas::UserViewResize(int width, int height) {
  const bool changed = Change(view_width_, std::max(0, width)) | Change(view_height_, std::max(0, height));
  if (!changed) return;
  if (ClampOrigin()) Notify(Property::Content);
  ViewChanged();
}

void ScrollCanvas::UserMouseDown(ShiftState shift, int x, int y) {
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
  if (Change(text_alert_, alert) || changed) Notify(Property::Status);
}

void StatusBar::SetRight(std::string text, bool alert) {
  const bool changed = Change(right_text_, std::move(text));
  if (Change(right_alert_, alert) || changed) Notify(Property::Status);
}

// ---- ListView ----

void ListView::SetColumns(std::vector<ListColumn> columns) {
  if (!Change(columns_, std::move(columns))) return;
  if (sort_column_ >= static_cast<int>(columns_.size())) sort_column_ = 0;
  Sort();
  Notify(Property::Items);
}

void ListView::SetRows(std::vector<ListRow> rows) {
  if (!Change(rows_, std::move(rows))) return;
  Sort();
  Notify(Property::Items);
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
  order_.resize(rows_.size());
  std::iota(order_.begin(), order_.end(), 0);
  const auto key = [this](int row) {
    const std::vector<std::int64_t>& keys = rows_[static_cast<std::size_t>(row)].keys;
    return static_cast<std::size_t>(sort_column_) < keys.size() ? keys[static_cast<std::size_t>(sort_column_)] : 0;
  };
  std::stable_sort(order_.begin(), order_.end(),
                   [&](int a, int b) { return descending_ ? key(a) > key(b) : key(a) < key(b); });
}

void ListView::SetSelected(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) row = -1;
  if (Change(selected_, row)) Notify(Property::ItemIndex);
}

void ListView::UserSortBy(int column) {
  if (!Enabled() || column < 0 || column >= static_cast<int>(columns_.size())) return;
  SortBy(column, column == sort_column_ ? !descending_ : false);
}

void ListView::UserSelect(int row) {
  if (!Enabled() || row < 0 || row >= static_cast<int>(rows_.size())) return;
  SetSelected(row);
  if (OnSelect) OnSelect();
}

}  // namespace ui
