// Applying a theme on the Qt backend (offscreen platform): the main view
// shows the themed graphic, and the original again after undo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include "qt_editor_fixture.h"
#include "script/colour.h"
#include "ui/file_system.h"

#ifndef VELMORANT_SCREENSHOT_DIR
// Used when the build names no directory: the pictures then go to the working directory.
#define VELMORANT_SCREENSHOT_DIR "."
#endif

namespace velmorant::testing {
namespace {

// Shifts bind tighter than |, so this is 0xFF987064, with 100 (0x64) in the low byte.
constexpr PaletteEntry kWarm = 100 | 0x70u << 8 | 0x98u << 16 | 0xFFu << 24;

class QtThemeTest : public QtEditorTest {
 protected:
  void OpenFile(const std::string& name) {
    app.Dispatch([&] { form.OpenFile(temp / name); });
    QApplication::processEvents();
  }
  // The colour at the centre of the view, as the screen shows it.
  QColor ViewCentre(const std::string& picture) {
    QDir().mkpath(VELMORANT_SCREENSHOT_DIR);
    const std::string path = std::string(VELMORANT_SCREENSHOT_DIR) + "/" + picture;
    // Not an ASSERT_TRUE, which cannot stand in a function that returns a value.
    EXPECT_TRUE(backend.SaveScreenshot(form.Form(), path));
    const QImage shot(QString::fromStdString(path));
    // The point is given in the view's own coordinates, but the picture covers the window, so it
    // is mapped to the window first.
    const QPoint centre = backend.WidgetOf(*form.ImageGFX)->mapTo(backend.WindowOf(form.Form()), QPoint(107, 103));
    // The picture is addressed in device pixels: at a ratio of 2 the mapped point has to be
    // doubled.
    return shot.pixelColor(centre * shot.devicePixelRatio());
  }
};

TEST_F(QtThemeTest, TheViewShowsTheThemedGraphicAndAfterUndoTheOriginal) {
  PaletteEntries warm = GreyPalette();
  warm[100] = kWarm;
  temp.Write("warm.GUI", MakeScript({MakeGraphic(300, 60, 40, [](int, int) { return 100; })}, warm));
  // The same id and size as in warm.GUI, but index 16 instead of 100, so the centre colour tells
  // which graphic is shown.
  temp.Write("demo.bin", MakeFirmware(MakeScript({MakeGraphic(300, 60, 40, [](int, int) { return 16; })},
                                                 GreyPalette()),
                                      true));
  OpenFile("warm.GUI");
  ui::CreateFolder(temp / "theme");
  // The export takes what is open now, so demo.bin may be opened only afterwards.
  app.Dispatch([&] { form.ExportTheme(temp / "theme"); });
  OpenFile("demo.bin");
  EXPECT_EQ(ViewCentre("theme-before.png"), QColor(16, 16, 16));
  messages.clear();

  app.Dispatch([&] { form.RunAsStep([&] { form.ApplyTheme(temp / "theme", false); }); });
  QApplication::processEvents();
  const ui::Colour themed = EntryToDisplay(kWarm);
  EXPECT_EQ(ViewCentre("theme-applied.png"), QColor(ui::RedOf(themed), ui::GreenOf(themed), ui::BlueOf(themed)));
  EXPECT_EQ(messages, std::vector<std::string>{});

  app.Dispatch([&] { form.mnuUndoClick(); });
  QApplication::processEvents();
  EXPECT_EQ(ViewCentre("theme-undone.png"), QColor(16, 16, 16));
}

}  // namespace
}  // namespace velmorant::testing
