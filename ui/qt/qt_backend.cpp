#include "ui/qt/qt_backend.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QProxyStyle>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include "ui/message_text.h"
#include "ui/qt/qt_peers.h"
#include "ui/window_placement.h"
#include "ui/qt/qt_widgets.h"

namespace ui {

namespace {

constexpr int kCancelResult = 2;  // a modal form closed without a button's result
constexpr int kPreviewSide = 160;

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

// Moves a window placed for a wider screen (the zoom window beside the main
// one) back onto this one, as little as it can; one larger than the screen
// keeps its top-left corner on it.
void KeepOnScreen(QWidget* window) {
  const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = window->frameGeometry();
  const int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
  const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
  window->move(left, top);
}

// The window is laid out in pixels for narrow 8-point captions; a narrow free
// sans-serif, installed with the program's dependencies, keeps each caption
// within its control. Arabic letters come from the fallback fonts.
QFont WindowFont() {
  constexpr const char* kNarrowSans = "Liberation Sans Narrow";
  QFont font(kNarrowSans);
  font.setPointSize(8);
  if (QFontInfo(font).family() == kNarrowSans) return font;
  font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  return font;
}

// Underlines the mnemonic letters of menus and buttons only while Alt is
// held: drawn under an Arabic first letter (alif), the mark makes it read as
// another letter.
class MnemonicsOnAltStyle : public QProxyStyle {
 public:
  explicit MnemonicsOnAltStyle(const QString& base) : QProxyStyle(base) { qApp->installEventFilter(this); }

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_UnderlineShortcut) return alt_held_ ? 1 : 0;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    bool held = alt_held_;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      const auto* key = static_cast<QKeyEvent*>(event);
      held = key->key() == Qt::Key_Alt ? event->type() == QEvent::KeyPress
                                        : key->modifiers().testFlag(Qt::AltModifier);
    } else if (event->type() == QEvent::ApplicationDeactivate) {
      held = false;
    }
    if (held != alt_held_) {
      alt_held_ = held;
      for (QWidget* widget : QApplication::topLevelWidgets()) widget->update();
      for (QMenuBar* bar : qApp->findChildren<QMenuBar*>()) bar->update();
    }
    return QProxyStyle::eventFilter(watched, event);
  }

 private:
  bool alt_held_ = false;
};

QWidget* ActiveWindow() { return QApplication::activeWindow(); }

// Non-resizable windows get no maximise button, like the old toolkit's
// single-border forms.
void SetWindowFlags(QWidget* window, bool dialog, bool resizable) {
  Qt::WindowFlags flags = (dialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (!dialog) flags |= Qt::WindowMinimizeButtonHint;
  if (resizable && !dialog) flags |= Qt::WindowMaximizeButtonHint;
  window->setWindowFlags(flags);
}

QStringList CaseVariants(const QString& pattern) {
  QStringList variants{pattern};
  for (const QString& v : {pattern.toLower(), pattern.toUpper()}) {
    if (!variants.contains(v)) variants << v;
  }
  return variants;
}

QMessageBox::Icon IconOf(MsgKind kind) {
  switch (kind) {
    case MsgKind::Information: return QMessageBox::Information;
    case MsgKind::Warning: return QMessageBox::Warning;
    case MsgKind::Error: return QMessageBox::Critical;
    case MsgKind::Confirmation: return QMessageBox::Question;
    case MsgKind::Plain: break;
  }
  return QMessageBox::NoIcon;
}

void ShowPreview(QLabel* preview, const QString& path) {
  QImageReader reader(path);
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kPreviewSide || size.height() > kPreviewSide)) {
    reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
  }
  const QImage image = reader.read();
  preview->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

// A label beside the file list that shows the picture under the cursor.
void AddPreview(QFileDialog& dialog) {
  auto* preview = new QLabel(&dialog);
  preview->setObjectName("picturePreview");
  preview->setFixedSize(kPreviewSide, kPreviewSide);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(preview, 1, grid->columnCount(), 2, 1);
  }
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                   [preview](const QString& path) { ShowPreview(preview, path); });
}

// The one local file of a drag, or nothing: the window opens one file at a
// time, and a remote address or several files are refused at once.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
  return urls.first().toLocalFile();
}

// Takes files dropped on a form's window to the form's OnDropFile. The drop
// is answered at once and the handler runs from the event loop afterwards,
// so that its message boxes do not keep the file manager's drag waiting.
class DropFilter : public QObject {
 public:
  DropFilter(QtBackend& backend, Form& form, QWidget* window) : QObject(window), backend_(backend), form_(form) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (form_.OnDropFile && DroppedFile(drag->mimeData())) {
          drag->acceptProposedAction();
        } else {
          drag->ignore();
        }
        return true;
      }
      case QEvent::Drop: Drop(*static_cast<QDropEvent*>(event)); return true;
      default: return false;
    }
  }

 private:
  void Drop(QDropEvent& drop) {
    const std::optional<QString> file = DroppedFile(drop.mimeData());
    if (!form_.OnDropFile || !file) {
      drop.ignore();
      return;
    }
    drop.acceptProposedAction();
    const std::string path = QFile::encodeName(*file).toStdString();
    QTimer::singleShot(0, this, [this, path] {
      backend_.DispatchEvent([this, &path] {
        if (form_.OnDropFile) form_.OnDropFile(path);
      });
    });
  }

  QtBackend& backend_;
  Form& form_;
};

// Asks a form's OnCloseQuery before its window closes, whether the user
// closes it or the program does; a refusal keeps the window as it is.
class CloseFilter : public QObject {
 public:
  CloseFilter(QtBackend& backend, Form& form, QWidget* window) : QObject(window), backend_(backend), form_(form) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close || !form_.OnCloseQuery) return false;
    bool accepted = false;  // a query that fails keeps the window open
    backend_.DispatchEvent([this, &accepted] { accepted = form_.OnCloseQuery(); });
    if (accepted) return false;
    event->ignore();
    return true;
  }

 private:
  QtBackend& backend_;
  Form& form_;
};

QWidget* CreateWidget(QtBackend& backend, Control& control, QWidget* container) {
  const auto press = [&backend](auto& model) {
    return [&backend, &model](ShiftState shift, int x, int y) {
      backend.DispatchEvent([&model, shift, x, y] { model.UserMouseDown(shift, x, y); });
    };
  };
  switch (control.Kind()) {
    case ControlKind::PageControl: return new QTabWidget(container);
    case ControlKind::TabSheet: {
      auto* page = new QWidget;
      if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        tabs->addTab(page, ShownCaption(control.Caption()));
      } else {
        page->setParent(container);
      }
      return page;
    }
    case ControlKind::GroupBox: return new QGroupBox(container);
    case ControlKind::Label: {
      auto* label = new QLabel(container);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(false);
      label->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
      return label;
    }
    case ControlKind::ListBox: return new FocusFrameList(container);
    case ControlKind::ListView: {
      auto* table = new QTreeWidget(container);
      table->setRootIsDecorated(false);
      table->setUniformRowHeights(true);
      table->setSelectionMode(static_cast<const ListView&>(control).MultiSelect
                                  ? QAbstractItemView::ExtendedSelection
                                  : QAbstractItemView::SingleSelection);
      // No focus frame across the whole row: Fusion lays it as a tint over
      // every cell, and a swatch would show another colour.
      table->setAllColumnsShowFocus(false);
      table->header()->setSectionsClickable(true);
      table->header()->setSortIndicatorShown(true);
      table->header()->setStretchLastSection(true);
      return table;
    }
    case ControlKind::Button: return new QPushButton(container);
    case ControlKind::CheckBox: return new QCheckBox(container);
    case ControlKind::Shape: {
      auto& shape = static_cast<Shape&>(control);
      return new ShapeWidget(shape, press(shape), container);
    }
    case ControlKind::Panel: return new PanelWidget(static_cast<Panel&>(control), container);
    case ControlKind::Image: {
      auto& image = static_cast<Image&>(control);
      auto* widget = new ImageWidget(image, press(image), container);
      if (image.OnMouseMove) {
        widget->ReportMoves(
            [&backend, &image](ShiftState shift, int x, int y) {
              backend.DispatchEvent([&image, shift, x, y] { image.UserMouseMove(shift, x, y); });
            },
            [&backend, &image] { backend.DispatchEvent([&image] { image.UserMouseLeave(); }); });
      }
      return widget;
    }
    case ControlKind::ComboBox: {
      auto* box = new QComboBox(container);
      box->setEditable(false);
      return box;
    }
    case ControlKind::ScrollCanvas:
      return new ScrollCanvasWidget(
          static_cast<ScrollCanvas&>(control),
          [&backend](const std::function<void()>& handler) { backend.DispatchEvent(handler); }, container);
    case ControlKind::CellGrid:
      return new CellGridWidget(
          static_cast<CellGrid&>(control),
          [&backend](const std::function<void()>& handler) { backend.DispatchEvent(handler); }, container);
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(container);
      edit->setClearButtonEnabled(true);
      return edit;
    }
    case ControlKind::StatusBar: {
      // Below the client area, in the window's own layout: the window grows
      // and the client area keeps its size.
      auto* line = new StatusLineWidget(container);
      QWidget* window = container->parentWidget();
      if (window != nullptr && window->layout() != nullptr) window->layout()->addWidget(line);
      return line;
    }
    case ControlKind::Form: break;
  }
  return new QWidget(container);
}

// Tells a resizable form the new size of its client area when the user (or
// the window manager) resized its window.
class ResizeFilter : public QObject {
 public:
  ResizeFilter(QtBackend& backend, Form& form, QWidget* client)
      : QObject(client), backend_(backend), form_(form) {
    client->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    const QSize size = static_cast<QWidget*>(watched)->size();
    const Rect& b = form_.Bounds();
    if (size.width() != b.width || size.height() != b.height) {
      backend_.DispatchEvent([this, size] { form_.UserResize(size.width(), size.height()); });
    }
    return false;
  }

 private:
  QtBackend& backend_;
  Form& form_;
};

// Saves a window's place a moment after the user stops moving or resizing
// it, and at once when it hides.
class PlaceKeeper : public QObject {
 public:
  PlaceKeeper(QtBackend& backend, const Form& form, QWidget* window)
      : QObject(window), backend_(backend), form_(form) {
    timer_.setSingleShot(true);
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, [this] { backend_.SaveWindowPlace(form_); });
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto* window = static_cast<QWidget*>(watched);
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && window->isVisible()) timer_.start();
    if (event->type() == QEvent::Hide) {
      timer_.stop();
      backend_.SaveWindowPlace(form_);
    }
    return false;
  }

 private:
  QtBackend& backend_;
  const Form& form_;
  QTimer timer_;
};

Rect RectOf(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

}  // namespace

// A key pressed in a form's window goes to the form's OnKeyDown before the
// control with the focus sees it (a combo box would take letters for its
// own search). Keys the form does not use go on as usual.
class KeyFilter : public QObject {
 public:
  explicit KeyFilter(QtBackend& backend) : backend_(backend) { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // A key the form does not use travels on up from the focus widget and
    // comes here again: the form's answer is the same each time.
    auto* widget = static_cast<QWidget*>(watched);
    if (OpenMenuBarOnF10(widget->window(), *static_cast<QKeyEvent*>(event))) return true;
    Form* form = backend_.FormOfWindow(widget->window());
    if (form == nullptr || !form->OnKeyDown) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A line being typed in keeps its editing keys (arrows, Enter, letters);
    // only keys with Ctrl may be the form's.
    if (qobject_cast<QLineEdit*>(widget) != nullptr && !(key->modifiers() & Qt::ControlModifier)) return false;
    const std::string keys = KeysOf(*key);
    if (keys.empty()) return false;
    bool used = false;
    backend_.DispatchEvent([form, &keys, &used] { used = form->UserKeyDown(keys); });
    return used;
  }

 private:
  // F10 opens the first menu of the window's menu bar, as on the desktops;
  // the arrows then go on through the menus.
  static bool OpenMenuBarOnF10(QWidget* window, const QKeyEvent& key) {
    if (key.key() != Qt::Key_F10 || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    QMenuBar* bar = window->layout() != nullptr ? qobject_cast<QMenuBar*>(window->layout()->menuBar()) : nullptr;
    if (bar == nullptr) return false;
    for (QAction* action : bar->actions()) {
      if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
        bar->setFocus(Qt::MenuBarFocusReason);
        bar->setActiveAction(action);
        return true;
      }
    }
    return false;
  }

  // "Shift+B", "[", "Esc"; empty for a modifier key alone.
  static std::string KeysOf(const QKeyEvent& key) {
    switch (key.key()) {
      case Qt::Key_Shift:
      case Qt::Key_Control:
      case Qt::Key_Alt:
      case Qt::Key_Meta:
      case Qt::Key_AltGr:
      case Qt::Key_unknown: return {};
      default: break;
    }
    // A key reached through AltGr ("[" on many layouts) counts as itself.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key.key())))
        .toString(QKeySequence::PortableText)
        .toStdString();
  }

  QtBackend& backend_;
};

// Every box and dialog of the program is modal. When one closes, the window
// that had the keyboard before it (the main window, the zoom or the usage
// window, or a dialog under a nested box) takes it back: without a window
// manager nobody else gives it back, and the user's next key would be lost
// until a click. One watcher for the whole application covers every box,
// Qt's own ones (colour, file) included.
class FocusAfterBoxes : public QObject {
 public:
  FocusAfterBoxes() { qApp->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    if (!watched->isWidgetType()) return false;
    auto* box = static_cast<QWidget*>(watched);
    if (!box->isWindow() || box->windowModality() == Qt::NonModal) return false;
    if (event->type() == QEvent::Show) {
      Remember(box);
    } else {
      GiveBack(box);
    }
    return false;
  }

 private:
  struct Shown {
    QPointer<QWidget> box;
    QPointer<QWidget> before;
  };

  void Remember(QWidget* box) {
    QWidget* before = QApplication::activeWindow();
    if ((before == nullptr || before == box) && box->parentWidget() != nullptr) before = box->parentWidget()->window();
    Forget(box);
    shown_.push_back({box, before});
  }

  // By the time the box's hide event comes its window is gone from the
  // screen and from the list of modal windows.
  void GiveBack(QWidget* box) {
    QPointer<QWidget> before;
    for (const Shown& shown : shown_) {
      if (shown.box == box) before = shown.before;
    }
    Forget(box);
    if (before == nullptr || !before->isVisible()) return;
    // Another box still up keeps the keyboard, unless it is the one this
    // box was asked from.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != before) return;
    before->activateWindow();
  }

  void Forget(QWidget* box) {
    std::erase_if(shown_, [box](const Shown& shown) { return shown.box == nullptr || shown.box == box; });
  }

  std::vector<Shown> shown_;
};

QtBackend::QtBackend() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    QApplication::setFont(WindowFont());
    if (dynamic_cast<MnemonicsOnAltStyle*>(QApplication::style()) == nullptr) {
      QApplication::setStyle(new MnemonicsOnAltStyle(QApplication::style()->name()));
    }
    key_filter_ = std::make_unique<KeyFilter>(*this);
    focus_after_boxes_ = std::make_unique<FocusAfterBoxes>();
    // The windows still open when the program ends keep their places.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &timers_, [this] {
      for (const auto& [form, window] : windows_) {
        if (window != nullptr && window->isVisible()) SaveWindowPlace(*form);
      }
    });
  }
}

Form* QtBackend::FormOfWindow(const QWidget* window) const {
  for (const auto& [form, shown] : windows_) {
    if (shown == window) return const_cast<Form*>(form);
  }
  return nullptr;
}

Bitmap QtBackend::IconBitmap(const QIcon& icon, int side, Colour background) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(QColor(RedOf(background), GreenOf(background), BlueOf(background)));
  {
    QPainter painter(&image);
    icon.paint(&painter, 0, 0, side, side);
  }
  const QImage alpha = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32).scaled(side, side);
  Bitmap bitmap(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool clear = qAlpha(alpha.pixel(x, y)) == 0;
      bitmap.SetPixel(x, y, clear ? kIconKey : Rgb(c.red(), c.green(), c.blue()));
    }
  }
  return bitmap;
}

QtBackend::~QtBackend() {
  for (auto& [form, window] : windows_) delete window.data();
  for (auto& peer : control_peers_) peer->Detach();
  for (auto& peer : menu_peers_) peer->Detach();
}

// ---- building ----

void QtBackend::Realize(Form& form) {
  const auto found = windows_.find(&form);
  if (found == windows_.end() || found->second == nullptr) {
    BuildWindow(form, false);
  } else {
    BuildChildren(form, widgets_[&form]);
  }
}

QWidget* QtBackend::BuildWindow(Form& form, bool dialog) {
  QWidget* window = dialog ? new QDialog : new QWidget;
  SetWindowFlags(window, dialog, form.Resizable());
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (!form.Menu().Items().empty()) layout->setMenuBar(BuildMenuBar(form.Menu(), window));
  auto* client = new QWidget;
  layout->addWidget(client);
  if (!form.Resizable()) layout->setSizeConstraint(QLayout::SetFixedSize);
  windows_[&form] = window;
  widgets_[&form] = client;

  if (!dialog) {
    new DropFilter(*this, form, window);
    new CloseFilter(*this, form, window);
  }
  if (form.Resizable()) new ResizeFilter(*this, form, client);
  auto peer = std::make_unique<ControlPeer>(*this, form, client);
  peer->SetWindow(window);
  BuildChildren(form, client);
  peer->SyncAll();
  form.AttachPeer(peer.get());
  control_peers_.push_back(std::move(peer));
  return window;
}

QMenuBar* QtBackend::BuildMenuBar(MenuItem& root, QWidget* window) {
  auto* bar = new QMenuBar(window);
  for (const auto& child : root.Items()) {
    MenuItem& item = *child;
    if (item.IsSeparator()) {
      bar->addSeparator();
      continue;
    }
    QMenu* menu = nullptr;
    QAction* action = nullptr;
    if (item.Items().empty()) {
      action = bar->addAction(ShownCaption(item.Caption()));
    } else {
      menu = bar->addMenu(ShownCaption(item.Caption()));
      action = menu->menuAction();
      BuildMenuItems(item, *menu);
    }
    auto peer = std::make_unique<MenuPeer>(*this, item, action, menu);
    peer->SyncAll();
    item.AttachPeer(peer.get());
    menu_peers_.push_back(std::move(peer));
  }
  return bar;
}

void QtBackend::BuildMenuItems(MenuItem& parent, QMenu& menu) {
  for (const auto& child : parent.Items()) {
    MenuItem& item = *child;
    QMenu* submenu = nullptr;
    QAction* action = nullptr;
    if (item.IsSeparator()) {
      action = menu.addSeparator();
    } else if (item.Items().empty()) {
      action = menu.addAction(ShownCaption(item.Caption()));
    } else {
      submenu = menu.addMenu(ShownCaption(item.Caption()));
      action = submenu->menuAction();
      BuildMenuItems(item, *submenu);
    }
    auto peer = std::make_unique<MenuPeer>(*this, item, action, submenu);
    peer->SyncAll();
    item.AttachPeer(peer.get());
    menu_peers_.push_back(std::move(peer));
  }
}

void QtBackend::BuildChildren(Control& control, QWidget* container) {
  for (const auto& child : control.Children()) BuildControl(*child, container);
}

void QtBackend::BuildControl(Control& control, QWidget* container) {
  const auto found = widgets_.find(&control);
  if (found != widgets_.end() && found->second != nullptr) {
    if (!unbuilt_pages_.contains(&control)) BuildChildren(control, found->second);
    return;
  }
  QWidget* widget = CreateWidget(*this, control, container);
  widgets_[&control] = widget;
  auto peer = std::make_unique<ControlPeer>(*this, control, widget);
  if (control.Kind() == ControlKind::TabSheet) peer->SetTabs(qobject_cast<QTabWidget*>(container));
  // Children first: a page control can show its active page only once the
  // pages exist.
  if (BuildsLater(control)) {
    unbuilt_pages_[&control] = &control;
  } else {
    BuildChildren(control, widget);
  }
  if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    // Before the page's own handlers run, and before it paints.
    QObject::connect(tabs, &QTabWidget::currentChanged, tabs,
                     [this, tabs](int index) { BuildPageOfWidget(tabs->widget(index)); });
  }
  peer->Connect();
  peer->SyncAll();
  control.AttachPeer(peer.get());
  control_peers_.push_back(std::move(peer));
}

bool QtBackend::BuildsLater(const Control& control) const {
  if (control.Kind() != ControlKind::TabSheet || control.Parent() == nullptr ||
      control.Parent()->Kind() != ControlKind::PageControl)
    return false;
  const TabSheet* shown = static_cast<const PageControl*>(control.Parent())->ActivePage();
  return shown != nullptr && shown != &control;
}

void QtBackend::BuildPageOfWidget(const QWidget* page) {
  for (const auto& [model, control] : unbuilt_pages_) {
    const auto found = widgets_.find(model);
    if (found == widgets_.end() || found->second != page) continue;
    BuildPagesAbove(*control);
    return;
  }
}

// Builds the unbuilt page that holds `control` (or is it), outermost first.
void QtBackend::BuildPagesAbove(const Control& control) {
  for (bool built = true; built;) {
    built = false;
    const Control* outermost = nullptr;
    for (const Control* up = &control; up != nullptr; up = up->Parent())
      if (unbuilt_pages_.contains(up)) outermost = up;
    if (outermost == nullptr) return;
    Control* page = unbuilt_pages_[outermost];
    unbuilt_pages_.erase(outermost);
    if (QWidget* widget = widgets_[page]) {
      BuildChildren(*page, widget);
      built = true;
    }
  }
}

// Called while the control is being destroyed: its derived part is gone
// already, so it is compared by address only.
void QtBackend::Forget(const Control& control) {
  widgets_.erase(&control);
  unbuilt_pages_.erase(&control);
  std::erase_if(windows_, [&control](const auto& entry) {
    return static_cast<const void*>(entry.first) == static_cast<const void*>(&control);
  });
}

// Takes a form off the screen so that it can be built again as another kind
// of window; the model keeps every property.
void QtBackend::Unrealize(Form& form) {
  for (auto& peer : control_peers_) {
    Control* model = peer->Model();
    if (model == nullptr) continue;
    Control* up = model;
    while (up->Parent() != nullptr) up = up->Parent();
    if (up != &form) continue;
    widgets_.erase(model);
    unbuilt_pages_.erase(model);
    peer->Detach();
  }
  for (auto& peer : menu_peers_) {
    MenuItem* item = peer->Model();
    if (item == nullptr) continue;
    MenuItem* up = item;
    while (up->Parent() != nullptr) up = up->Parent();
    if (up == &form.Menu()) peer->Detach();
  }
  delete windows_[&form].data();
  windows_.erase(&form);
}

QWidget* QtBackend::WidgetOf(const Control& control) const {
  // Building what waits changes no control: to the caller it is as if it
  // had been built all along.
  if (!unbuilt_pages_.empty()) const_cast<QtBackend*>(this)->BuildPagesAbove(control);
  const auto found = widgets_.find(&control);
  return found == widgets_.end() ? nullptr : found->second.data();
}

QWidget* QtBackend::WindowOf(const Form& form) const {
  const auto found = windows_.find(&form);
  return found == windows_.end() ? nullptr : found->second.data();
}

bool QtBackend::SaveScreenshot(const Form& form, const std::string& png_path) {
  QWidget* window = WindowOf(form);
  if (window == nullptr) return false;
  window->ensurePolished();
  if (QLayout* layout = window->layout()) layout->activate();
  return window->grab().save(QFile::decodeName(png_path.c_str()), "PNG");
}

// ---- running ----

void QtBackend::DispatchEvent(const std::function<void()>& handler) {
  if (app_ != nullptr) {
    app_->Dispatch(handler);
  } else {
    Application fallback(*this);
    fallback.Dispatch(handler);
  }
  EndModalIfDone();
}

void QtBackend::EndModalIfDone() {
  if (modal_forms_.empty()) return;
  Form* form = modal_forms_.back();
  if (form->ModalResult() == 0) return;
  if (auto* dialog = qobject_cast<QDialog*>(WindowOf(*form))) dialog->done(form->ModalResult());
}

void QtBackend::Place(const Form& form, QWidget* window) {
  if (QLayout* layout = window->layout()) layout->activate();
  window->adjustSize();
  if (!form.CentreOnScreen()) {
    window->move(form.Bounds().left, form.Bounds().top);
    KeepOnScreen(window);
    return;
  }
  const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect frame = window->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

namespace {

std::string PlaceKey(const Form& form) { return "windows/" + form.Name(); }

}  // namespace

void QtBackend::SaveWindowPlace(const Form& form) {
  const QWidget* window = WindowOf(form);
  if (window_places_ == nullptr || window == nullptr) return;
  const Rect place{window->x(), window->y(), window->width(), window->height()};
  const std::vector<std::string> kept = window_places_->List(PlaceKey(form));
  if (kept.size() == 1 && kept[0] == PlaceText(place)) return;
  window_places_->SetList(PlaceKey(form), {PlaceText(place)});
}

void QtBackend::PlaceBesideOthers(const Form& form, QWidget* window) {
  if (QLayout* layout = window->layout()) layout->activate();
  if (!form.Resizable()) window->adjustSize();
  const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  const Rect area = screen != nullptr ? RectOf(screen->availableGeometry()) : Rect{0, 0, 1 << 15, 1 << 15};
  // The frame a window manager adds, as it added it to the windows shown.
  QSize frame_extra(0, 0);
  std::vector<Rect> others;
  for (const auto& [shown_form, shown] : windows_) {
    if (shown == nullptr || shown == window || !shown->isVisible() || qobject_cast<QDialog*>(shown) != nullptr)
      continue;
    others.push_back(RectOf(shown->frameGeometry()));
    frame_extra = shown->frameGeometry().size() - shown->size();
  }
  const std::vector<std::string> kept =
      window_places_ != nullptr ? window_places_->List(PlaceKey(form)) : std::vector<std::string>{};
  const std::optional<Rect> place = kept.size() == 1 ? PlaceOfText(kept[0]) : std::nullopt;
  if (place) {
    if (form.Resizable()) window->resize(place->width, place->height);
    const Rect frame{place->left, place->top, window->width() + frame_extra.width(),
                     window->height() + frame_extra.height()};
    const Rect on_screen = KeepWithin(frame, area);
    window->move(on_screen.left, on_screen.top);
  } else {
    const Rect beside = PlaceBeside(others, window->width() + frame_extra.width(),
                                    window->height() + frame_extra.height(), area);
    window->move(beside.left, beside.top);
  }
  new PlaceKeeper(*this, form, window);
}

namespace {

// A window manager adds its frame (the title bar) only once the window shows:
// a window that fitted without it may then reach past the screen's edge. It
// is moved fully onto the screen then; one that fits stays where it is.
void KeepFrameOnScreenOnceShown(QWidget* window) {
  for (const int after : {150, 600}) {
    QTimer::singleShot(after, window, [window] {
      const QScreen* screen = window->screen();
      if (screen == nullptr || !window->isVisible()) return;
      if (!screen->availableGeometry().contains(window->frameGeometry())) KeepOnScreen(window);
    });
  }
}

}  // namespace

int QtBackend::Run(Form& main_form) {
  Realize(main_form);
  QWidget* window = WindowOf(main_form);
  if (main_form.OnShow) DispatchEvent(main_form.OnShow);
  Place(main_form, window);
  window->show();
  KeepFrameOnScreenOnceShown(window);
  return QApplication::exec();
}

// A form shown this way lives beside the main window: closing it hides it,
// and it does not keep the program running once the main window closed.
void QtBackend::Show(Form& form) {
  QWidget* window = WindowOf(form);
  if (qobject_cast<QDialog*>(window) != nullptr) {
    Unrealize(form);
    window = nullptr;
  }
  const bool first = window == nullptr;
  if (first) {
    window = BuildWindow(form, false);
    window->setAttribute(Qt::WA_QuitOnClose, false);
  }
  if (form.OnShow) form.OnShow();
  if (first) PlaceBesideOthers(form, window);
  window->show();
  if (first) KeepFrameOnScreenOnceShown(window);
  window->raise();
  window->activateWindow();
}

void QtBackend::Close(Form& form) {
  if (QWidget* window = WindowOf(form)) window->close();
}

void QtBackend::ProcessMessages() { QCoreApplication::processEvents(); }

// The timers belong to the backend: none fires once it is gone.
void QtBackend::CallLater(int milliseconds, std::function<void()> task) {
  QTimer::singleShot(milliseconds, &timers_, [this, task = std::move(task)] { DispatchEvent(task); });
}

int QtBackend::ShowModal(Form& form) {
  auto* dialog = qobject_cast<QDialog*>(WindowOf(form));
  if (dialog == nullptr) {
    if (WindowOf(form) != nullptr) Unrealize(form);
    dialog = static_cast<QDialog*>(BuildWindow(form, true));
  } else {
    Realize(form);
  }
  form.SetModalResult(0);
  if (form.OnShow) form.OnShow();
  Place(form, dialog);
  modal_forms_.push_back(&form);
  dialog->exec();
  modal_forms_.pop_back();
  dialog->hide();
  return form.ModalResult() != 0 ? form.ModalResult() : kCancelResult;
}

// ---- boxes and dialogs ----

std::string QtBackend::Shown(const std::string& text) const { return english_texts_ ? InEnglish(text) : text; }

void QtBackend::ShowErrorBox(const std::string& title, const std::string& text) {
  if (error_box_hook) {
    error_box_hook(Shown(title), Shown(text));
    return;
  }
  QMessageBox::critical(ActiveWindow(), ToQString(Shown(title)), ToQString(Shown(text)));
}

MsgAnswer QtBackend::Message(MsgKind kind, const std::string& text, MsgButtons buttons) {
  if (message_hook) return message_hook(kind, Shown(text), buttons);
  const QString title = app_ != nullptr ? ToQString(Shown(app_->Title())) : QString();
  QMessageBox box(IconOf(kind), title, ToQString(Shown(text)), QMessageBox::NoButton, ActiveWindow());
  if (buttons == MsgButtons::RecoverDiscardLater) return AskRecoverDiscardLater(box);
  switch (buttons) {
    case MsgButtons::Yes: box.setDefaultButton(box.addButton(QMessageBox::Yes)); break;
    case MsgButtons::YesNo:
      box.setDefaultButton(box.addButton(QMessageBox::Yes));
      box.addButton(QMessageBox::No);
      break;
    case MsgButtons::YesNoDefaultNo:
      box.addButton(QMessageBox::Yes);
      box.setDefaultButton(box.addButton(QMessageBox::No));
      break;
    case MsgButtons::Ok: box.setDefaultButton(box.addButton(QMessageBox::Ok)); break;
    case MsgButtons::RecoverDiscardLater: break;
  }
  // Escape and the close button answer "closed", which is neither Yes nor No.
  QPushButton* closed = box.addButton(QMessageBox::Cancel);
  closed->hide();
  box.setEscapeButton(closed);
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Ok: return MsgAnswer::Ok;
    default: return MsgAnswer::Closed;
  }
}

MsgAnswer QtBackend::AskRecoverDiscardLater(QMessageBox& box) {
  QPushButton* recover = box.addButton(ToQString(Shown(kRecoverButton)), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(ToQString(Shown(kDiscardButton)), QMessageBox::DestructiveRole);
  QPushButton* later = box.addButton(ToQString(Shown(kLaterButton)), QMessageBox::RejectRole);
  box.setDefaultButton(recover);
  box.setEscapeButton(later);
  box.exec();
  if (box.clickedButton() == recover) return MsgAnswer::Recover;
  if (box.clickedButton() == discard) return MsgAnswer::Discard;
  return MsgAnswer::Later;
}

QStringList QtBackend::NameFilters(const std::string& filter) {
  const QStringList parts = ToQString(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
      for (const QString& variant : CaseVariants(pattern.trimmed())) {
        if (!variant.isEmpty() && !patterns.contains(variant)) patterns << variant;
      }
    }
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

std::unique_ptr<QFileDialog> QtBackend::MakeFileDialog(const FileDialogOptions& options, QWidget* parent) {
  auto dialog = std::make_unique<QFileDialog>(parent);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  // The captions already show their patterns; the case variants need not.
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  const QStringList filters = NameFilters(english_texts_ ? FilterInEnglish(options.filter) : options.filter);
  if (!filters.empty()) {
    dialog->setNameFilters(filters);
    const qsizetype index = std::clamp<qsizetype>(options.filter_index - 1, 0, filters.size() - 1);
    dialog->selectNameFilter(filters[index]);
  }
  QString suffix = ToQString(options.default_ext);
  if (suffix.startsWith("*")) suffix.remove(0, 1);
  if (suffix.startsWith(".")) suffix.remove(0, 1);
  dialog->setDefaultSuffix(suffix);
  if (!options.title.empty()) dialog->setWindowTitle(ToQString(Shown(options.title)));
  if (!options.initial_folder.empty()) {
    dialog->setDirectory(QFile::decodeName(options.initial_folder.c_str()));
  } else if (!last_folder_.isEmpty()) {
    dialog->setDirectory(last_folder_);
  }
  if (options.picture_preview) AddPreview(*dialog);
  return dialog;
}

std::optional<std::string> QtBackend::OpenFile(const FileDialogOptions& options) {
  std::optional<FileChoice> choice = ChooseFile(options);
  if (!choice) return std::nullopt;
  return std::move(choice->path);
}

namespace {

// The extension that entry `index` (from 0) of a filter string gives a
// file name: "*.gpl" gives "gpl"; a pattern with wildcards after its dot
// gives none.
QString SuffixOfEntry(const std::string& filter, qsizetype index) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  if (2 * index + 1 >= parts.size()) return {};
  const QString suffix = parts[2 * index + 1].section(';', 0, 0).trimmed().section('.', 1);
  return suffix.contains('*') || suffix.contains('?') ? QString() : suffix;
}

// The index of the chosen entry: the dialog gives its text without the
// patterns it added.
qsizetype ChosenEntry(const QFileDialog& dialog) {
  const QStringList filters = dialog.nameFilters();
  const QString chosen = dialog.selectedNameFilter();
  for (qsizetype i = 0; i < filters.size(); ++i)
    if (filters[i] == chosen || filters[i].startsWith(chosen + " (")) return i;
  return 0;
}

// Shows `base` with the chosen filter's extension, and changes the extension
// with the filter as long as the user left the base as it was.
void SuggestName(QFileDialog& dialog, const QString& base, const std::string& filter) {
  const auto named = [base, filter, &dialog] {
    const QString suffix = SuffixOfEntry(filter, ChosenEntry(dialog));
    return suffix.isEmpty() ? base : base + "." + suffix;
  };
  dialog.selectFile(named());
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, base, named] {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (edit != nullptr && QFileInfo(edit->text()).completeBaseName() == base) edit->setText(named());
  });
}

}  // namespace

std::optional<FileChoice> QtBackend::ChooseFile(const FileDialogOptions& options) {
  if (file_dialog_hook) return file_dialog_hook(options);
  const auto dialog = MakeFileDialog(options, ActiveWindow());
  if (options.save) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QFileDialog* d = dialog.get();
    d->setDefaultSuffix(SuffixOfEntry(options.filter, ChosenEntry(*d)));
    QObject::connect(d, &QFileDialog::filterSelected, d, [d, filter = options.filter] {
      d->setDefaultSuffix(SuffixOfEntry(filter, ChosenEntry(*d)));
    });
    if (!options.suggested_name.empty()) SuggestName(*d, ToQString(options.suggested_name), options.filter);
  }
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  last_folder_ = dialog->directory().absolutePath();
  return FileChoice{QFile::encodeName(chosen.first()).toStdString(), static_cast<int>(ChosenEntry(*dialog)) + 1};
}

// Qt's colour dialog always shows its custom-colour part, which is what the
// old toolkit's "full open" asked for.
std::optional<Colour> QtBackend::ChooseColour(Colour initial, bool) {
  if (colour_dialog_hook) return colour_dialog_hook(initial);
  QColorDialog dialog(ToQColor(initial), ActiveWindow());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return FromQColor(dialog.selectedColor());
}

}  // namespace ui
