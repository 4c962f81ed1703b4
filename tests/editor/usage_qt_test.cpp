// The colour usage window on the Qt backend (offscreen platform): its list
// with swatches, sorting by a click on a heading, and the outline of the
// chosen entry's pixels in the zoom window, read from what the screen shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "qt_editor_fixture.h"
#include "ui/qt/qt_backend.h"
#include "workbench/usage_window.h"
#include "workbench/zoom.h"

#ifndef VELMORANT_SCREENSHOT_DIR
#define VELMORANT_SCREENSHOT_DIR "."
#endif

namespace velmorant::testing {
namespace {

QImage ScreenOf(QWidget* window) { return window->screen()->grabWindow(window->winId()).toImage(); }

class QtUsageTest : public QtEditorTest {
 protected:
  ~QtUsageTest() override {
    for (ui::Form* f : {&form.Usage().Form(), &form.Zoom().Form()})
      if (QWidget* window = backend.WindowOf(*f)) window->hide();
  }
  // A 20 x 10 graphic of greys 16 to 23, with entry 200 in its top-left
  // 4 x 4 pixels.
  void OpenAndShowBoth() {
    const Bytes script = MakeScript(
        {MakeGraphic(5, 20, 10, [](int x, int y) { return std::uint8_t(x < 4 && y < 4 ? 200 : 16 + (x + y) % 8); })},
        GreyPalette());
    temp.Write("usage.GUI", script);
    app.Dispatch([&] {
      form.OpenFile(temp / "usage.GUI");
      form.mnuGFXZoomClick();
      form.mnuPLTUsageClick();
    });
    QApplication::processEvents();
    messages.clear();
  }
  QTreeWidget* Table() { return qobject_cast<QTreeWidget*>(backend.WidgetOf(*form.Usage().lvEntries)); }
  QTreeWidgetItem* ItemOf(int entry) {
    for (int i = 0; i < Table()->topLevelItemCount(); ++i)
      if (Table()->topLevelItem(i)->data(0, Qt::UserRole).toInt() == entry) return Table()->topLevelItem(i);
    return nullptr;
  }
  // How many pixels of the window on screen have the colour, within `area`
  // of `widget`.
  int CountOnScreen(QWidget* widget, QRect area, QColor colour) {
    QWidget* window = widget->window();
    const QImage shot = ScreenOf(window);
    const QRect r(widget->mapTo(window, area.topLeft()), area.size());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += shot.pixelColor(x, y) == colour;
    return n;
  }
};

TEST_F(QtUsageTest, ListShowsSwatchesSortsByHeadingAndTheZoomOutlinesTheChosenEntry) {
  OpenAndShowBoth();
  QWidget* window = backend.WindowOf(form.Usage().Form());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowTitle().toStdString(), "استخدام الالوان");
  ASSERT_EQ(Table()->topLevelItemCount(), 256);

  // Most pixels first: a click on the heading sorts, a second turns it.
  QHeaderView* header = Table()->header();
  const QPoint pixels_heading(header->sectionViewportPosition(kUsagePixels) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pixels_heading);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pixels_heading);
  QApplication::processEvents();
  EXPECT_TRUE(form.Usage().lvEntries->SortDescending());
  // 24 pixels each for entries 16, 17 and 23; ties stay in index order.
  EXPECT_EQ(Table()->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 16);
  EXPECT_EQ(Table()->topLevelItem(0)->text(kUsagePixels).toStdString(), "24");
  EXPECT_EQ(Table()->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 23);

  // The swatch of the top row (entry 16) is in its cell on screen.
  QRect swatch_cell = Table()->visualItemRect(Table()->topLevelItem(0));
  swatch_cell.setLeft(header->sectionViewportPosition(kUsageSwatch));
  swatch_cell.setWidth(header->sectionSize(kUsageSwatch));
  EXPECT_GT(CountOnScreen(Table()->viewport(), swatch_cell, QColor(16, 16, 16)), 40);

  // Choosing entry 200 on screen: the zoom window rings its pixels black
  // and white.
  Table()->setCurrentItem(ItemOf(200));
  QApplication::processEvents();
  EXPECT_EQ(form.Usage().SelectedEntry(), 200);
  EXPECT_EQ(form.Zoom().Look().marked, 200);
  // Its swatch shows the entry's own colour, not one tinted by the selection.
  QRect chosen_cell = Table()->visualItemRect(ItemOf(200));
  chosen_cell.setLeft(header->sectionViewportPosition(kUsageSwatch));
  chosen_cell.setWidth(header->sectionSize(kUsageSwatch));
  EXPECT_GT(CountOnScreen(Table()->viewport(), chosen_cell, QColor(200, 200, 200)), 40);
  auto* zoom = qobject_cast<QAbstractScrollArea*>(backend.WidgetOf(*form.Zoom().imgZoom));
  ASSERT_NE(zoom, nullptr);
  const QImage shot = ScreenOf(zoom->window());
  const auto at = [&](int x, int y) { return shot.pixelColor(zoom->viewport()->mapTo(zoom->window(), QPoint(x, y))); };
  EXPECT_EQ(at(0, 0), QColor(0, 0, 0));
  EXPECT_EQ(at(2, 0), QColor(255, 255, 255));
  EXPECT_EQ(at(4, 4), QColor(200, 200, 200)) << "inside the ring the colour shows";
  EXPECT_EQ(at(5 * 8 + 3, 3), QColor(21, 21, 21)) << "other entries as they were";

  // Another entry: the ring goes.
  Table()->setCurrentItem(ItemOf(19));
  QApplication::processEvents();
  EXPECT_EQ(ScreenOf(zoom->window()).pixelColor(zoom->viewport()->mapTo(zoom->window(), QPoint(0, 0))),
            QColor(200, 200, 200));
  QDir().mkpath(VELMORANT_SCREENSHOT_DIR);
  window->grab().save(VELMORANT_SCREENSHOT_DIR "/usage-window.png");
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace velmorant::testing
