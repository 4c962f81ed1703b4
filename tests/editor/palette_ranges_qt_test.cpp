// On the Qt backend (offscreen): the selected swatches' rings as the grid
// draws them, and the real "Adjust colours" dialog, previewing in the view,
// kept on Enter and given back whole on Escape; the view after a gradient.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "qt_editor_fixture.h"
#include "script/colour.h"
#include "script/colour_adjust.h"

namespace velmorant::testing {
namespace {

// Where two shots differ: "" when they are the same.
std::string DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  QRect where;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) where |= QRect(x, y, 1, 1);
  if (where.isNull()) return "";
  return std::to_string(where.x()) + "," + std::to_string(where.y()) + " " + std::to_string(where.width()) + "x" +
         std::to_string(where.height());
}

class PaletteRangesQtTest : public QtEditorTest {
 protected:
  void SetUp() override {
    // The graphic: 60 x 10, six bands of entries 10 .. 15.
    temp.Write("a.GUI", MakeScript({MakeGraphic(1, 60, 10, [](int x, int) { return static_cast<std::uint8_t>(10 + x / 10); })},
                                   GreyPalette()));
    app.Dispatch([&] { form.OpenFile(temp / "a.GUI"); });
    form.mnuChecksharedcolor->SetChecked(false);
    backend.colour_dialog_hook = [](ui::Colour) { return std::optional<ui::Colour>(); };
    QApplication::processEvents();
  }
  void Press(int swatch, ui::ShiftState shift) {
    app.Dispatch([&] { form.shpHideMouseDown(*state.Swatches[swatch], shift, 0, 0); });
  }
  QImage Grab() {
    QApplication::processEvents();
    return backend.WindowOf(form.Form())->grab().toImage();
  }
  ui::Colour PixelOf(const QImage& shot, const ui::Control& control, QPoint at) {
    QWidget* window = backend.WindowOf(form.Form());
    const QColor c = shot.pixelColor(backend.WidgetOf(control)->mapTo(window, at) * shot.devicePixelRatio());
    return ui::Rgb(c.red(), c.green(), c.blue());
  }
  // What `control` shows in the shot (the list's highlight follows the
  // window's focus, which a dialog takes: not compared).
  QImage Part(const QImage& shot, const ui::Control& control) {
    QWidget* widget = backend.WidgetOf(control);
    const QRect r(widget->mapTo(backend.WindowOf(form.Form()), QPoint(0, 0)), widget->size());
    return shot.copy(r);
  }
  // The whole palette grid in the shot.
  QImage Grid(const QImage& shot) {
    QWidget* window = backend.WindowOf(form.Form());
    QWidget* first = backend.WidgetOf(*state.Swatches[0]);
    QWidget* last = backend.WidgetOf(*state.Swatches[255]);
    return shot.copy(QRect(first->mapTo(window, QPoint(0, 0)), last->mapTo(window, QPoint(11, 11))));
  }
  // The middle of band `band` of the graphic as the view draws it.
  ui::Colour Band(const QImage& shot, int band) {
    return PixelOf(shot, *form.ImageGFX, QPoint(state.DrawnLeft + band * 10 + 5, state.DrawnTop + 5));
  }
};

TEST_F(PaletteRangesQtTest, SelectedSwatchesShowTheirRings) {
  Press(11, ui::kLeft);
  Press(13, ui::kLeft | ui::kShift);
  const QImage shot = Grab();
  for (int i = 10; i <= 14; ++i) {
    SCOPED_TRACE(i);
    const bool selected = i >= 11 && i <= 13;
    const ui::Shape& swatch = *state.Swatches[i];
    // The outline of a used entry (all of them are) at the edge, then the
    // white ring and the ring of the selection's colour; the middle its colour.
    EXPECT_EQ(PixelOf(shot, swatch, {0, 6}), ui::kBlack);
    EXPECT_EQ(PixelOf(shot, swatch, {1, 6}), selected ? ui::kWhite : Grey(i));
    EXPECT_EQ(PixelOf(shot, swatch, {6, 2}), selected ? ui::kSelectionMark : Grey(i));
    EXPECT_EQ(PixelOf(shot, swatch, {9, 9}), selected ? ui::kSelectionMark : Grey(i));
    EXPECT_EQ(PixelOf(shot, swatch, {10, 6}), selected ? ui::kWhite : Grey(i));
    EXPECT_EQ(PixelOf(shot, swatch, {6, 6}), Grey(i));
  }
  Press(12, ui::kLeft | ui::kCtrl);
  EXPECT_EQ(PixelOf(Grab(), *state.Swatches[12], {6, 2}), Grey(12));
}

TEST_F(PaletteRangesQtTest, AdjustDialogPreviewsKeepsOnEnterAndGivesBackOnEscape) {
  Press(10, ui::kLeft);
  Press(12, ui::kLeft | ui::kShift);
  const QImage start = Grab();
  const ColourAdjustment lighter{0, 0, 50};
  for (const bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "Escape");
    std::string dialog_name;
    ui::Colour previewed = 0;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      dialog_name = dialog->objectName().toStdString();
      auto* lightness = dialog->findChild<QSpinBox*>("spnLightness");
      ASSERT_NE(lightness, nullptr);
      lightness->setValue(50);
      previewed = Band(Grab(), 1);
      QTest::keyClick(dialog, enter ? Qt::Key_Return : Qt::Key_Escape);
      QTimer::singleShot(2000, dialog, [dialog] { static_cast<QDialog*>(dialog)->reject(); });
    });
    app.Dispatch([&] { form.mnuPLTAdjust->UserChoose(); });
    EXPECT_EQ(dialog_name, "dlgColourAdjust");
    const ui::Colour adjusted = ShownColourFor(AdjustColour(Grey(11), lighter), GreyEntry(11));
    EXPECT_EQ(previewed, adjusted);
    const QImage shot = Grab();
    EXPECT_EQ(Band(shot, 1), enter ? adjusted : Grey(11));
    EXPECT_EQ(PixelOf(shot, *state.Swatches[11], {6, 6}), enter ? adjusted : Grey(11));
    EXPECT_EQ(Band(shot, 3), Grey(13));  // not selected
    EXPECT_EQ(form.CanUndo(), enter);
    if (!enter) {  // nothing at all changed, the caption's "*" neither
      EXPECT_EQ(DifferingPixels(Part(shot, *form.ImageGFX), Part(start, *form.ImageGFX)), "");
      EXPECT_EQ(DifferingPixels(Grid(shot), Grid(start)), "");
      EXPECT_EQ(backend.WindowOf(form.Form())->windowTitle().front(), 'V');
    }
  }
  app.Dispatch([&] { form.mnuUndoClick(); });
  EXPECT_EQ(Band(Grab(), 1), Grey(11));
}

TEST_F(PaletteRangesQtTest, TheViewShowsTheGradient) {
  backend.colour_dialog_hook = [](ui::Colour) { return std::optional<ui::Colour>(ui::Rgb(250, 20, 20)); };
  Press(10, ui::kLeft);
  backend.colour_dialog_hook = [](ui::Colour) { return std::optional<ui::Colour>(); };
  Press(15, ui::kLeft | ui::kShift);
  const ui::Colour first = state.DisplayPalette[10];
  app.Dispatch([&] { form.mnuPLTGradient->UserChoose(); });
  const QImage shot = Grab();
  EXPECT_EQ(Band(shot, 0), first);  // the ends keep their entries
  EXPECT_EQ(Band(shot, 5), Grey(15));
  for (int band = 1; band < 5; ++band) {
    const ui::Colour expected = ShownColourFor(GradientColour(first, Grey(15), band, 5), GreyEntry(10 + band));
    EXPECT_EQ(Band(shot, band), expected) << band;
    EXPECT_EQ(PixelOf(shot, *state.Swatches[10 + band], {6, 6}), expected) << band;
  }
}

}  // namespace
}  // namespace velmorant::testing
