/*
 * Carries changes both ways between the model's controls and menu items and their Qt widgets and
 * actions. A model change enters through Changed(), which picks the one Apply step that rewrites
 * that part of the widget from the model. A user's action enters through a Qt signal, goes to the
 * model through the backend's DispatchEvent(), and is mostly followed by a fresh read of the
 * model, so the widget shows what the model decided. Writes to widgets block signals where they
 * could come back as user input. The model pointer becomes null on Destroyed() or Detach(), and
 * the widgets are held by QPointer, so either side may go first.
 */
#include "ui/qt/qt_peers.h"


#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeySequence>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_widgets.h"

namespace ui {

namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// Shows the control's hint as its tooltip only while the control asks for
// hints; the switch has no change notice, so it is read at the moment.
class HintGuard : public QObject {
 public:
  // The widget is the parent, so it deletes the guard; the same holds for FocusTracker unless its
  // peer deletes it earlier.
  HintGuard(const Control& control, QWidget* widget) : QObject(widget), control_(control) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    // Returning false passes the event on to the widget, and Qt then shows the text that Apply()
    // set as the tooltip.
    if (control_.ShowHint() && !control_.Hint().empty()) return false;
    QToolTip::hideText();
    event->ignore();
    // Returning true keeps the event from the widget, which would otherwise show its tooltip
    // although hints are switched off.
    return true;
  }

 private:
  const Control& control_;
};

// Keeps the form's record of the focused control in step with Qt's focus:
// keys the form handles go by it.
class FocusTracker : public QObject {
 public:
  FocusTracker(Control& control, QWidget* widget) : QObject(widget), control_(control) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
    // The record is kept by the form, so the search climbs from the control through its parents to
    // the topmost one.
    Control* top = &control_;
    while (top->Parent() != nullptr) top = top->Parent();
    // While a form is destroyed its children's widgets go too and lose the
    // focus; the form is then no longer a Form, only what is left of one.
    auto* form_of = dynamic_cast<Form*>(top);
    if (form_of == nullptr) return false;
    Form& form = *form_of;
    if (event->type() == QEvent::FocusIn) {
      // FocusIn records this control whatever was there before. FocusOut clears the record only
      // while it still names this control, so it can't wipe out another control that has taken the
      // focus meanwhile.
      form.SetFocusedControl(&control_);
    } else if (form.FocusedControl() == &control_) {
      form.SetFocusedControl(nullptr);
    }
    // The tracker only watches: the widget still needs the event for its own focus handling, such
    // as the text cursor.
    return false;
  }

 private:
  Control& control_;
};

}  // namespace

// ---- ControlPeer ----

ControlPeer::ControlPeer(QtBackend& backend, Control& control, QWidget* widget)
    : backend_(backend), control_(&control), widget_(widget) {
  new HintGuard(control, widget);
  // A form gets no tracker, as it would otherwise be recorded as its own focused control.
  if (control.Kind() != ControlKind::Form) focus_tracker_ = new FocusTracker(control, widget);
}

void ControlPeer::Changed(Property what) {
  // Every Apply step uses both pointers without a test of its own, so this is the gate: after
  // Destroyed() or Detach(), or once Qt has deleted the widget, a change does nothing.
  if (control_ != nullptr && widget_ != nullptr) Apply(what);
}

void ControlPeer::Focus() {
  if (widget_ != nullptr) widget_->setFocus(Qt::OtherFocusReason);
}

void ControlPeer::Destroyed() {
  // The tracker goes first, while the widget is whole: deleting a focused widget sends FocusOut,
  // which would otherwise reach the form.
  delete focus_tracker_.data();
  // Forget() needs the control, so it comes before the pointer is cleared. From then on, signals
  // sent while the widgets are deleted find no model.
  if (control_ != nullptr) backend_.Forget(*control_);
  control_ = nullptr;
  // Deleting the window also deletes the widgets inside it. If this peer's widget was one of them,
  // its QPointer is null by now and the next delete does nothing.
  delete window_.data();
  delete widget_.data();
}

void ControlPeer::Detach() {
  delete focus_tracker_.data();
  // The control is told to drop its peer, so that later model changes are not sent to a peer that
  // has let go of it.
  if (control_ != nullptr) control_->AttachPeer(nullptr);
  control_ = nullptr;
}

void ControlPeer::SyncAll() {
  for (Property what : {Property::Caption, Property::Bounds, Property::Enabled, Property::Hint, Property::Checked,
                        Property::Items, Property::ActivePage, Property::Content, Property::Status, Property::TabStop}) {
    // ItemIndex is not in the list because ApplyItems() ends by applying it. Brush, Pen, Picture
    // and Canvas only ask for a repaint and hold nothing to copy.
    Changed(what);
  }
  // A form shows when it is run or shown modally, not when it is built.
  if (control_ != nullptr && control_->Kind() != ControlKind::Form) Changed(Property::Visible);
  if (auto* button = qobject_cast<QPushButton*>(widget_.data())) {
    // Default is copied here alone: no case in Apply() covers it, so a later change of it shows at
    // the next SyncAll().
    button->setDefault(static_cast<Button*>(control_)->Default);
  }
}

void ControlPeer::Apply(Property what) {
  switch (what) {
    case Property::Caption: ApplyCaption(); break;
    case Property::Bounds: ApplyBounds(); break;
    case Property::Visible: ApplyVisible(); break;
    case Property::Enabled: widget_->setEnabled(control_->Enabled()); break;
    case Property::Hint: widget_->setToolTip(ToQString(control_->Hint())); break;
    case Property::Checked:
      if (auto* box = qobject_cast<QCheckBox*>(widget_.data())) {
        const QSignalBlocker quiet(box);
        box->setChecked(static_cast<CheckBox*>(control_)->Checked());
      } else if (auto* button = qobject_cast<QPushButton*>(widget_.data())) {
        const QSignalBlocker quiet(button);
        const bool down = static_cast<Button*>(control_)->Down();
        // Qt ignores setChecked() on a button that is not checkable. A button therefore becomes
        // checkable the first time it is down and stays so: with Down going false, true, false it
        // is plain, then checked, then checkable but released.
        button->setCheckable(down || button->isCheckable());
        button->setChecked(down);
      }
      break;
    case Property::Items: ApplyItems(); break;
    case Property::ItemIndex: ApplyItemIndex(); break;
    case Property::ActivePage: ApplyActivePage(); break;
    case Property::Content:
      if (auto* canvas = dynamic_cast<ScrollCanvasWidget*>(widget_.data())) canvas->SyncScrollBars();
      if (auto* grid = dynamic_cast<CellGridWidget*>(widget_.data())) grid->SyncScrollBar();
      if (auto* line = qobject_cast<QLineEdit*>(widget_.data())) {
        const QString text = ToQString(static_cast<const Edit&>(*control_).Text());
        // While the user types, the model's text comes back equal to the field's. Setting it again
        // would send the cursor to the end, so only a different text is written.
        if (line->text() != text) line->setText(text);
      }
      break;
    case Property::ShortCut: break;
    case Property::TabStop:
      // Only a shape takes its focus policy from TabStop; widgets of other kinds keep the policy
      // they have.
      if (control_->Kind() == ControlKind::Shape)
        widget_->setFocusPolicy(control_->TabStop() ? Qt::StrongFocus : Qt::NoFocus);
      break;
    case Property::Status:
      if (auto* line = dynamic_cast<StatusLineWidget*>(widget_.data())) line->Show(static_cast<StatusBar&>(*control_));
      break;
    case Property::Canvas: UpdateCanvas(); break;
    case Property::Brush:
    case Property::Pen:
    case Property::Picture: widget_->update(); break;
  }
}

// A scroll area paints its picture on its viewport, which an update of the
// area itself leaves as it was; a change of a part repaints only that part.
void ControlPeer::UpdateCanvas() {
  QWidget* surface = widget_.data();
  if (auto* canvas = dynamic_cast<ScrollCanvasWidget*>(surface)) surface = canvas->viewport();
  if (auto* grid = dynamic_cast<CellGridWidget*>(surface)) surface = grid->viewport();
  const std::optional<Rect>& part = control_->ChangedPart();
  // The part goes to update() as it is, so its coordinates count from the top left corner of the
  // surface, which for a scrolling widget is the viewport. With no part, the whole surface is
  // repainted.
  if (part) {
    surface->update(part->left, part->top, part->width, part->height);
  } else {
    surface->update();
  }
}

void ControlPeer::ApplyCaption() {
  const QString text = ShownCaption(control_->Caption());
  switch (control_->Kind()) {
    case ControlKind::Form:
      // The title belongs to the window, as widget_ is only the client area. Before SetWindow()
      // there is nowhere to put it.
      if (window_ != nullptr) window_->setWindowTitle(text);
      break;
    case ControlKind::TabSheet:
      // A page's caption and visibility belong to the tab widget, not to the page, and the tab is
      // found by its page. Until SetTabs() has been called both are skipped.
      if (tabs_ != nullptr) tabs_->setTabText(tabs_->indexOf(widget_), text);
      break;
    case ControlKind::GroupBox: static_cast<QGroupBox*>(widget_.data())->setTitle(text); break;
    case ControlKind::Label: {
      auto* label = static_cast<QLabel*>(widget_.data());
      QFont font = label->font();
      // Bold has no property of its own and travels with the caption. It is set before the bounds
      // are applied, because bold text is wider and the size hint must count it.
      font.setBold(static_cast<Label*>(control_)->Bold());
      label->setFont(font);
      label->setText(text);
      // With AutoSize, a label designed 60 wide whose text needs 85 becomes 85 wide; one that
      // needs 40 stays at 60.
      ApplyBounds();  // the label grows with its text
      break;
    }
    case ControlKind::Button:
    case ControlKind::CheckBox: static_cast<QAbstractButton*>(widget_.data())->setText(text); break;
    case ControlKind::Panel: widget_->update(); break;
    default: break;
  }
}

void ControlPeer::ApplyBounds() {
  const Rect& b = control_->Bounds();
  switch (control_->Kind()) {
    case ControlKind::Form: ApplyFormBounds(); break;
    case ControlKind::TabSheet:   // the tab widget places its pages
    case ControlKind::StatusBar:  // the window's layout places it
      break;
    case ControlKind::Label:
      // The old toolkit's labels size themselves to their text: never cut a
      // caption that has grown longer than the designed width.
      widget_->setGeometry(b.left, b.top,
                           static_cast<const Label*>(control_)->AutoSize
                               ? std::max(b.width, widget_->sizeHint().width())
                               : b.width,
                           b.height);
      break;
    default: widget_->setGeometry(b.left, b.top, b.width, b.height); break;
  }
}

void ControlPeer::ApplyFormBounds() {
  const auto& form = static_cast<const Form&>(*control_);
  const Rect& b = form.Bounds();
  if (!form.Resizable()) {
    // The fixed size is that of the client area, so a menu bar's height needs no adding here,
    // unlike for the resizable window below.
    widget_->setFixedSize(b.width, b.height);
  } else if (window_ != nullptr) {
    widget_->setMinimumSize(form.MinWidth(), form.MinHeight());
    const QWidget* bar = window_->layout() != nullptr ? window_->layout()->menuBar() : nullptr;
    // The form's height is that of the client area, while resize() sets the whole window. A form
    // 300 high with a menu bar 22 high gets a window of 322, without which the bar would take its
    // space from the controls.
    window_->resize(b.width, b.height + (bar != nullptr ? bar->sizeHint().height() : 0));
  }
  // A form that centres itself ignores its left and top, so moving it here would undo the
  // centring.
  if (window_ != nullptr && !form.CentreOnScreen()) window_->move(b.left, b.top);
}

void ControlPeer::ApplyVisible() {
  const bool visible = control_->Visible();
  switch (control_->Kind()) {
    case ControlKind::Form:
      if (window_ != nullptr) window_->setVisible(visible);
      break;
    case ControlKind::TabSheet:
      if (tabs_ != nullptr) tabs_->setTabVisible(tabs_->indexOf(widget_), visible);
      break;
    default: widget_->setVisible(visible); break;
  }
}

void ControlPeer::ApplyItems() {
  if (auto* box = qobject_cast<QComboBox*>(widget_.data())) {
    const QSignalBlocker quiet(box);
    box->clear();
    const auto& model = static_cast<const ComboBox&>(*control_);
    const std::vector<Colour>& swatches = model.Swatches();
    for (std::size_t i = 0; i < model.Items().size(); ++i) {
      // There may be fewer swatches than items; the items past the last swatch show text only.
      if (i < swatches.size()) {
        QPixmap swatch(box->iconSize());
        swatch.fill(ToQColor(swatches[i]));
        {
          // The inner block ends the painter before the pixmap is made into an icon, as a pixmap
          // must not be copied while it is being painted on.
          QPainter painter(&swatch);
          painter.setPen(Qt::black);
          // drawRect() draws its right and bottom lines one pixel beyond the size given. For a 16
          // by 16 pixmap the rectangle is 15 by 15, and its outline covers pixels 0 to 15.
          painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        }
        box->addItem(QIcon(swatch), ToQString(model.Items()[i]));
      } else {
        box->addItem(ToQString(model.Items()[i]));
      }
    }
    // clear() has lost the current item, and Qt may make the first one added current, so the
    // model's index is put back last.
    ApplyItemIndex();
    return;
  }
  if (control_->Kind() == ControlKind::ListView) {
    ApplyListViewItems();
    return;
  }
  auto* list = qobject_cast<QListWidget*>(widget_.data());
  // SyncAll() sends Items to every kind of control; those without a list end here.
  if (list == nullptr) return;
  const auto& model = static_cast<const ListBox&>(*control_);
  const QSignalBlocker quiet(list);
  list->clear();
  const QFontMetrics metrics(list->font());
  for (const std::string& text : model.Items()) {
    auto* item = new QListWidgetItem(ToQString(text), list);
    // The row's width hint is the text plus 8 pixels, so text 92 wide gives 100, and its height
    // comes from the model instead of the font.
    item->setSizeHint(QSize(metrics.horizontalAdvance(item->text()) + 8, model.ItemHeight));
  }
  ApplyItemIndex();
}

void ControlPeer::ApplyItemIndex() {
  if (auto* box = qobject_cast<QComboBox*>(widget_.data())) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(static_cast<const ComboBox&>(*control_).ItemIndex());
    return;
  }
  if (control_->Kind() == ControlKind::ListView) {
    ApplyListViewSelection();
    return;
  }
  auto* list = qobject_cast<QListWidget*>(widget_.data());
  if (list == nullptr) return;
  const QSignalBlocker quiet(list);
  const int index = static_cast<const ListBox&>(*control_).ItemIndex();
  list->setCurrentRow(index);
  // Row -1 means no current row. The selection is separate from it in Qt, so it is cleared too.
  if (index < 0) list->clearSelection();
}

namespace {

// Qt::UserRole itself holds the model's row number, so the swatch colour takes the next role.
constexpr int kSwatchRole = Qt::UserRole + 1;

// Paints a row's swatch over the cell in its own colour. An icon would be
// tinted with the selection colour on the selected row, and the chosen
// entry would show a colour it does not have.
class SwatchDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base class paints first, so the selection colour and the text lie under the swatch.
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant colour = index.data(kSwatchRole);
    if (!colour.isValid()) return;
    // A row 18 high gives a swatch 14 high and 28 wide, 2 pixels from the top. In a cell narrower
    // than 36 the width is cut to the cell's less 8. The height never falls below 4.
    const int height = std::max(4, option.rect.height() - 4);
    const QRect swatch(option.rect.left() + 4, option.rect.top() + (option.rect.height() - height) / 2,
                       std::min(height * 2, option.rect.width() - 8), height);
    // The view paints other cells with the same painter, so the pen must be put back.
    painter->save();
    painter->fillRect(swatch, colour.value<QColor>());
    painter->setPen(Qt::black);
    painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    painter->restore();
  }
};

}  // namespace

// The rows in the model's order, each item keeping its row number and its
// swatch colour.
void ControlPeer::ApplyListViewItems() {
  auto* table = static_cast<QTreeWidget*>(widget_.data());
  const auto& model = static_cast<const ListView&>(*control_);
  const QSignalBlocker quiet(table);
  // Refilling the table loses the scroll position, so it is kept here and put back at the end; the
  // scroll bar limits it if there are now fewer rows.
  const int scrolled = table->verticalScrollBar() != nullptr ? table->verticalScrollBar()->value() : 0;
  table->clear();
  table->setColumnCount(static_cast<int>(model.Columns().size()));
  QStringList headings;
  for (const ListColumn& column : model.Columns()) headings << ShownCaption(column.caption);
  table->setHeaderLabels(headings);
  for (std::size_t c = 0; c < model.Columns().size(); ++c)
    table->setColumnWidth(static_cast<int>(c), model.Columns()[c].width);
  const QSignalBlocker quiet_header(table->header());
  table->header()->setSortIndicator(model.SortColumn(),
                                    model.SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
  // The delegate is made once and found again on later refills. The table is its parent and
  // deletes it, since a view doesn't own its delegates.
  if (model.SwatchColumn >= 0 && table->itemDelegateForColumn(model.SwatchColumn) == nullptr)
    table->setItemDelegateForColumn(model.SwatchColumn, new SwatchDelegate(table));
  QList<QTreeWidgetItem*> items;
  for (const int row : model.Order()) {
    const ListRow& data = model.Rows()[static_cast<std::size_t>(row)];
    auto* item = new QTreeWidgetItem;
    for (std::size_t c = 0; c < data.cells.size(); ++c) item->setText(static_cast<int>(c), ToQString(data.cells[c]));
    // With the order 2, 0, 1 the top item is row 2 of the model. Selection, activation and sorting
    // all go by this number, never by the position on screen.
    item->setData(0, Qt::UserRole, row);
    item->setSizeHint(0, QSize(0, model.RowHeight));
    if (data.swatch && model.SwatchColumn >= 0) item->setData(model.SwatchColumn, kSwatchRole, ToQColor(*data.swatch));
    items << item;
  }
  // The items are added in one go, so the view handles one insertion, not one for each row; the
  // table owns them from here.
  table->addTopLevelItems(items);
  // Each column at least as wide as its heading and its widest cell.
  for (int c = 0; c + 1 < table->columnCount(); ++c) {
    table->resizeColumnToContents(c);
    const int designed = model.Columns()[static_cast<std::size_t>(c)].width;
    // The designed width is a minimum: designed 80 with contents of 60 gives 80, with contents of
    // 120 it stays 120. The loop leaves out the last column, which keeps the width set above.
    if (table->columnWidth(c) < designed) table->setColumnWidth(c, designed);
  }
  ApplyListViewSelection();
  if (table->verticalScrollBar() != nullptr) table->verticalScrollBar()->setValue(scrolled);
}

void ControlPeer::ApplyListViewSelection() {
  auto* table = static_cast<QTreeWidget*>(widget_.data());
  const auto& model = static_cast<const ListView&>(*control_);
  const int selected = model.Selected();
  const QSignalBlocker quiet(table);
  table->clearSelection();
  for (int i = 0; i < table->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = table->topLevelItem(i);
    const int row = item->data(0, Qt::UserRole).toInt();
    // NoUpdate moves the current item without touching the selection. The default would select
    // this item and could drop rows already selected in this loop.
    if (row == selected) table->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    // The binary search needs SelectedRows() in ascending order; an unsorted list would leave some
    // rows unselected.
    if (std::binary_search(model.SelectedRows().begin(), model.SelectedRows().end(), row)) item->setSelected(true);
  }
}

void ControlPeer::ApplyActivePage() {
  if (control_->Kind() != ControlKind::PageControl) return;
  auto* tabs = static_cast<QTabWidget*>(widget_.data());
  auto& pages = static_cast<PageControl&>(*control_);
  if (pages.ActivePage() == nullptr) {
    // As the old toolkit does, a page control with pages shows its first.
    for (const auto& child : pages.Children()) {
      if (child->Kind() == ControlKind::TabSheet) {
        pages.SetActivePage(static_cast<TabSheet*>(child.get()));  // comes back here
        return;
      }
    }
    return;
  }
  // setCurrentIndex() emits currentChanged, which would go back to the model through
  // UserTurnsPage() as if the user had turned the page.
  const QSignalBlocker quiet(tabs);
  const int index = tabs->indexOf(backend_.WidgetOf(*pages.ActivePage()));
  // A page whose widget is not yet in the tab widget has index -1, and the tabs stay as they are.
  if (index >= 0) tabs->setCurrentIndex(index);
}

// ---- what the user does ----

void ControlPeer::Connect() {
  QWidget* w = widget_.data();
  switch (control_->Kind()) {
    case ControlKind::Button:
      QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, w, [this] {
        // The model pointer is read when the click comes, not when the signal is connected,
        // because Destroyed() or Detach() may have cleared it meanwhile. The other handlers do the
        // same.
        if (auto* button = static_cast<Button*>(control_)) backend_.DispatchEvent([button] { button->UserClick(); });
        Changed(Property::Checked);  // a checkable button shows the model's state, not Qt's toggle
      });
      break;
    case ControlKind::CheckBox:
      QObject::connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, w, [this] {
        if (auto* box = static_cast<CheckBox*>(control_)) backend_.DispatchEvent([box] { box->UserClick(); });
        Changed(Property::Checked);  // the widget shows the model's state, whatever the handler did
      });
      break;
    case ControlKind::ListBox: ConnectListBox(); break;
    case ControlKind::ListView: ConnectListView(); break;
    case ControlKind::ComboBox:
      // activated comes only from a choice by the user, so the index written by ApplyItemIndex()
      // is not taken for one.
      QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated, w, [this](int index) {
        if (auto* box = static_cast<ComboBox*>(control_)) backend_.DispatchEvent([box, index] { box->UserSelect(index); });
        Changed(Property::ItemIndex);
      });
      break;
    case ControlKind::Edit:
      // textEdited, unlike textChanged, is not emitted by setText(), so text the model writes into
      // the field doesn't return as typing.
      QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textEdited, w, [this](const QString& text) {
        if (auto* edit = static_cast<Edit*>(control_))
          backend_.DispatchEvent([edit, typed = text.toStdString()] { edit->UserType(typed); });
      });
      break;
    case ControlKind::PageControl:
      QObject::connect(static_cast<QTabWidget*>(w), &QTabWidget::currentChanged, w, [this](int index) {
        UserTurnsPage(index);
      });
      break;
    default: break;
  }
}

void ControlPeer::UserTurnsPage(int index) {
  auto* pages = static_cast<PageControl*>(control_);
  if (pages == nullptr) return;
  const QWidget* page = static_cast<QTabWidget*>(widget_.data())->widget(index);
  for (const auto& child : pages->Children()) {
    // The sheet is found by its widget, not by the index: the index counts tabs, while the
    // children may include controls that are not tab sheets.
    if (child->Kind() == ControlKind::TabSheet && backend_.WidgetOf(*child) == page) {
      auto* sheet = static_cast<TabSheet*>(child.get());
      backend_.DispatchEvent([pages, sheet] { pages->SetActivePage(sheet); });
      return;
    }
  }
}

void ControlPeer::ConnectListBox() {
  auto* list = static_cast<QListWidget*>(widget_.data());
  QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int row) {
    // A row changed with the keyboard has no button down and leaves the flag false, so it can't be
    // mistaken for part of the next click.
    row_changed_by_mouse_ = QGuiApplication::mouseButtons() != Qt::NoButton;
    UserSelects(row);
  });
  // A press emits "pressed" after it has changed the current row, if it did.
  QObject::connect(list, &QListWidget::itemPressed, list, [this](QListWidgetItem*) {
    // Pressing row 3 while row 1 is current changes the row and reports it at once, so the click
    // that follows is dropped. Pressing row 3 again changes nothing, so the press marks a repeat
    // and itemClicked reports it.
    repeat_click_ = !row_changed_by_mouse_;
    row_changed_by_mouse_ = false;
  });
  QObject::connect(list, &QListWidget::itemClicked, list, [this, list](QListWidgetItem* item) {
    if (!repeat_click_) return;
    repeat_click_ = false;
    UserSelects(list->row(item));
  });
}

void ControlPeer::ConnectListView() {
  auto* table = static_cast<QTreeWidget*>(widget_.data());
  QObject::connect(table->header(), &QHeaderView::sectionClicked, table, [this](int column) {
    // The model sorts first; the refill then shows its order and its sort indicator.
    if (auto* list = static_cast<ListView*>(control_)) backend_.DispatchEvent([list, column] { list->UserSortBy(column); });
    Changed(Property::Items);  // Qt's own indicator gives way to the model's sort
  });
  // A list of several selected rows follows Qt's selection, which changes
  // after the current row: the rows go over once, with the current one.
  QObject::connect(table, &QTreeWidget::itemSelectionChanged, table, [this, table] {
    auto* list = static_cast<ListView*>(control_);
    if (list == nullptr || !list->MultiSelect) return;
    std::vector<int> rows;
    for (const QTreeWidgetItem* item : table->selectedItems()) rows.push_back(item->data(0, Qt::UserRole).toInt());
    const QTreeWidgetItem* current = table->currentItem();
    // With no current item the model gets -1 along with the selected rows.
    const int row = current != nullptr ? current->data(0, Qt::UserRole).toInt() : -1;
    // Qt keeps the rows it selected: putting them back here would lose its
    // anchor of Shift clicks.
    backend_.DispatchEvent([list, rows, row] { list->UserSelectRows(rows, row); });
  });
  QObject::connect(table, &QTreeWidget::currentItemChanged, table, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    // Lists with MultiSelect are served by the selection handler above; going on here would report
    // the same action twice. A null item means that no row is current any more.
    if (item == nullptr || static_cast<ListView*>(control_)->MultiSelect) return;
    const int row = item->data(0, Qt::UserRole).toInt();
    if (auto* list = static_cast<ListView*>(control_)) backend_.DispatchEvent([list, row] { list->UserSelect(row); });
    // The selection is read back from the model, so a row it did not accept loses its highlight.
    Changed(Property::ItemIndex);
  });
  QObject::connect(table, &QTreeWidget::itemActivated, table, [this](QTreeWidgetItem* item, int) {
    if (item == nullptr) return;
    const int row = item->data(0, Qt::UserRole).toInt();
    if (auto* list = static_cast<ListView*>(control_)) backend_.DispatchEvent([list, row] { list->UserActivate(row); });
  });
}

void ControlPeer::UserSelects(int row) {
  if (auto* list = static_cast<ListBox*>(control_)) backend_.DispatchEvent([list, row] { list->UserSelect(row); });
  Changed(Property::ItemIndex);  // a refused selection must not stay on screen
}

// ---- MenuPeer ----

MenuPeer::MenuPeer(QtBackend& backend, MenuItem& item, QAction* action, QMenu* menu)
    : backend_(backend), item_(&item), action_(action), menu_(menu) {
  QObject::connect(action, &QAction::triggered, action, [this] { Chosen(); });
}

void MenuPeer::Changed(Property what) {
  // The text is set only for a caption change, as SyncAll() leaves it alone; all the rest is
  // refreshed on any change.
  if (what == Property::Caption && item_ != nullptr && action_ != nullptr) action_->setText(ShownCaption(item_->Caption()));
  SyncAll();
}

void MenuPeer::SyncAll() {
  if (item_ == nullptr || action_ == nullptr) return;
  action_->setEnabled(item_->Enabled());
  action_->setVisible(item_->Visible());
  // An item that is checked without AutoCheck must be checkable as well, or Qt would show no mark.
  // This comes before setChecked(), which has no effect on an action that is not checkable.
  action_->setCheckable(item_->AutoCheck() || item_->Checked());
  // setChecked() emits toggled but not triggered, so it doesn't lead back to Chosen().
  action_->setChecked(item_->Checked());
  QList<QKeySequence> keys;
  if (!item_->ShortCut().empty()) keys << QKeySequence(ToQString(item_->ShortCut()));
  for (const std::string& k : item_->OtherShortCuts()) keys << QKeySequence(ToQString(k));
  // The new list replaces the old one, so a shortcut removed from the model goes too. The item's
  // main shortcut comes first, and Qt treats the first as the primary one.
  action_->setShortcuts(keys);
}

void MenuPeer::Chosen() {
  if (item_ == nullptr) return;
  MenuItem* item = item_;
  backend_.DispatchEvent([item] { item->UserChoose(); });
  SyncAll();  // Qt toggles a checkable action itself; the model decides
}

void MenuPeer::Destroyed() {
  // Cleared before the deletes, so that nothing Qt sends during them reaches the item.
  item_ = nullptr;
  if (menu_ != nullptr) {
    // A QMenu owns its menuAction() and deletes it, so an item with a submenu deletes the menu and
    // not the action as well.
    delete menu_.data();
  } else {
    delete action_.data();
  }
}

void MenuPeer::Detach() {
  // The item drops this peer while the action stays in place; from here on Changed(), SyncAll()
  // and Chosen() find no item and do nothing.
  if (item_ != nullptr) item_->AttachPeer(nullptr);
  item_ = nullptr;
}

}  // namespace ui
