#pragma once
// The widgets that Qt has no ready-made equivalent for: they paint our model
// controls as the old toolkit did and report mouse presses in its terms.
#include <QAbstractScrollArea>
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QStatusBar>
#include <QListWidget>
#include <QWidget>
#include <functional>

#include "ui/controls.h"

class QLabel;
class QMouseEvent;
class QPainter;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace ui {

// The translation context of every caption (see app/translations).
inline constexpr const char* kCaptionContext = "Velmorant";
// A caption as the window shows it: its translation when a translator for it
// is installed, else as written.
QString ShownCaption(const std::string& caption);

QColor ToQColor(Colour c);
Colour FromQColor(const QColor& c);
// Mouse buttons held and modifier keys of a press, as our handlers see them.
ShiftState ShiftOf(const QMouseEvent& event);
// The bitmap as Qt paints it; with `transparent`, the pixels that have the
// colour of the bottom-left pixel get alpha 0.
QImage ToQImage(const Bitmap& bitmap, bool transparent);
// The same for the part `part` of the bitmap (clipped to it); the key colour
// is still the whole bitmap's bottom-left pixel.
QImage ToQImage(const Bitmap& bitmap, const QRect& part, bool transparent);

using PressHandler = std::function<void(ShiftState, int x, int y)>;

class ShapeWidget : public QWidget {
 public:
  ShapeWidget(const Shape& shape, PressHandler on_press, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void PaintFocusRing(QPainter& painter);
  void PaintSelectionRing(QPainter& painter);
  const Shape& shape_;
  PressHandler on_press_;
};

// A list box that shows that it has the keyboard focus: a frame in the
// highlight colour round it, which the style alone does not draw.
class FocusFrameList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

class ImageWidget : public QWidget {
 public:
  ImageWidget(const Image& image, PressHandler on_press, QWidget* parent);
  // Moves over the image and its leaving, reported while set.
  void ReportMoves(PressHandler on_move, std::function<void()> on_leave);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPoint OnBitmap(QPoint at) const;
  const Image& image_;
  PressHandler on_press_;
  PressHandler on_move_;
  std::function<void()> on_leave_;
};

// Shows the part of a scroll canvas's picture that the owner drew, with
// scroll bars over the whole picture; reports scrolling, resizing and the
// mouse through `dispatch`, in the control's coordinates.
class ScrollCanvasWidget : public QAbstractScrollArea {
 public:
  using Dispatch = std::function<void(const std::function<void()>&)>;
  ScrollCanvasWidget(ScrollCanvas& canvas, Dispatch dispatch, QWidget* parent);
  // Shows the model's picture size and origin on the scroll bars.
  void SyncScrollBars();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  ScrollCanvas& canvas_;
  Dispatch dispatch_;
  bool syncing_ = false;
};

// Paints the cells of a cell grid that lie in the part to paint, with a
// vertical scroll bar over the whole grid; reports scrolling, resizing,
// clicks and files dropped on a cell through `dispatch`.
class CellGridWidget : public QAbstractScrollArea {
 public:
  using Dispatch = std::function<void(const std::function<void()>&)>;
  CellGridWidget(CellGrid& grid, Dispatch dispatch, QWidget* parent);
  // Shows the model's height and scroll position on the scroll bar.
  void SyncScrollBar();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PaintCell(QPainter& painter, int cell);

  CellGrid& grid_;
  Dispatch dispatch_;
  bool syncing_ = false;
};

class PanelWidget : public QFrame {
 public:
  PanelWidget(const ui::Panel& panel, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ui::Panel& panel_;
};

// A status bar's line: its text on the left, its right text as a permanent
// part on the right, red while the model asks for an alert.
class StatusLineWidget : public QStatusBar {
 public:
  explicit StatusLineWidget(QWidget* parent);
  void Show(const StatusBar& model);
  QLabel* LeftLabel() const { return left_; }
  QLabel* RightLabel() const { return right_; }
  QLabel* MarkLabel() const { return mark_; }

 private:
  QLabel* left_;
  QLabel* mark_;
  QLabel* right_;
};

}  // namespace ui
