// The overview window on the Qt backend (offscreen platform): opened by its
// shortcut beside the main window, each cell's pixels on screen against the
// graphic's decoded colours, a recolour seen in the cells that use the entry
// and in no other, and a click that shows the graphic in the main view. A
// picture of it goes to <build>/screenshots.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QTest>

#include "qt_editor_fixture.h"
#include "ui/qt/qt_backend.h"
#include "workbench/overview_window.h"
#include "workbench/zoom.h"

#ifndef VELMORANT_SCREENSHOT_DIR
#define VELMORANT_SCREENSHOT_DIR "."
#endif

namespace velmorant::testing {
namespace {

QColor Q(ui::Colour c) { return QColor(ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c)); }

class QtOverviewTest : public QtEditorTest {
 protected:
  ~QtOverviewTest() override {
    if (QWidget* window = backend.WindowOf(form.Overview().Form())) window->hide();
  }
  // Six graphics of several sizes; graphic k's pixel (x, y) is entry
  // 16 + 8k + (x + y) % 8, and graphics 1 and 4 hold entry 200 in their
  // top-left pixel.
  void OpenSix() {
    TTGFX graphics;
    const int sizes[6][2] = {{8, 8}, {20, 10}, {5, 13}, {32, 32}, {3, 3}, {40, 6}};
    for (int k = 0; k < 6; ++k) {
      graphics.push_back(MakeGraphic(0x100 + k, sizes[k][0], sizes[k][1], [k](int x, int y) {
        if ((k == 1 || k == 4) && x == 0 && y == 0) return std::uint8_t(200);
        return std::uint8_t(16 + 8 * k + (x + y) % 8);
      }));
    }
    temp.Write("six.GUI", MakeScript(graphics, GreyPalette()));
    app.Dispatch([&] { form.OpenFile(temp / "six.GUI"); });
    QApplication::processEvents();
    messages.clear();
  }
  void OpenByShortcut() {
    QWidget* main = backend.WindowOf(form.Form());
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_G, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_NE(Window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    QApplication::processEvents();
  }
  QWidget* Window() { return backend.WindowOf(form.Overview().Form()); }
  ui::CellGrid& Grid() { return *form.Overview().grdGraphics; }
  QWidget* Viewport() {
    return qobject_cast<QAbstractScrollArea*>(backend.WidgetOf(Grid()))->viewport();
  }
  // Where the cell's picture shows in the viewport.
  QRect PictureOnScreen(int cell) {
    const ui::Rect p = Grid().PictureBox(cell);
    return QRect(p.left, p.top - Grid().ScrollY(), p.width, p.height);
  }
  // Every pixel of the cell's picture on screen against the graphic: its
  // display colour, each pixel `scale` x `scale`.
  void ExpectCellOnScreen(const QImage& shot, int cell, int scale) {
    const TGFX& g = state.Graphics[static_cast<std::size_t>(cell)];
    const QRect r = PictureOnScreen(cell);
    ASSERT_EQ(r.size(), QSize(g.Width * scale, g.Height * scale)) << cell;
    for (int y = 0; y < r.height(); ++y) {
      for (int x = 0; x < r.width(); ++x) {
        const std::uint8_t index = *IndexAt(g, {x / scale, y / scale});
        ASSERT_EQ(shot.pixelColor(r.left() + x, r.top() + y), Q(state.DisplayPalette[index]))
            << "cell " << cell << " at " << x << ", " << y;
      }
    }
  }
};

TEST_F(QtOverviewTest, EachCellShowsItsGraphicsDecodedColours) {
  OpenSix();
  OpenByShortcut();
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_FALSE(Window()->isModal());
  EXPECT_EQ(Window()->windowTitle().toStdString(), "كل الجرافيك");
  EXPECT_TRUE(backend.WindowOf(form.Form())->isVisible());
  const QImage shot = Viewport()->grab().toImage();
  for (int cell = 0; cell < 6; ++cell) ExpectCellOnScreen(shot, cell, 2);
  QDir().mkpath(VELMORANT_SCREENSHOT_DIR);
  Window()->grab().save(QString(VELMORANT_SCREENSHOT_DIR) + "/overview.png");
}

TEST_F(QtOverviewTest, ARecolourChangesTheCellsThatUseTheEntryOnly) {
  OpenSix();
  OpenByShortcut();
  const QImage before = Viewport()->grab().toImage();
  form.mnuChecksharedcolor->SetChecked(false);
  // What the palette editor does once its colour dialog answered.
  app.Dispatch([&] {
    state.DisplayPalette[200] = ui::Rgb(255, 0, 0);
    form.DisplayToEntry(200);
    form.PaintSwatch(200, state.DisplayPalette[200]);
    form.ScriptEdited();
  });
  QApplication::processEvents();
  const QImage after = Viewport()->grab().toImage();
  for (int cell = 0; cell < 6; ++cell) {
    ExpectCellOnScreen(after, cell, 2);
    const QPoint corner = PictureOnScreen(cell).topLeft();
    const bool uses = cell == 1 || cell == 4;
    EXPECT_EQ(after.pixelColor(corner) != before.pixelColor(corner), uses) << cell;
    if (uses) {
      EXPECT_EQ(after.pixelColor(corner), QColor(255, 0, 0)) << cell;
    }
  }
  EXPECT_EQ(form.Overview().CellsDrawn(), 6u + 2u);
}

TEST_F(QtOverviewTest, AClickShowsTheGraphicInTheMainView) {
  OpenSix();
  OpenByShortcut();
  const QPoint at = PictureOnScreen(3).center();
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 3);
  EXPECT_EQ(Grid().Current(), 3);
  // The main view on screen: graphic 3's top-left pixel where the view drew it.
  const QImage view = backend.WidgetOf(*form.ImageGFX)->grab().toImage();
  const ui::Rect place{state.DrawnLeft + 1, state.DrawnTop + 1, state.DrawnWidth, state.DrawnHeight};
  EXPECT_EQ(place.width, 32);
  for (int y = 0; y < 32; y += 7)
    for (int x = 0; x < 32; x += 5)
      EXPECT_EQ(view.pixelColor(place.left + x, place.top + y),
                Q(state.DisplayPalette[*IndexAt(state.Graphics[3], {x, y})]));
  // The cell is marked: drawn on the selection colour.
  const ui::Rect box = Grid().CellBox(3);
  const QImage grid = Viewport()->grab().toImage();
  EXPECT_EQ(grid.pixelColor(box.left + 1, box.top + 1 - Grid().ScrollY()),
            Viewport()->palette().color(QPalette::Highlight));
}

}  // namespace
}  // namespace velmorant::testing
