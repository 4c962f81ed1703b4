// What the screen shows after each command that changes it. The main view
// and the zoom window's picture are read back from the windows' backing
// stores (on the offscreen platform QScreen::grabWindow gives what was
// really painted; QWidget::grab would paint the widget afresh and so hide a
// missed repaint) and compared with the graphic drawn from the editor state.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "qt_editor_fixture.h"
#include "script/colour.h"
#include "ui/bmp_file.h"
#include "ui/file_system.h"
#include "ui/qt/qt_backend.h"
#include "workbench/zoom.h"
#include "workbench/zoom_window.h"

namespace velmorant::testing {
namespace {

// Drives the editor through a chain of commands on one Qt window and, after each, compares the
// painted pixels with the editor state. The fixture opens a script and the zoom window, and its
// dialog hooks answer with whatever next_colour and next_file hold at that moment. Each ScreenCase
// pairs a command with a check that the state really moved. Mismatches then grabs both pictures
// and looks up every pixel's expected colour through the graphic's indices and the display
// palette. The rows build on the state left by earlier ones, so their order matters.
QImage OnScreen(QWidget* widget) {
  QWidget* window = widget->window();
  const QPoint at = widget->mapTo(window, QPoint(0, 0));
  return window->screen()->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage();
}

ui::Colour ColourOf(QRgb c) { return ui::Rgb(qRed(c), qGreen(c), qBlue(c)); }

std::string Hex(ui::Colour c) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X", ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c));
  return text;
}

// A 24 x 16 graphic of indices 16 to 23, 11 in its top-left 4 x 4, and a
// 10 x 6 one of indices 30 to 33.
Bytes FirstScript() {
  PaletteEntries palette = GreyPalette();
  palette[11] = GreyEntry(11, 0);  // transparent: the check box is ticked
  // Index 11 is the only one here with alpha 0, so the top-left square starts out hidden while the
  // rest is opaque. Pixel (6,0) is 16 + 6 = 22 and (5,0) is 21; the recolour rows below count on
  // these values.
  return MakeScript({MakeGraphic(7, 24, 16, [](int x, int y) { return std::uint8_t(x < 4 && y < 4 ? 11 : 16 + (x + y) % 8); }),
                     MakeGraphic(8, 10, 6, [](int x, int) { return std::uint8_t(30 + x % 4); })},
                    palette);
}

// Both functions run later than the table is built, so they read the fixture as it stands when
// their row comes up.
struct ScreenCase {
  const char* name;
  std::function<void()> command;
  // What must have changed (so that the row tests what it says); "" if right.
  std::function<std::string()> changed;
};

class ScreenTest : public QtEditorTest {
 protected:
  ScreenTest() {
    // The hooks capture this and read the members at each call, so a row sets next_colour or
    // next_file before its click and the dialog is answered without blocking.
    backend.colour_dialog_hook = [this](ui::Colour) { return std::optional<ui::Colour>(next_colour); };
    backend.file_dialog_hook = [this](const ui::FileDialogOptions&) {
      return std::optional<ui::FileChoice>(ui::FileChoice{next_file, 1});
    };
    temp.Write("first.bin", MakeFirmware(FirstScript(), true));
    Open(temp / "first.bin");
    form.mnuChecksharedcolor->SetChecked(false);
    // The zoom window has to be up before the first comparison, since Mismatches grabs it along
    // with the main view.
    app.Dispatch([&] { form.mnuGFXZoomClick(); });
    QApplication::processEvents();
  }
  ~ScreenTest() override {
    if (QWidget* window = backend.WindowOf(form.Zoom().Form())) window->hide();
  }

  // The path goes into next_file first, because the menu item asks for it through the file dialog
  // hook.
  void Open(const std::string& path) {
    next_file = path;
    Choose(*form.mnuLoadFirmware);
  }
  void Choose(ui::MenuItem& item) {
    app.Dispatch([&] { item.UserChoose(); });
    QApplication::processEvents();
  }
  // A scroll area gets its mouse events through its viewport, so the click goes there and `at` is
  // in viewport coordinates, the same ones InZoom returns.
  void Press(ui::Control& control, Qt::MouseButton button, QPoint at) {
    QWidget* widget = backend.WidgetOf(control);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) widget = area->viewport();
    QTest::mouseClick(widget, button, {}, at);
    QApplication::processEvents();
  }
  const TGFX& Shown() const { return state.Graphics[state.CurrentIndex]; }
  int IndexAt(int x, int y) const {
    const TGFX& g = Shown();
    // Rows are stored with RowPad extra bytes after the Width pixels, so the stride is the sum of
    // both; using Width alone would slant the picture wherever there is padding.
    return g.Pixels[static_cast<std::size_t>(y) * (g.Width + g.RowPad) + x];
  }
  // Where pixel (x, y) of the shown graphic stands in the main view.
  QPoint InView(int x, int y) const { return {state.DrawnLeft + 1 + x, state.DrawnTop + 1 + y}; }
  // Aims at the middle of the pixel's magnified cell and then takes off the scroll origin. At a
  // scale of 8, pixel (5,0) is at (44, 4) before scrolling. The result can lie outside the
  // viewport, which Mismatches checks for.
  QPoint InZoom(int x, int y) {
    const int s = form.Zoom().Look().scale;
    return {x * s + s / 2 - form.Zoom().imgZoom->OriginX(), y * s + s / 2 - form.Zoom().imgZoom->OriginY()};
  }
  int Hidden() {
    // The answer -1 equals no stored index, so with the box unticked no pixel is treated as
    // hidden.
    return form.chkUseTranColor->Checked() ? static_cast<int>(form.shpTranColor->Tag()) : -1;
  }

  // Every pixel of the shown graphic that the main view and the zoom window
  // show in another colour than the state says, one line each (a few).
  std::vector<std::string> Mismatches() {
    // Lets pending repaints reach the backing store first; a grab taken earlier would show the
    // picture from before the command.
    QApplication::processEvents();
    std::vector<std::string> wrong;
    const auto note = [&](const std::string& where, int x, int y, ui::Colour shown, const std::string& expected) {
      // Stops at six lines, as a wholly stale picture would otherwise report each of its pixels.
      if (wrong.size() < 6)
        wrong.push_back(where + " (" + std::to_string(x) + "," + std::to_string(y) + ") shows " + Hex(shown) +
                        ", not " + expected);
    };
    const QImage view = OnScreen(backend.WidgetOf(*form.ImageGFX));
    const QImage zoom =
        OnScreen(qobject_cast<QAbstractScrollArea*>(backend.WidgetOf(*form.Zoom().imgZoom))->viewport());
    const TGFX& g = Shown();
    for (int y = 0; y < g.Height; ++y) {
      for (int x = 0; x < g.Width; ++x) {
        const int index = IndexAt(x, y);
        const ui::Colour colour = state.DisplayPalette[index];
        const QPoint v = InView(x, y);
        // Hidden pixels are left out of the main view's comparison, and so are those that fall
        // outside the grabbed widget, where QImage::pixel has nothing to read.
        if (index != Hidden() && view.rect().contains(v) && ColourOf(view.pixel(v)) != colour)
          note("view", x, y, ColourOf(view.pixel(v)), Hex(colour));
        const QPoint z = InZoom(x, y);
        if (!zoom.rect().contains(z)) continue;
        const ui::Colour zoomed = ColourOf(zoom.pixel(z));
        if (index == Hidden()) {
          // Either shade of the checkerboard will do, so the test doesn't depend on how its
          // squares line up with the pixels.
          if (zoomed != kCheckerLight && zoomed != kCheckerDark) note("zoom", x, y, zoomed, "the checkerboard");
        } else if (zoomed != colour) {
          note("zoom", x, y, zoomed, Hex(colour));
        }
      }
    }
    return wrong;
  }

  ui::Colour next_colour = ui::kRed;
  std::string next_file;

  // The colour asked for, as the entry stores it: what the device shows.
  std::string ColourIs(int index, ui::Colour asked) {
    // The asked colour is taken through the stored form and back, because storing can shift it by
    // a few steps. Comparing with the asked colour itself would fail for colours that don't
    // survive the trip.
    const ui::Colour colour = EntryToDisplay(DisplayToEntry(asked, state.PaletteEntries[index]));
    return state.DisplayPalette[index] == colour ? "" : "entry " + std::to_string(index) + " is " + Hex(state.DisplayPalette[index]);
  }

  // The rows lean on each other: reset must turn entry 17 back from the first row's red, undoing
  // the stroke must give the 44 that redo put back, and the failed open must leave graphic 9 of
  // the row before it.
  std::vector<ScreenCase> Cases() {
  return {
      {"recolour by swatch",
       [this] {
         next_colour = ui::Rgb(200, 10, 10);
         Press(*state.Swatches[17], Qt::LeftButton, {3, 3});
       },
       [this] { return ColourIs(17, ui::Rgb(200, 10, 10)); }},
      {"recolour by view pixel",
       [this] {
         next_colour = ui::Rgb(10, 200, 10);
         Press(*form.ImageGFX, Qt::LeftButton, InView(6, 0));  // index 22
       },
       [this] { return ColourIs(22, ui::Rgb(10, 200, 10)); }},
      {"recolour by zoom pixel",
       [this] {
         next_colour = ui::Rgb(10, 10, 200);
         Press(*form.Zoom().imgZoom, Qt::LeftButton, InZoom(5, 0));  // index 21
       },
       [this] { return ColourIs(21, ui::Rgb(10, 10, 200)); }},
      {"transparent pick",
       [this] { Press(*state.Swatches[19], Qt::RightButton, {3, 3}); },
       [this] { return Hidden() == 19 ? "" : "hides " + std::to_string(Hidden()); }},
      {"reset", [this] { Choose(*form.mnuPLTReset); },
       [this] { return ColourIs(17, Grey(17)); }},
      {"palette-file load",
       [this] {
         std::string text = "GIMP Palette\n";
         for (int i = 0; i < 256; ++i) {
           // Entry 18 becomes 90, 0, 90 and each other line is the grey of its own number, which
           // is what the reset before it left on show.
           const int v = i == 18 ? 90 : i;
           text += std::to_string(v) + " " + std::to_string(i == 18 ? 0 : v) + " " + std::to_string(v) + "\n";
         }
         temp.Write("p.gpl", Bytes(text.begin(), text.end()));
         next_file = temp / "p.gpl";
         Choose(*form.mnuPLTLoadFile);
       },
       [this] { return ColourIs(18, ui::Rgb(90, 0, 90)); }},
      {"replace",
       [this] {
         ui::Bitmap picture(24, 16);
         // Has the size of the shown graphic and uses greys 40 to 44, which the grey palette
         // already holds. At (3,3) it is 40 + 9 % 5 = 44, the index the check expects.
         for (int y = 0; y < 16; ++y)
           for (int x = 0; x < 24; ++x) picture.SetPixel(x, y, Grey(40 + (x * y) % 5));
         temp.Write("p.bmp", ui::EncodeBmp(picture));
         next_file = temp / "p.bmp";
         // Loading comes first, since the replace puts in the picture that was loaded.
         app.Dispatch([&] { form.cmdLoadGFX->UserClick(); });
         app.Dispatch([&] { form.cmdGFXReplace->UserClick(); });
       },
       [this] { return IndexAt(3, 3) == 44 ? "" : "pixel (3,3) is " + std::to_string(IndexAt(3, 3)); }},
      {"undo", [this] { Choose(*form.mnuUndo); },
       [this] { return IndexAt(3, 3) == 11 ? "" : "the replace stays"; }},
      {"redo", [this] { Choose(*form.mnuRedo); },
       [this] { return IndexAt(3, 3) == 44 ? "" : "the replace is not back"; }},
      {"pencil stroke",
       [this] {
         app.Dispatch([&] { form.Zoom().cmdTools[1]->UserClick(); });
         // The strip is 32 cells wide: column 18 of row 1 is 32 + 18 = 50, and the 2 added pixels
         // land inside the cell. Tool and colour are both picked before the click that draws.
         Press(*form.Zoom().imgPalette, Qt::LeftButton, {18 * kStripCell + 2, 1 * kStripCell + 2});  // index 50
         Press(*form.Zoom().imgZoom, Qt::LeftButton, InZoom(3, 3));
       },
       [this] { return IndexAt(3, 3) == 50 ? "" : "pixel (3,3) is " + std::to_string(IndexAt(3, 3)); }},
      {"stroke undone", [this] { Choose(*form.mnuUndo); },
       [this] { return IndexAt(3, 3) == 44 ? "" : "the stroke stays"; }},
      {"open",
       [this] {
         // One 12 x 9 graphic whose indices run from 60 to 60 + 11 + 8 = 79. Its ID 9 tells it
         // from graphics 7 and 8 of the first file.
         temp.Write("second.GUI", MakeScript({MakeGraphic(9, 12, 9, [](int x, int y) { return std::uint8_t(60 + x + y); })},
                                               GreyPalette()));
         Open(temp / "second.GUI");
       },
       [this] { return Shown().ID == 9 ? "" : "shows graphic " + std::to_string(Shown().ID); }},
      {"failed open",
       [this] {
         Bytes stream = Deflate(FirstScript());
         // The stream is cut before the block is built around it, so what is damaged is the
         // compressed data inside the block.
         stream.resize(stream.size() / 2);
         temp.Write("bad.bin", MakeFirmware({}, false));
         Bytes image = temp.Read("bad.bin");
         const Bytes block = BuildGuiBlock(stream);
         // Overwrites bytes in place and doesn't grow the image, which must therefore reach past
         // 0x20000 by at least the block's length.
         std::copy(block.begin(), block.end(), image.begin() + 0x20000);
         temp.Write("bad.bin", image);
         // Cleared so that the check counts only this open's messages: exactly one is expected,
         // with graphic 9 still shown.
         messages.clear();
         Open(temp / "bad.bin");
       },
       [this] { return messages.size() == 1 && Shown().ID == 9 ? "" : "the open did not fail alone"; }},
  };
}
};

// The rows run one after another on one window, as a user would go.
TEST_F(ScreenTest, MainViewAndZoomShowTheStateAfterEveryCommand) {
  // Checks the freshly opened window first; were that already wrong, the failures in the rows
  // would say nothing about their commands.
  ASSERT_EQ(Mismatches(), std::vector<std::string>{});
  for (const ScreenCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    c.command();
    // Without this a command that did nothing would pass, as an unchanged picture still matches an
    // unchanged state. Both checks are EXPECTs, so the later rows run even after a failure.
    EXPECT_EQ(c.changed(), "");
    EXPECT_EQ(Mismatches(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace velmorant::testing
