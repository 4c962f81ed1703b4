/*
 * Finds captions that are cut off on screen by comparing the width of each text in its widget's
 * font with the room the widget gives it. CutCaptions walks the control tree below a parent,
 * children first, and collects cut column headings, tab texts and the widget's own caption in one
 * list; an empty list means that everything it measured fits. RoomFor asks the style for check
 * boxes and push buttons and uses the geometry for the rest, with labels also limited by their
 * neighbours. All of it reads current geometry, so the window has to be laid out and shown first.
 */
#include "caption_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QHeaderView>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>

namespace velmorant::testing {
namespace {

// Where a label's text runs into a visible sibling that starts to its right
// on the rows the label covers.
int RoomBeforeNextSibling(QWidget& label, int room) {
  const QRect own = label.geometry();
  for (QObject* object : label.parentWidget()->children()) {
    auto* other = qobject_cast<QWidget*>(object);
    // Children that are not widgets, such as layouts, give null. A child that is a window has its
    // geometry in screen coordinates, which can't be compared with the label's.
    if (other == nullptr || other == &label || !other->isVisible() || other->isWindow()) continue;
    const QRect r = other->geometry();
    // QRect's bottom is the last row inside the rectangle, so <= counts a single shared row as
    // overlap.
    const bool same_rows = r.top() <= own.bottom() && r.bottom() >= own.top();
    // With the label at x = 10 and a sibling at x = 90, the text has 80 pixels however wide the
    // label is. The nearest such sibling decides.
    if (same_rows && r.left() > own.left()) room = std::min(room, r.left() - own.left());
  }
  return room;
}

// The room the widget leaves for its caption.
int RoomFor(QWidget& widget) {
  if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // The contents rectangle leaves out the indicator, so the box's full width would promise too
    // much.
    return box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
  }
  if (auto* button = qobject_cast<QPushButton*>(&widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
  }
  // A parent clips its children, so a widget that reaches past the right edge has less room than
  // its width. At x = 20 in a parent 300 wide, 278 remain. The widget must have a parent.
  const int parent_room = widget.parentWidget()->width() - 2 - widget.x();
  const int room = std::min(widget.width(), parent_room);
  return qobject_cast<QLabel*>(&widget) != nullptr ? RoomBeforeNextSibling(widget, room) : room;
}

QString TextOf(QWidget& widget) {
  if (auto* label = qobject_cast<QLabel*>(&widget)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(&widget)) return button->text();
  // An empty text tells CutCaptions that there is no caption to measure.
  return {};
}

std::vector<std::string> CutTabs(QTabWidget& tabs) {
  std::vector<std::string> cut;
  for (int i = 0; i < tabs.count(); ++i) {
    const int needed = tabs.tabBar()->fontMetrics().horizontalAdvance(tabs.tabText(i));
    if (needed > tabs.tabBar()->tabRect(i).width()) cut.push_back(tabs.tabText(i).toStdString());
  }
  return cut;
}

// A list's column headings, each within its column (the sort arrow and the
// margins take room too).
std::vector<std::string> CutHeadings(QTreeWidget& table) {
  std::vector<std::string> cut;
  QHeaderView* header = table.header();
  // The arrow's width is counted for every column, sorted or not, so a heading that passes still
  // fits when its column becomes the sorted one.
  const int arrow = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
  // Twice, for the margins on both sides.
  const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int i = 0; i < table.columnCount(); ++i) {
    const QString text = table.headerItem()->text(i);
    const int needed = header->fontMetrics().horizontalAdvance(text) + arrow + margin;
    if (needed > header->sectionSize(i)) cut.push_back(text.toStdString());
  }
  return cut;
}

}  // namespace

std::vector<std::string> CutCaptions(ui::QtBackend& backend, ui::Control& parent) {
  std::vector<std::string> cut;
  for (const std::unique_ptr<ui::Control>& child : parent.Children()) {
    ui::Control* c = child.get();
    // Comes before the test for a widget, so children of a control without one are still checked.
    // The parent passed in is never measured itself.
    const std::vector<std::string> below = CutCaptions(backend, *c);
    cut.insert(cut.end(), below.begin(), below.end());
    QWidget* widget = backend.WidgetOf(*c);
    if (widget == nullptr) continue;
    if (auto* table = qobject_cast<QTreeWidget*>(widget)) {
      const std::vector<std::string> headings = CutHeadings(*table);
      cut.insert(cut.end(), headings.begin(), headings.end());
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      const std::vector<std::string> tab_texts = CutTabs(*tabs);
      cut.insert(cut.end(), tab_texts.begin(), tab_texts.end());
    }
    const QString text = TextOf(*widget);
    // Headings and tabs were handled above, so they are checked even when the control is hidden;
    // its own caption is not.
    if (text.isEmpty() || !c->Visible()) continue;
    // An ampersand marks the shortcut letter and isn't drawn as such: "&Open" is measured as
    // "Open".
    const int needed = widget->fontMetrics().horizontalAdvance(QString(text).remove('&'));
    // A text exactly as wide as its room fits.
    if (needed > RoomFor(*widget)) {
      cut.push_back(c->Name() + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) + ", has " +
                    std::to_string(RoomFor(*widget)));
    }
  }
  return cut;
}

}  // namespace velmorant::testing
