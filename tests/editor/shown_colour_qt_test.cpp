// On the Qt backend (offscreen): the swatch and the view show what the
// stored entry gives, the same before and after a compile and a reopen; and
// the real entry editor dialog previews, keeps on Enter and gives back on
// Escape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "qt_editor_fixture.h"
#include "script/colour.h"

namespace velmorant::testing {
namespace {

const ui::Colour kAsked = ui::Rgb(51, 102, 204);

class ShownColourQtTest : public QtEditorTest {
 protected:
  void OpenScript(const Bytes& script) {
    temp.Write("a.GUI", script);
    app.Dispatch([&] { form.OpenFile(temp / "a.GUI"); });
    QApplication::processEvents();
  }
  QImage Grab() {
    QApplication::processEvents();
    return backend.WindowOf(form.Form())->grab().toImage();
  }
  // The colour of the window's pixel at `at` of `control`.
  static ui::Colour PixelOf(const QImage& shot, QWidget* window, QWidget* control, QPoint at) {
    const QColor c = shot.pixelColor(control->mapTo(window, at) * shot.devicePixelRatio());
    return ui::Rgb(c.red(), c.green(), c.blue());
  }
  ui::Colour SwatchPixel(const QImage& shot, int index) {
    return PixelOf(shot, backend.WindowOf(form.Form()), backend.WidgetOf(*state.Swatches[index]), QPoint(6, 6));
  }
  // Pixel (x, y) of the graphic as the view draws it.
  ui::Colour ViewPixel(const QImage& shot, int x, int y) {
    return PixelOf(shot, backend.WindowOf(form.Form()), backend.WidgetOf(*form.ImageGFX),
                   QPoint(state.DrawnLeft + x, state.DrawnTop + y));
  }
  // The graphic: 40 x 30, its left half entry 12, its right half entry 13.
  static Bytes Script() {
    return MakeScript({MakeGraphic(1, 40, 30, [](int x, int) { return static_cast<std::uint8_t>(x < 20 ? 12 : 13); })},
                      GreyPalette());
  }
};

TEST_F(ShownColourQtTest, RecolourCompileAndReopenShowTheSameSwatchAndView) {
  OpenScript(Script());
  form.mnuChecksharedcolor->SetChecked(false);
  backend.colour_dialog_hook = [](ui::Colour) { return std::optional<ui::Colour>(kAsked); };
  app.Dispatch([&] { form.shpHideMouseDown(*state.Swatches[12], ui::kLeft, 0, 0); });
  const ui::Colour stored = EntryToDisplay(state.PaletteEntries[12]);
  ASSERT_NE(stored, kAsked);
  const QImage before = Grab();
  EXPECT_EQ(SwatchPixel(before, 12), stored);
  EXPECT_EQ(ViewPixel(before, 5, 5), stored);

  temp.Write("b.GUI", form.AssembleScript());
  app.Dispatch([&] { form.OpenFile(temp / "b.GUI"); });
  const QImage after = Grab();
  EXPECT_EQ(SwatchPixel(after, 12), SwatchPixel(before, 12));
  EXPECT_EQ(ViewPixel(after, 5, 5), ViewPixel(before, 5, 5));
  EXPECT_EQ(ViewPixel(after, 30, 5), Grey(13));
}

TEST_F(ShownColourQtTest, EntryEditorPreviewsKeepsOnEnterAndGivesBackOnEscape) {
  OpenScript(Script());
  form.mnuChecksharedcolor->SetChecked(false);
  backend.colour_dialog_hook = [](ui::Colour) { return std::optional<ui::Colour>(); };
  app.Dispatch([&] { form.shpHideMouseDown(*state.Swatches[12], ui::kLeft, 0, 0); });  // names swatch 12
  const ui::Colour shown = EntryToDisplay(DisplayToEntry(kAsked, GreyEntry(12)));
  for (const bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "Escape");
    ui::Colour previewed = 0;
    std::string dialog_name;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      dialog_name = dialog->objectName().toStdString();
      auto* hex = dialog->findChild<QLineEdit*>("edtHex");
      ASSERT_NE(hex, nullptr);
      EXPECT_EQ(hex->text(), "#0C0C0C");
      hex->selectAll();
      QTest::keyClicks(hex, "3366cc");
      emit hex->editingFinished();
      previewed = ViewPixel(Grab(), 5, 5);
      QTest::keyClick(enter ? static_cast<QWidget*>(hex) : dialog, enter ? Qt::Key_Return : Qt::Key_Escape);
      // Should the key not close it, end the test rather than hang.
      QTimer::singleShot(2000, dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
    });
    app.Dispatch([&] { form.mnuPLTEditEntry->UserChoose(); });
    EXPECT_EQ(dialog_name, "dlgEntryEditor");
    EXPECT_EQ(previewed, shown);
    const QImage shot = Grab();
    EXPECT_EQ(ViewPixel(shot, 5, 5), enter ? shown : Grey(12));
    EXPECT_EQ(SwatchPixel(shot, 12), enter ? shown : Grey(12));
    EXPECT_EQ(form.CanUndo(), enter);
  }
  app.Dispatch([&] { form.mnuUndoClick(); });
  EXPECT_EQ(ViewPixel(Grab(), 5, 5), Grey(12));
}

}  // namespace
}  // namespace velmorant::testing
