// The zoom window on the Qt backend (offscreen platform): a window of its
// own beside the main one, opened by its shortcut, whose picture, scale,
// grid, checkerboard, presses and hover are the real widgets'. A picture of
// it goes to <build>/screenshots.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "qt_editor_fixture.h"
#include "script/colour.h"
#include "ui/qt/qt_backend.h"
#include "ui/settings.h"
#include "workbench/zoom.h"
#include "workbench/zoom_window.h"

#ifndef VELMORANT_SCREENSHOT_DIR
#define VELMORANT_SCREENSHOT_DIR "."
#endif

namespace velmorant::testing {
namespace {

QColor Q(ui::Colour c) { return QColor(ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c)); }
QColor Grey(int v) { return QColor(v, v, v); }

class QtZoomTest : public QtEditorTest {
 protected:
  ~QtZoomTest() override {
    if (QWidget* window = backend.WindowOf(form.Zoom().Form())) window->hide();
  }
  // A 60 x 30 graphic: index 16 + (x + y) % 8, and 11 in its top-left 4 x 4.
  void OpenSample(bool transparent_11) {
    PaletteEntries palette = GreyPalette();
    if (transparent_11) palette[11] = GreyEntry(11, 0);
    const Bytes script = MakeScript(
        {MakeGraphic(5, 60, 30, [](int x, int y) { return std::uint8_t(x < 4 && y < 4 ? 11 : 16 + (x + y) % 8); })},
        palette);
    temp.Write("zoom.GUI", script);
    app.Dispatch([&] { form.OpenFile(temp / "zoom.GUI"); });
    QApplication::processEvents();
    messages.clear();  // what the open said
  }
  void OpenZoomByShortcut() {
    QWidget* main = backend.WindowOf(form.Form());
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_M, Qt::ControlModifier);
    QApplication::processEvents();
  }
  QWidget* ZoomWindow() { return backend.WindowOf(form.Zoom().Form()); }
  QAbstractScrollArea* Area() { return qobject_cast<QAbstractScrollArea*>(backend.WidgetOf(*form.Zoom().imgZoom)); }
  QColor Shown(int x, int y) { return Area()->viewport()->grab().toImage().pixelColor(x, y); }
  void Pick(int index) {
    auto* box = qobject_cast<QComboBox*>(backend.WidgetOf(*form.Zoom().cmbScale));
    box->setCurrentIndex(index);
    emit box->activated(index);
    QApplication::processEvents();
  }
};

TEST_F(QtZoomTest, ShortcutOpensAResizableWindowBesideTheMainOne) {
  OpenSample(false);
  OpenZoomByShortcut();
  ASSERT_NE(ZoomWindow(), nullptr);
  EXPECT_TRUE(ZoomWindow()->isVisible());
  EXPECT_FALSE(ZoomWindow()->isModal());
  EXPECT_EQ(ZoomWindow()->windowTitle().toStdString(), "تكبير الجرافيك");
  EXPECT_TRUE(backend.WindowOf(form.Form())->isVisible());
  auto* box = qobject_cast<QComboBox*>(backend.WidgetOf(*form.Zoom().cmbScale));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 5);
  EXPECT_EQ(box->currentText().toStdString(), "8x");
  // At 8x: pixel (5, 0) holds 16 + 5 = 21.
  EXPECT_EQ(Shown(5 * 8 + 3, 3), Grey(21));
  EXPECT_EQ(Area()->horizontalScrollBar()->maximum(), 60 * 8 - Area()->viewport()->width());

  ZoomWindow()->resize(520, 600);
  QApplication::processEvents();
  EXPECT_EQ(form.Zoom().Form().Bounds().width, 520);
  EXPECT_EQ(Area()->width(), 520);
  EXPECT_EQ(Area()->geometry().bottom(), backend.WidgetOf(form.Zoom().Form())->height() - 1);
  EXPECT_TRUE(messages.empty());
}

// The place and size kept in the settings come back at the first show, and
// the window's new place goes back into them when it hides.
TEST_F(QtZoomTest, KeepsItsPlaceAndSizeInTheSettings) {
  ui::MemorySettings settings;
  settings.SetList("windows/formZoom", {"40,50,500,420"});
  backend.KeepWindowPlaces(&settings);
  OpenSample(false);
  OpenZoomByShortcut();
  ASSERT_NE(ZoomWindow(), nullptr);
  EXPECT_EQ(ZoomWindow()->pos(), QPoint(40, 50));
  EXPECT_EQ(ZoomWindow()->size(), QSize(500, 420));
  EXPECT_EQ(form.Zoom().Form().Bounds().width, 500);
  ZoomWindow()->move(60, 70);
  QApplication::processEvents();
  ZoomWindow()->hide();
  EXPECT_EQ(settings.List("windows/formZoom"), std::vector<std::string>{"60,70,500,420"});
  // Not smaller than its minimum.
  EXPECT_GE(ZoomWindow()->minimumSizeHint().width(), 0);
  ZoomWindow()->resize(50, 50);
  QApplication::processEvents();
  EXPECT_GE(form.Zoom().Form().Bounds().width, form.Zoom().Form().MinWidth());
  EXPECT_GE(form.Zoom().Form().Bounds().height, form.Zoom().Form().MinHeight());
  backend.KeepWindowPlaces(nullptr);
}

TEST_F(QtZoomTest, ScaleGridAndCheckerboardShowOnScreen) {
  OpenSample(true);
  ASSERT_TRUE(form.chkUseTranColor->Checked());
  OpenZoomByShortcut();
  Pick(4);  // 16x, about the middle of the view: back to the top left
  EXPECT_GT(Area()->horizontalScrollBar()->value(), 0);
  Area()->horizontalScrollBar()->setValue(0);
  Area()->verticalScrollBar()->setValue(0);
  QApplication::processEvents();
  EXPECT_EQ(form.Zoom().imgZoom->OriginX(), 0);
  EXPECT_EQ(Shown(5 * 16 + 8, 8), Grey(21));
  EXPECT_EQ(Shown(0, 0), Q(kCheckerLight));  // index 11 is transparent
  EXPECT_EQ(Shown(kCheckerCell, 0), Q(kCheckerDark));
  auto* grid = qobject_cast<QCheckBox*>(backend.WidgetOf(*form.Zoom().chkGrid));
  QTest::mouseClick(grid, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(form.Zoom().Look().grid);
  EXPECT_EQ(Shown(5 * 16, 8), Q(kGridColour));
  EXPECT_EQ(Shown(5 * 16 + 8, 8), Grey(21));
  Pick(0);  // 1x: no grid, and the check box is off
  EXPECT_FALSE(grid->isEnabled());
  EXPECT_EQ(Shown(5, 0), Grey(21));
  QDir().mkpath(VELMORANT_SCREENSHOT_DIR);
  Pick(3);
  ZoomWindow()->grab().save(VELMORANT_SCREENSHOT_DIR "/zoom-window.png");
  EXPECT_TRUE(messages.empty());
}

TEST_F(QtZoomTest, PressAt8xRecoloursAndHoverDescribesThePixel) {
  OpenSample(false);
  form.mnuChecksharedcolor->SetChecked(false);
  OpenZoomByShortcut();
  QWidget* view = Area()->viewport();
  QMouseEvent move(QEvent::MouseMove, QPointF(7 * 8 + 2, 2 * 8 + 2), view->mapToGlobal(QPointF(58, 18)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  auto* label = qobject_cast<QLabel*>(backend.WidgetOf(*form.Zoom().lblPixel));
  EXPECT_EQ(label->text().toStdString(), "X: 7  Y: 2   Index: 17   RGB: 17, 17, 17");

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(255, 0, 0));
    dialog->accept();
  });
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(7 * 8 + 2, 2 * 8 + 2));
  QApplication::processEvents();
  // Red as entry 17 stores it, which the device shows.
  const ui::Colour red = EntryToDisplay(DisplayToEntry(ui::kRed, state.PaletteEntries[17]));
  EXPECT_EQ(state.DisplayPalette[17], red);
  EXPECT_EQ(Shown(7 * 8 + 2, 2 * 8 + 2), QColor(ui::RedOf(red), ui::GreenOf(red), ui::BlueOf(red)));
  EXPECT_EQ(label->text().toStdString(), "X: 7  Y: 2   Index: 17   RGB: " + std::to_string(ui::RedOf(red)) + ", " +
                                             std::to_string(ui::GreenOf(red)) + ", " + std::to_string(ui::BlueOf(red)));
  EXPECT_TRUE(messages.empty());
}

// The tool captions are English in both languages: each fits its button.
TEST_F(QtZoomTest, ToolCaptionsFitTheirButtons) {
  OpenSample(false);
  OpenZoomByShortcut();
  for (ui::Button* tool : form.Zoom().cmdTools) {
    auto* button = qobject_cast<QPushButton*>(backend.WidgetOf(*tool));
    ASSERT_NE(button, nullptr);
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 6) << tool->Name();
    EXPECT_EQ(button->geometry(), QRect(tool->Bounds().left, tool->Bounds().top, tool->Bounds().width,
                                        tool->Bounds().height));
  }
}

// What the screen shows of a window at a point of one of its widgets: its
// backing store, which only a real repaint changes.
QColor OnScreen(QWidget* widget, QPoint at) {
  QWidget* window = widget->window();
  const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
  return shot.pixelColor(widget->mapTo(window, at));
}

void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), to->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
  QApplication::sendEvent(to, &event);
  QApplication::processEvents();
}

TEST_F(QtZoomTest, PencilStrokeShowsOnScreenInBothWindowsAndUndoTakesItBack) {
  OpenSample(false);
  OpenZoomByShortcut();
  ZoomWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(ZoomWindow()));
  QTest::keyClick(ZoomWindow(), Qt::Key_B);
  QApplication::processEvents();
  ASSERT_EQ(form.Zoom().Tool(), DrawingTool::Pencil);
  auto* pencil = qobject_cast<QPushButton*>(backend.WidgetOf(*form.Zoom().cmdTools[1]));
  ASSERT_NE(pencil, nullptr);
  EXPECT_TRUE(pencil->isChecked());

  // Row 10 from pixel 5 to pixel 40, in two moves: first index 1 (grey 1).
  QWidget* view = Area()->viewport();
  SendMouse(view, QEvent::MouseButtonPress, {5 * 8 + 3, 10 * 8 + 3}, Qt::LeftButton, Qt::LeftButton);
  SendMouse(view, QEvent::MouseMove, {20 * 8 + 3, 10 * 8 + 3}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(OnScreen(view, {12 * 8 + 3, 10 * 8 + 3}), Grey(1));  // shown while the stroke goes
  EXPECT_TRUE(form.Form().Caption().front() != '*');
  SendMouse(view, QEvent::MouseMove, {40 * 8 + 3, 10 * 8 + 3}, Qt::NoButton, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, {40 * 8 + 3, 10 * 8 + 3}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(form.Form().Caption().front(), '*');
  EXPECT_EQ(OnScreen(view, {38 * 8 + 3, 10 * 8 + 3}), Grey(1));
  EXPECT_EQ(OnScreen(view, {38 * 8 + 3, 11 * 8 + 3}), Grey(16 + (38 + 11) % 8));
  QWidget* image = backend.WidgetOf(*form.ImageGFX);
  const QPoint pixel(state.DrawnLeft + 1 + 30, state.DrawnTop + 1 + 10);
  EXPECT_EQ(OnScreen(image, pixel), Grey(1));

  QTest::keyClick(ZoomWindow(), Qt::Key_Z, Qt::ControlModifier);  // the main window's undo, from here
  QApplication::processEvents();
  EXPECT_EQ(OnScreen(image, pixel), Grey(16 + (30 + 10) % 8));
  EXPECT_EQ(OnScreen(view, {38 * 8 + 3, 10 * 8 + 3}), Grey(16 + (38 + 10) % 8));
  EXPECT_TRUE(messages.empty());
}

// The desktop's clipboard on the offscreen platform: the copied graphic is
// an indexed PNG and an image; an image another program put there pastes
// through the colour merge.
TEST_F(QtZoomTest, ClipboardCarriesTheGraphicIndexedAndTakesAnRgbImage) {
  // Not the grey ramp, which Qt's writer would store as a grey PNG.
  PaletteEntries palette = GreyPalette();
  palette[200] = GreyEntry(100);
  temp.Write("c.GUI", MakeScript({MakeGraphic(5, 60, 30, [](int x, int y) { return std::uint8_t(16 + (x + y) % 8); })},
                                 palette));
  app.Dispatch([&] { form.OpenFile(temp / "c.GUI"); });
  messages.clear();
  app.Dispatch([&] { form.mnuCopyGraphic->UserChoose(); });
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  ASSERT_TRUE(mime->hasFormat("image/png"));
  EXPECT_TRUE(mime->hasImage());
  const QImage indexed = QImage::fromData(mime->data("image/png"), "PNG");
  EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
  EXPECT_EQ(indexed.colorCount(), 256);
  EXPECT_EQ(indexed.pixelIndex(5, 0), 21);
  const Bytes before = state.Graphics[0].Pixels;
  state.Graphics[0].Pixels[0] = 3;
  app.Dispatch([&] { form.mnuPasteGraphic->UserChoose(); });
  EXPECT_EQ(state.Graphics[0].Pixels, before);  // indices kept

  QImage rgb(2, 1, QImage::Format_RGB32);
  rgb.setPixel(0, 0, qRgb(21, 21, 21));
  rgb.setPixel(1, 0, qRgb(255, 0, 0));
  QGuiApplication::clipboard()->setImage(rgb);
  app.Dispatch([&] { form.mnuPasteGraphic->UserChoose(); });  // its other size: answered Yes
  const TGFX& g = state.Graphics[0];
  ASSERT_EQ(g.Width, 2);
  EXPECT_EQ(g.Pixels[0], 21);
  EXPECT_EQ(state.DisplayPalette[g.Pixels[1]], EntryToDisplay(DisplayToEntry(ui::kRed, state.PaletteEntries[g.Pixels[1]])));
  EXPECT_EQ(messages, std::vector<std::string>{"The graphics has not the same size! Do you want to continue?"});

  QGuiApplication::clipboard()->setText("no picture");
  app.Dispatch([&] { form.mnuPasteGraphic->UserChoose(); });
  EXPECT_EQ(form.StatusBar1->Text(), "The clipboard holds no picture: nothing was pasted");
}

}  // namespace
}  // namespace velmorant::testing
