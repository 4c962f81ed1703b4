/*
 * Paints the model controls with QPainter and turns Qt's input events into calls on them. The
 * widgets keep references to their models, which must outlive them, and read the state afresh at
 * each paint; the status line instead copies its texts into labels when Show is called. Shapes and
 * images report presses through plain handlers, while the two scrolling widgets pass each user
 * action to the model through dispatch_. In those two, the model holds the scroll position: the
 * bars are set from it under syncing_, and only a change made outside such a sync is reported
 * back.
 */
#include "ui/qt/qt_widgets.h"

#include <span>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <optional>
#include <utility>

namespace ui {

QString ShownCaption(const std::string& caption) {
  return QCoreApplication::translate(kCaptionContext, caption.c_str());
}

QColor ToQColor(Colour c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

Colour FromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }

ShiftState ShiftOf(const QMouseEvent& event) {
  ShiftState shift = 0;
  // On a release Qt no longer counts the button among those held, and on a move button() is none;
  // the two together cover each kind of event.
  const Qt::MouseButtons buttons = event.buttons() | event.button();
  if (buttons & Qt::LeftButton) shift |= kLeft;
  if (buttons & Qt::RightButton) shift |= kRight;
  if (buttons & Qt::MiddleButton) shift |= kMiddle;
  const Qt::KeyboardModifiers keys = event.modifiers();
  if (keys & Qt::ShiftModifier) shift |= kShift;
  if (keys & Qt::ControlModifier) shift |= kCtrl;
  if (keys & Qt::AltModifier) shift |= kAlt;
  return shift;
}

QImage ToQImage(const Bitmap& bitmap, bool transparent) {
  return ToQImage(bitmap, QRect(0, 0, bitmap.Width(), bitmap.Height()), transparent);
}

// The bitmap must not be empty, since the key pixel is read even when `transparent` is false; the
// paint methods check that first. The image has the size of the clipped part, so drawing it at
// part.topLeft() is right only while the part starts inside the bitmap or beyond its right or
// bottom edge. A part wholly outside gives a null image, which draws nothing.
QImage ToQImage(const Bitmap& bitmap, const QRect& part, bool transparent) {
  const QRect r = part.intersected(QRect(0, 0, bitmap.Width(), bitmap.Height()));
  QImage image(r.width(), r.height(), QImage::Format_ARGB32);
  const Colour key = bitmap.Pixel(0, bitmap.Height() - 1);
  const std::span<const Colour> pixels = bitmap.Data();
  for (int y = 0; y < r.height(); ++y) {
    // Format_ARGB32 keeps one 32-bit QRgb a pixel, which is what makes this cast fit.
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // r lies within the bitmap: a row at a time, without a check a pixel.
    const Colour* source =
        pixels.data() + static_cast<std::size_t>(r.top() + y) * static_cast<std::size_t>(bitmap.Width()) + r.left();
    for (int x = 0; x < r.width(); ++x) {
      const Colour c = source[x];
      const int alpha = transparent && c == key ? 0 : 255;
      row[x] = qRgba(RedOf(c), GreenOf(c), BlueOf(c), alpha);
    }
  }
  return image;
}

// ---- Shape ----

ShapeWidget::ShapeWidget(const Shape& shape, PressHandler on_press, QWidget* parent)
    : QWidget(parent), shape_(shape), on_press_(std::move(on_press)) {}

namespace {

// The box the old toolkit's shape fills: the whole control when an outline of
// some width is drawn (the outline lies inside it), one pixel less on the
// right and bottom when there is no outline or a hairline one.
QRect ShapeBox(const Shape& shape, const QSize& size) {
  // In a control of 20 by 20, a solid pen of width 2 gives a box of 20 by 20; a solid pen of width
  // 0, or no outline, gives 19 by 19.
  const bool full = shape.PenStyleOf() == PenStyle::Solid && shape.PenWidth() > 0;
  QRect box(0, 0, size.width() - (full ? 0 : 1), size.height() - (full ? 0 : 1));
  if (shape.Type() == ShapeType::Circle) {
    // The largest square that fits, centred: a box of 30 by 20 gives a side of 20 that starts 5
    // pixels in from the left.
    const int side = std::min(box.width(), box.height());
    box = QRect(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side, side);
  }
  return box;
}

}  // namespace

void ShapeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect box = ShapeBox(shape_, size());
  if (box.isEmpty()) return;
  const bool outlined = shape_.PenStyleOf() == PenStyle::Solid;
  // A solid pen of width 0 still draws a line of one pixel.
  const int pen = std::max(shape_.PenWidth(), 1);
  if (shape_.Type() == ShapeType::Rectangle) {
    if (!outlined) {
      painter.fillRect(box, ToQColor(shape_.BrushColour()));
    } else {
      // The outline is the whole box in the pen's colour with the inside painted over it, so its
      // edges fall on whole pixels. Where the pen leaves no inside, as with width 5 in a box of 10
      // by 10, only the pen's colour shows.
      painter.fillRect(box, ToQColor(shape_.PenColour()));
      const QRect inside = box.adjusted(pen, pen, -pen, -pen);
      if (!inside.isEmpty()) painter.fillRect(inside, ToQColor(shape_.BrushColour()));
    }
    // The order matters when both are shown: the black focus ring falls on the white selection
    // ring, both one pixel in, while the coloured selection ring two pixels in stays visible. Only
    // rectangles get these rings, as the circle's path below does not draw them.
    if (shape_.Selected()) PaintSelectionRing(painter);
    if (hasFocus()) PaintFocusRing(painter);
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(ToQColor(shape_.BrushColour()));
  QRectF path(box);
  if (outlined) {
    painter.setPen(QPen(ToQColor(shape_.PenColour()), pen));
    // A pen is centred on its path, so the path moves in by half the pen to keep the outline
    // within the box. With a pen of 2 and a box 20 wide the path runs from 1 to 19 and the stroke
    // covers 0 to 20.
    path.adjust(pen / 2.0, pen / 2.0, -pen / 2.0, -pen / 2.0);
  } else {
    painter.setPen(Qt::NoPen);
  }
  painter.drawEllipse(path);
}

// Two rings, white outside and black inside, so that it shows on any
// colour; the middle of a 12-pixel swatch keeps its colour.
void ShapeWidget::PaintFocusRing(QPainter& painter) {
  const QRect whole = rect();
  for (const auto& [inset, colour] : {std::pair{0, Qt::white}, std::pair{1, Qt::black}}) {
    const QRect ring = whole.adjusted(inset, inset, -inset, -inset);
    painter.fillRect(ring.left(), ring.top(), ring.width(), 1, colour);
    // QRect's bottom() and right() are the last pixel inside, so these strips lie within the ring.
    painter.fillRect(ring.left(), ring.bottom(), ring.width(), 1, colour);
    painter.fillRect(ring.left(), ring.top(), 1, ring.height(), colour);
    painter.fillRect(ring.right(), ring.top(), 1, ring.height(), colour);
  }
}

void ShapeWidget::PaintSelectionRing(QPainter& painter) {
  for (const auto& [inset, colour] : {std::pair{1, QColor(Qt::white)}, std::pair{2, ToQColor(kSelectionMark)}}) {
    const QRect ring = rect().adjusted(inset, inset, -inset, -inset);
    // A shape too small for a ring goes without it: at a width of 4 the inset of 2 leaves nothing.
    if (ring.width() < 1 || ring.height() < 1) continue;
    painter.fillRect(ring.left(), ring.top(), ring.width(), 1, colour);
    painter.fillRect(ring.left(), ring.bottom(), ring.width(), 1, colour);
    painter.fillRect(ring.left(), ring.top(), 1, ring.height(), colour);
    painter.fillRect(ring.right(), ring.top(), 1, ring.height(), colour);
  }
}

void ShapeWidget::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // The focus ring is part of paintEvent, so gaining or losing the focus has to ask for a repaint.
  update();
}

void ShapeWidget::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

// The position is in the widget's own pixels, and the handler is called directly, within the
// event.
void ShapeWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (on_press_) on_press_(ShiftOf(*event), at.x(), at.y());
}

// ---- Image ----

ImageWidget::ImageWidget(const Image& image, PressHandler on_press, QWidget* parent)
    : QWidget(parent), image_(image), on_press_(std::move(on_press)) {}

// The image is converted at each paint: the editor draws on the canvas in
// place, so a cached copy could show an old state. An unstretched image
// converts only the part to paint.
void ImageWidget::paintEvent(QPaintEvent* event) {
  const Bitmap& bitmap = image_.GetPicture().bitmap;
  if (bitmap.Empty()) return;
  QPainter painter(this);
  if (image_.Stretch) {
    // The whole bitmap is converted here, as it is scaled to the widget's full size; the part to
    // repaint has no simple counterpart in bitmap pixels.
    painter.drawImage(rect(), ToQImage(bitmap, image_.Transparent));
  } else {
    const QRect part = event->rect();
    painter.drawImage(part.topLeft(), ToQImage(bitmap, part, image_.Transparent));
  }
}

// In a scroll area paintEvent serves the viewport; the paint event of the outer widget, where the
// frame belongs, comes through here. The base class goes first so that the frame lies on top of
// what it draws.
bool FocusFrameList::event(QEvent* event) {
  const bool done = QListWidget::event(event);
  if (event->type() == QEvent::Paint && hasFocus()) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // A pen of 2 centred on a path one pixel in fills just the outermost two pixels.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  return done;
}

void FocusFrameList::focusInEvent(QFocusEvent* event) {
  QListWidget::focusInEvent(event);
  // Repaints the outer widget that carries the frame.
  update();
}

void FocusFrameList::focusOutEvent(QFocusEvent* event) {
  QListWidget::focusOutEvent(event);
  update();
}

// Turns a widget position into a bitmap pixel. Unstretched, the picture is painted from the top
// left at its own size, so the point stays as it is. Stretched, x = 100 in a widget 200 wide over
// a bitmap 50 wide gives 25. The result is not clipped: during a drag the pointer may be outside
// the widget, and so may the point.
QPoint ImageWidget::OnBitmap(QPoint at) const {
  const Bitmap& bitmap = image_.GetPicture().bitmap;
  if (image_.Stretch && width() > 0 && height() > 0) {
    // The product is formed in 64 bits, as position times bitmap size could overflow an int.
    at = QPoint(static_cast<int>(static_cast<long long>(at.x()) * bitmap.Width() / width()),
                static_cast<int>(static_cast<long long>(at.y()) * bitmap.Height() / height()));
  }
  return at;
}

void ImageWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = OnBitmap(event->position().toPoint());
  if (on_press_) on_press_(ShiftOf(*event), at.x(), at.y());
}

void ImageWidget::ReportMoves(PressHandler on_move, std::function<void()> on_leave) {
  on_move_ = std::move(on_move);
  on_leave_ = std::move(on_leave);
  // Without tracking, Qt sends moves only while a button is held.
  setMouseTracking(true);
}

void ImageWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = OnBitmap(event->position().toPoint());
  if (on_move_) on_move_(ShiftOf(*event), at.x(), at.y());
}

void ImageWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (on_leave_) on_leave_();
}

// ---- ScrollCanvas ----

ScrollCanvasWidget::ScrollCanvasWidget(ScrollCanvas& canvas, Dispatch dispatch, QWidget* parent)
    : QAbstractScrollArea(parent), canvas_(canvas), dispatch_(std::move(dispatch)) {
  // In a scroll area the mouse events arise on the viewport, so tracking must be switched on
  // there.
  viewport()->setMouseTracking(true);
  // Tells Qt not to clear the background first; paintEvent has to cover all of the part it is
  // given, which its fill does.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  horizontalScrollBar()->setSingleStep(16);
  verticalScrollBar()->setSingleStep(16);
}

// Changing a range may show or hide a scroll bar and so resize the view,
// which reports back to the model; the values set here are the model's and
// need not go back to it.
void ScrollCanvasWidget::SyncScrollBars() {
  // While this is set, scrollContentsBy ignores the bars' changes, so they are not taken for
  // scrolling by the user.
  syncing_ = true;
  const QSize view = viewport()->size();
  QScrollBar* across = horizontalScrollBar();
  // Content 1000 wide in a view of 300 gives a range of 0 to 700; content that fits gives 0 to 0.
  // The range has to be set before the value, because the bar clamps a value to its current range.
  across->setRange(0, std::max(0, canvas_.ContentWidth() - view.width()));
  across->setPageStep(std::max(1, view.width()));
  across->setValue(canvas_.OriginX());
  QScrollBar* down = verticalScrollBar();
  down->setRange(0, std::max(0, canvas_.ContentHeight() - view.height()));
  down->setPageStep(std::max(1, view.height()));
  down->setValue(canvas_.OriginY());
  syncing_ = false;
  // The picture may have changed although neither bar moved, so the view is repainted in any case.
  viewport()->update();
}

// Only the part asked for is converted: a stroke repaints a few pixels.
void ScrollCanvasWidget::paintEvent(QPaintEvent* event) {
  // The model's canvas holds just the visible part, so no origin is added when it is drawn. What
  // the canvas does not cover keeps the dark fill.
  QPainter painter(viewport());
  const Bitmap& bitmap = canvas_.Canvas();
  const QRect part = event->rect();
  painter.fillRect(part, palette().color(QPalette::Dark));
  if (!bitmap.Empty()) painter.drawImage(part.topLeft(), ToQImage(bitmap, part, false));
}

void ScrollCanvasWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QSize view = viewport()->size();
  // The model is told its new view size before the bars are set from its content size and origin.
  dispatch_([this, view] { canvas_.UserViewResize(view.width(), view.height()); });
  SyncScrollBars();
}

// The distances are not used: the bars' values give the new origin outright, and the view is
// repainted rather than shifted.
void ScrollCanvasWidget::scrollContentsBy(int, int) {
  if (syncing_) return;
  const int x = horizontalScrollBar()->value();
  const int y = verticalScrollBar()->value();
  dispatch_([this, x, y] { canvas_.UserScroll(x, y); });
  viewport()->update();
}

void ScrollCanvasWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const ShiftState shift = ShiftOf(*event);
  dispatch_([this, shift, at] { canvas_.UserMouseDown(shift, at.x(), at.y()); });
}

void ScrollCanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const ShiftState shift = ShiftOf(*event);
  dispatch_([this, shift, at] { canvas_.UserMouseMove(shift, at.x(), at.y()); });
}

void ScrollCanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // A release reports the released button alone. With the right button still held, letting go of
  // the left one makes ShiftOf give both kLeft and kRight; the bits are cleared and only kLeft is
  // put back. The modifier keys stay.
  ShiftState shift = ShiftOf(*event) & ~(kLeft | kRight | kMiddle);
  if (event->button() == Qt::LeftButton) shift |= kLeft;
  if (event->button() == Qt::RightButton) shift |= kRight;
  if (event->button() == Qt::MiddleButton) shift |= kMiddle;
  dispatch_([this, shift, at] { canvas_.UserMouseUp(shift, at.x(), at.y()); });
}

bool ScrollCanvasWidget::viewportEvent(QEvent* event) {
  // The pointer leaving the viewport is only noted here; the base class still handles the event.
  if (event->type() == QEvent::Leave) dispatch_([this] { canvas_.UserMouseLeave(); });
  return QAbstractScrollArea::viewportEvent(event);
}

// ---- CellGrid ----

namespace {

// The one local file of a drag, or nothing.
std::optional<std::string> DroppedPath(const QMimeData* data) {
  // Two files at once or a web address give nothing. Only the URL is looked at, so a folder's path
  // passes too. The path is returned in the file system's encoding, not as UTF-8 text.
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.first().isLocalFile()) return std::nullopt;
  return QFile::encodeName(urls.first().toLocalFile()).toStdString();
}

// Black and white dashes of 2 pixels, the look of the zoom window's marks.
void DrawDashedFrame(QPainter& painter, const QRect& around) {
  QPen dark(Qt::black, 1, Qt::CustomDashLine);
  dark.setDashPattern({2, 2});
  QPen light(Qt::white, 1, Qt::CustomDashLine);
  light.setDashPattern({2, 2});
  // Dash lengths count in pen widths, here single pixels. The offset shifts the white dashes by
  // one dash, so that they fall into the gaps of the black ones.
  light.setDashOffset(2);
  painter.setBrush(Qt::NoBrush);
  for (const QPen& pen : {dark, light}) {
    painter.setPen(pen);
    // drawRect with a pen of one pixel reaches one pixel further right and down than its
    // rectangle; taking that off keeps the frame inside `around`.
    painter.drawRect(around.adjusted(0, 0, -1, -1));
  }
}

}  // namespace

CellGridWidget::CellGridWidget(CellGrid& grid, Dispatch dispatch, QWidget* parent)
    : QAbstractScrollArea(parent), grid_(grid), dispatch_(std::move(dispatch)) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the bar always there, a change of its range cannot alter the width of the view.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  verticalScrollBar()->setSingleStep(24);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
  // The viewport covers the cells, so a drag arrives there and it has to accept drops as well.
  viewport()->setAcceptDrops(true);
}

void CellGridWidget::SyncScrollBar() {
  syncing_ = true;
  QScrollBar* down = verticalScrollBar();
  const int view = viewport()->height();
  // The range comes before the value here too, or the bar would clamp the new position to the old
  // range.
  down->setRange(0, std::max(0, grid_.ContentHeight() - view));
  down->setPageStep(std::max(1, view));
  down->setValue(grid_.ScrollY());
  syncing_ = false;
  viewport()->update();
}

// Only the cells that meet the part to paint are drawn: an edit repaints
// its own cell.
void CellGridWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect part = event->rect();
  painter.fillRect(part, palette().color(QPalette::Base));
  const int top = grid_.ScrollY();
  for (const int cell : grid_.Order()) {
    // Cell boxes are in the grid's coordinates; taking off the scroll position gives the view's. A
    // cell at 500 with the grid scrolled by 480 is painted at 20.
    const Rect b = grid_.CellBox(cell);
    if (!part.intersects(QRect(b.left, b.top - top, b.width, b.height))) continue;
    PaintCell(painter, cell);
  }
}

// Paints in layers from the back: highlight, picture, dashed frame, corner flag, text. It does not
// clear the cell first and relies on paintEvent having filled the background.
void CellGridWidget::PaintCell(QPainter& painter, int cell) {
  const int top = grid_.ScrollY();
  const Rect b = grid_.CellBox(cell);
  const QRect box(b.left, b.top - top, b.width, b.height);
  const GridCell& c = grid_.Cell(static_cast<std::size_t>(cell));
  const bool current = cell == grid_.Current();
  const QPalette colours = palette();
  if (current) painter.fillRect(box, colours.color(QPalette::Highlight));
  const Rect p = grid_.PictureBox(cell);
  const QRect picture(p.left, p.top - top, p.width, p.height);
  if (!c.picture.Empty()) painter.drawImage(picture.topLeft(), ToQImage(c.picture, false));
  if (c.marks & kCellUsesEntry) {
    // Around a picture of 32 by 32 the frame measures 36 by 36 and is one pixel thick, which
    // leaves a gap of one pixel between the two.
    DrawDashedFrame(painter, picture.adjusted(-2, -2, 2, 2));
  }
  if (c.marks & kCellChanged) {
    // A corner flag, clear of the picture.
    const QPoint corner = box.topRight() + QPoint(1, 0);
    // topRight() is the last pixel inside the box, so the corner steps one further to reach the
    // edge; the flag is a triangle with sides of 10 pixels along the top and the right.
    const QPolygon flag({corner, corner + QPoint(-10, 0), corner + QPoint(0, 10)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 120, 0));
    painter.drawPolygon(flag);
  }
  // The flag may have left the painter without a pen, so the text colour is set only after it.
  painter.setPen(colours.color(current ? QPalette::HighlightedText : QPalette::Text));
  const QFontMetrics metrics = painter.fontMetrics();
  // The lines are stacked up from the bottom: the first starts as many line heights above the
  // lower padding as there are lines, so the last one ends at the same height in each cell of
  // equal size.
  int y = box.bottom() + 1 - CellGrid::kCellPad - static_cast<int>(c.lines.size()) * CellGrid::kLineHeight;
  for (const std::string& line : c.lines) {
    const QRect room(box.left() + CellGrid::kCellPad, y, box.width() - 2 * CellGrid::kCellPad, CellGrid::kLineHeight);
    const QString text = metrics.elidedText(QString::fromStdString(line), Qt::ElideRight, room.width());
    painter.drawText(room, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    y += CellGrid::kLineHeight;
  }
}

void CellGridWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QSize view = viewport()->size();
  // As in the scroll canvas, the model learns the size first and the bar is then set from its new
  // content height.
  dispatch_([this, view] { grid_.UserViewResize(view.width(), view.height()); });
  SyncScrollBar();
}

void CellGridWidget::scrollContentsBy(int, int) {
  if (syncing_) return;
  const int y = verticalScrollBar()->value();
  dispatch_([this, y] { grid_.UserScroll(y); });
  viewport()->update();
}

void CellGridWidget::mousePressEvent(QMouseEvent* event) {
  // Other buttons do nothing on the grid.
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // The position is passed in the view's coordinates, without the scroll position added.
  dispatch_([this, at] { grid_.UserClick(at.x(), at.y()); });
}

void CellGridWidget::dragEnterEvent(QDragEnterEvent* event) {
  // Entering only asks whether there is a handler and one local file; whether a cell lies under
  // the pointer is decided at each move.
  if (grid_.OnCellDropFile && DroppedPath(event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

// Only over a cell: elsewhere the drop is refused.
void CellGridWidget::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint at = event->position().toPoint();
  // CellAt takes the grid's coordinates, hence the added scroll position; a negative result means
  // no cell.
  if (grid_.OnCellDropFile && DroppedPath(event->mimeData()) &&
      grid_.CellAt(at.x(), at.y() + grid_.ScrollY()) >= 0) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

// Answered at once; the handler runs from the event loop afterwards, so
// that its questions do not keep the file manager's drag waiting.
void CellGridWidget::dropEvent(QDropEvent* event) {
  const std::optional<std::string> path = DroppedPath(event->mimeData());
  if (!grid_.OnCellDropFile || !path) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  const QPoint at = event->position().toPoint();
  // With `this` as its context the call is dropped if the widget is destroyed first. The path is
  // copied into the outer function because the drag's data does not last until then. The inner one
  // refers to that copy, so dispatch_ has to run it before returning.
  QTimer::singleShot(0, this, [this, at, file = *path] {
    dispatch_([this, at, &file] { grid_.UserDropFile(at.x(), at.y(), file); });
  });
}

// ---- Panel ----

PanelWidget::PanelWidget(const ui::Panel& panel, QWidget* parent) : QFrame(parent), panel_(panel) {}

namespace {

void DrawBevel(QPainter& painter, QRect box, Bevel bevel, const QPalette& palette) {
  if (bevel == Bevel::None) return;
  const QColor light = palette.color(QPalette::Light);
  const QColor dark = palette.color(QPalette::Dark);
  // A bevel that is neither None nor Raised is drawn as sunken, with the dark colour at the top
  // and left.
  const QColor top_left = bevel == Bevel::Raised ? light : dark;
  const QColor bottom_right = bevel == Bevel::Raised ? dark : light;
  painter.setPen(top_left);
  painter.drawLine(box.topLeft(), box.topRight());
  painter.drawLine(box.topLeft(), box.bottomLeft());
  // Drawn second, this colour takes the two corners that the line pairs share, bottom left and top
  // right.
  painter.setPen(bottom_right);
  painter.drawLine(box.bottomLeft(), box.bottomRight());
  painter.drawLine(box.topRight(), box.bottomRight());
}

}  // namespace

void PanelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect box = rect();
  DrawBevel(painter, box, panel_.Outer, palette());
  // The inner bevel moves in by a pixel only when the outer one has taken the edge; otherwise it
  // lies on the edge itself.
  if (panel_.Outer != Bevel::None) box.adjust(1, 1, -1, -1);
  DrawBevel(painter, box, panel_.Inner, palette());
  if (!panel_.Caption().empty()) {
    painter.setPen(palette().color(QPalette::WindowText));
    // Centred in the whole panel, whatever bevels there are.
    painter.drawText(rect(), Qt::AlignCenter, QString::fromStdString(panel_.Caption()));
  }
}

// ---- StatusBar ----

// The window is not resizable, so the grip would only promise what it
// cannot do.
StatusLineWidget::StatusLineWidget(QWidget* parent)
    : QStatusBar(parent), left_(new QLabel(this)), mark_(new QLabel(this)), right_(new QLabel(this)) {
  setSizeGripEnabled(false);
  left_->setObjectName("statusText");
  mark_->setObjectName("statusMark");
  right_->setObjectName("statusRightText");
  for (QLabel* label : {left_, mark_, right_}) {
    // Plain text keeps Qt from reading a text with angle brackets, such as a file name, as markup.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(4, 0, 6, 0);
  }
  // The mark is red for good, so Show leaves its palette alone.
  QPalette red = mark_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  mark_->setPalette(red);
  mark_->hide();
  // The stretch gives the left text all the spare room. Permanent widgets sit at the right in the
  // order added, the mark before the right text.
  addWidget(left_, 1);
  addPermanentWidget(mark_);
  addPermanentWidget(right_);
}

// Copies the model's state into the labels, so it has to be called again after each change of the
// model.
void StatusLineWidget::Show(const StatusBar& model) {
  left_->setText(QString::fromStdString(model.Text()));
  right_->setText(QString::fromStdString(model.RightText()));
  mark_->setText(QString::fromStdString(model.Mark()));
  mark_->setToolTip(QString::fromStdString(model.MarkHint()));
  // An empty mark takes no room in the bar.
  mark_->setVisible(!model.Mark().empty());
  for (auto [label, alert] : {std::pair{left_, model.TextAlert()}, std::pair{right_, model.RightAlert()}}) {
    // Starts from the bar's own palette each time, so the red goes away once the alert is over.
    QPalette colours = palette();
    if (alert) colours.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(colours);
  }
}

}  // namespace ui
