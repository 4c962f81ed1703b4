// The main window on the Qt backend (offscreen platform): the real widgets at
// their places with their captions, and a picture of the window written into
// the build tree to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include "caption_fit.h"
#include "qt_editor_fixture.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_widgets.h"

#ifndef VELMORANT_SCREENSHOT_DIR
#define VELMORANT_SCREENSHOT_DIR "."
#endif

namespace velmorant::testing {
namespace {

class QtWindowTest : public QtEditorTest {
 protected:
  std::string Screenshot(const std::string& name) {
    QDir().mkpath(VELMORANT_SCREENSHOT_DIR);
    const std::string path = std::string(VELMORANT_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(backend.SaveScreenshot(form.Form(), path));
    return path;
  }
};

TEST_F(QtWindowTest, WidgetsStandWhereTheWindowPlacesThem) {
  EXPECT_EQ(backend.WidgetOf(form.Form())->size(), QSize(721, 469));
  QWidget* swatch = backend.WidgetOf(*state.Swatches[255]);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->geometry(), QRect(619, 269, 12, 12));
  for (ui::Control* c : std::initializer_list<ui::Control*>{
           form.ListGraphics, form.PanelGFX, form.ImageGFX, form.chkUseTranColor, form.shpTranColor,
           form.cmdGFXReplace, form.lblSameColourInPLT, form.GroupBox3, form.lblName, form.cmdLoadGFX}) {
    ASSERT_NE(backend.WidgetOf(*c), nullptr) << c->Name();
    const ui::Rect b = c->Bounds();
    EXPECT_EQ(backend.WidgetOf(*c)->geometry(), QRect(b.left, b.top, b.width, b.height)) << c->Name();
  }
  auto* pages = qobject_cast<QTabWidget*>(backend.WidgetOf(*form.PageControl1));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->count(), 3);
  EXPECT_EQ(pages->tabText(0).toStdString(), "المعلومات");
  EXPECT_EQ(pages->tabText(1).toStdString(), "الجرافيك");
  EXPECT_EQ(pages->tabText(2).toStdString(), "تعديل");
  EXPECT_EQ(pages->currentIndex(), 1);
  const QMenuBar* bar = backend.WindowOf(form.Form())->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 6);
  EXPECT_EQ(bar->actions()[0]->text().toStdString(), "&الملف");
  EXPECT_FALSE(bar->actions()[3]->isEnabled());  // graphics menu
  // The edit menu comes second, help last; the edit items carry their keys.
  EXPECT_EQ(bar->actions()[5]->text().toStdString(), "&مساعدة");
  const QMenu* edit = bar->actions()[1]->menu();
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->actions().size(), 5);
  EXPECT_EQ(edit->actions()[0]->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
  EXPECT_EQ(edit->actions()[1]->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
  EXPECT_TRUE(edit->actions()[2]->isSeparator());
  EXPECT_EQ(edit->actions()[3]->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+C")});
  EXPECT_EQ(edit->actions()[4]->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+V")});
  for (int i : {0, 3, 4}) EXPECT_FALSE(edit->actions()[i]->isEnabled()) << i;
  EXPECT_EQ(backend.WindowOf(form.Form())->windowTitle().toStdString(), form.Form().Caption());
  Screenshot("main-window.png");
}

// The pages not shown at start are built when first turned to, by the user
// or by a command: their controls then stand in their places and show what
// the window set while they waited.
TEST_F(QtWindowTest, APageTurnedToLaterShowsItsControlsAsTheyAreNow) {
  auto* pages = qobject_cast<QTabWidget*>(backend.WidgetOf(*form.PageControl1));
  ASSERT_NE(pages, nullptr);
  app.Dispatch([&] {
    form.lblName->SetCaption("الاسم: demo");
    form.cmdLoadGFX->SetEnabled(false);
  });
  pages->setCurrentIndex(0);  // as a click on its tab does
  QApplication::processEvents();
  EXPECT_EQ(form.PageControl1->ActivePage(), form.tsGeneral);
  app.Dispatch([&] { form.PageControl1->SetActivePage(form.TabSheet1); });  // as a picture import does
  QApplication::processEvents();
  EXPECT_EQ(pages->currentIndex(), 2);
  QLabel* name = nullptr;
  for (QLabel* label : pages->widget(0)->findChildren<QLabel*>())
    if (label->text().toStdString() == "الاسم: demo") name = label;
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->pos(), QPoint(form.lblName->Bounds().left, form.lblName->Bounds().top));
  const auto* load = pages->widget(2)->findChild<QPushButton*>();
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(load->isVisible());
  EXPECT_FALSE(load->isEnabled());
  EXPECT_EQ(load->geometry(), QRect(312, 16, 75, 25));
}

TEST_F(QtWindowTest, EveryCaptionFitsItsControlBeforeAndAfterAnOpen) {
  backend.Realize(about.Form());
  about.FormShow();
  EXPECT_EQ(CutCaptions(backend, form.Form()), std::vector<std::string>{});
  EXPECT_EQ(CutCaptions(backend, about.Form()), std::vector<std::string>{});
  app.Dispatch([&] { form.mnuGFXZoomClick(); });
  QApplication::processEvents();
  EXPECT_EQ(CutCaptions(backend, form.Zoom().Form()), std::vector<std::string>{});

  PaletteEntries palette = GreyPalette();
  palette[0] = GreyEntry(0, 0);  // a transparent entry: "Transparence" shows
  temp.Write("demo_GUI.bin", MakeFirmware(MakeScript({MakeGraphic(0x12C, 120, 100, [](int, int) { return 5; })},
                                                     palette),
                                          true));
  app.Dispatch([&] { form.OpenFile(temp / "demo_GUI.bin"); });
  QApplication::processEvents();
  EXPECT_EQ(CutCaptions(backend, form.Form()), std::vector<std::string>{});
}

// The mnemonic marks of the menus show only while Alt is held: under an
// Arabic first letter the mark reads as another letter.
TEST_F(QtWindowTest, MnemonicsAreUnderlinedOnlyWhileAltIsHeld) {
  QWidget* window = backend.WindowOf(form.Form());
  const auto underlined = [&] { return window->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, window); };
  EXPECT_EQ(underlined(), 0);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QApplication::sendEvent(window, &press);
  EXPECT_NE(underlined(), 0);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QApplication::sendEvent(window, &release);
  EXPECT_EQ(underlined(), 0);
}

// The picture the about box gets: the icon over the box's colour, its clear
// pixels in the key colour that the image control leaves out.
TEST(QtIconTest, IconBitmapKeepsTheIconsPixelsAndMarksItsClearOnes) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    painter.fillRect(8, 8, 16, 16, QColor(0x3a, 0x41, 0x52));
  }
  const ui::Bitmap bitmap = ui::QtBackend::IconBitmap(QIcon(pixmap), 32, ui::Rgb(0xF0, 0xF0, 0xF0));
  ASSERT_EQ(bitmap.Width(), 32);
  EXPECT_EQ(bitmap.Pixel(16, 16), ui::Rgb(0x3a, 0x41, 0x52));
  EXPECT_EQ(bitmap.Pixel(0, 31), ui::QtBackend::kIconKey);
  EXPECT_EQ(bitmap.Pixel(2, 2), ui::QtBackend::kIconKey);
}

TEST_F(QtWindowTest, AnOpenedFirmwareShowsItsGraphicAndPalette) {
  const Bytes script = MakeScript({MakeGraphic(300, 60, 40, [](int x, int y) { return 16 + (x / 6 + y / 5) % 8; })},
                                  GreyPalette());
  temp.Write("demo.bin", MakeFirmware(script, true));
  app.Dispatch([&] { form.OpenFile(temp / "demo.bin"); });
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty());
  auto* list = backend.WidgetOf(*form.ListGraphics);
  ASSERT_NE(list, nullptr);
  const QImage shot(QString::fromStdString(Screenshot("main-window-demo.png")));
  ASSERT_FALSE(shot.isNull());
  // The view's centre shows a grey of the graphic; the grid shows grey 200.
  const QPoint view = backend.WidgetOf(*form.ImageGFX)->mapTo(backend.WindowOf(form.Form()), QPoint(107, 103));
  const QColor centre = shot.pixelColor(view * shot.devicePixelRatio());
  EXPECT_EQ(centre.red(), centre.green());
  EXPECT_GE(centre.red(), 16);
  EXPECT_LE(centre.red(), 23);
  const QPoint cell = backend.WidgetOf(*state.Swatches[200])->mapTo(backend.WindowOf(form.Form()), QPoint(6, 6));
  EXPECT_EQ(shot.pixelColor(cell * shot.devicePixelRatio()), QColor(200, 200, 200));
}

// The status line sits under the client area, across the window, and the
// client area keeps its size; its texts follow the model, the budget in red
// when the block would not fit.
TEST_F(QtWindowTest, StatusLineRunsBelowTheClientAreaAndShowsTheBudget) {
  QWidget* window = backend.WindowOf(form.Form());
  QWidget* client = backend.WidgetOf(form.Form());
  auto* line = dynamic_cast<ui::StatusLineWidget*>(backend.WidgetOf(*form.StatusBar1));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(client->size(), QSize(721, 469));
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->geometry().top(), client->geometry().bottom() + 1);
  EXPECT_EQ(line->width(), 721);
  EXPECT_EQ(window->height(), line->geometry().bottom() + 1);
  EXPECT_EQ(line->RightLabel()->text().toStdString(), "Block: no script");

  std::vector<std::uint8_t> noise(300 * 250);
  std::uint32_t seed = 1;
  for (auto& p : noise) p = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  temp.Write("big.GUI", MakeScript({MakeGraphic(9, 300, 250, [&](int x, int y) { return noise[y * 300 + x]; })},
                                   GreyPalette()));
  app.Dispatch([&] { form.OpenFile(temp / "big.GUI"); });
  QApplication::processEvents();
  EXPECT_EQ(line->LeftLabel()->text().toStdString(), "Script: big.GUI");
  EXPECT_EQ(line->RightLabel()->text().toStdString(), form.StatusBar1->RightText());
  EXPECT_EQ(line->RightLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
  const QImage shot(QString::fromStdString(Screenshot("main-window-status.png")));
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.height(), window->height() * shot.devicePixelRatio());

  // Compiling it says on the left, in the same red, by how much it is over.
  app.Dispatch([&] { form.mnuScriptCompileClick(); });
  QApplication::processEvents();
  EXPECT_EQ(line->LeftLabel()->text().toStdString(), form.StatusBar1->Text());
  EXPECT_NE(form.StatusBar1->Text().find("bytes over"), std::string::npos);
  EXPECT_EQ(line->LeftLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
  const QImage compiled(QString::fromStdString(Screenshot("main-window-compile-over.png")));
  const QRect left_text = line->LeftLabel()->geometry().translated(line->geometry().topLeft());
  bool red_text = false;
  for (int y = left_text.top(); y <= left_text.bottom(); ++y)
    for (int x = left_text.left(); x <= std::min(left_text.right(), 200); ++x) {
      const QColor c = compiled.pixelColor(QPoint(x, y) * compiled.devicePixelRatio());
      red_text = red_text || (c.red() > 180 && c.green() < 90 && c.blue() < 90);
    }
  EXPECT_TRUE(red_text);

  temp.Write("small.GUI", MakeScript({MakeGraphic(9, 4, 4, [](int, int) { return 3; })}, GreyPalette()));
  app.Dispatch([&] { form.OpenFile(temp / "small.GUI"); });
  EXPECT_NE(line->RightLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_NE(line->LeftLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// A lasting mark (edits without a recovery copy) shows in red beside the
// budget, with its story as a tool tip, whatever the left text says next;
// cleared, it leaves the line as it was.
TEST_F(QtWindowTest, StatusLineMarkStaysBesideTheBudgetUntilCleared) {
  QWidget* window = backend.WindowOf(form.Form());
  auto* line = dynamic_cast<ui::StatusLineWidget*>(backend.WidgetOf(*form.StatusBar1));
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->MarkLabel()->isVisible());
  app.Dispatch([&] {
    form.StatusBar1->SetMark("No recovery copy", "No recovery copy could be written (disk full)");
    form.ReportStatus("Something else said later");
  });
  QApplication::processEvents();
  QLabel* mark = line->MarkLabel();
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(mark->text().toStdString(), "No recovery copy");
  EXPECT_EQ(mark->toolTip().toStdString(), "No recovery copy could be written (disk full)");
  EXPECT_LT(mark->geometry().right(), line->RightLabel()->geometry().left()) << "beside the budget, on its left";
  const QImage shot = window->grab().toImage();
  const QRect area = mark->geometry().translated(line->geometry().topLeft());
  int red = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
      red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
    }
  EXPECT_GT(red, 10) << "the mark is drawn in red";
  app.Dispatch([&] { form.StatusBar1->SetMark("", ""); });
  QApplication::processEvents();
  EXPECT_FALSE(mark->isVisible());
}

// The swatch with the keyboard focus shows a ring, white outside and black
// inside, over its colour; the arrows move it.
TEST_F(QtWindowTest, PaletteGridShowsItsFocusRing) {
  temp.Write("g.GUI", MakeScript({MakeGraphic(9, 4, 4, [](int x, int) { return 3 + x; })}, GreyPalette()));
  app.Dispatch([&] { form.OpenFile(temp / "g.GUI"); });
  QWidget* window = backend.WindowOf(form.Form());
  window->activateWindow();
  QApplication::processEvents();
  state.Swatches[0]->SetFocus();
  QApplication::processEvents();
  ASSERT_TRUE(backend.WidgetOf(*state.Swatches[0])->hasFocus());
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  for (int i = 0; i < 3; ++i) QApplication::sendEvent(backend.WidgetOf(*state.Swatches[form.GridFocus()]), &right);
  QApplication::processEvents();
  ASSERT_EQ(form.GridFocus(), 3);
  EXPECT_TRUE(backend.WidgetOf(*state.Swatches[3])->hasFocus());
  const QImage shot(QString::fromStdString(Screenshot("main-window-grid-focus.png")));
  const auto at = [&](int index, int x, int y) {
    const QPoint p = backend.WidgetOf(*state.Swatches[index])->mapTo(window, QPoint(x, y));
    return shot.pixelColor(p * shot.devicePixelRatio());
  };
  EXPECT_EQ(at(3, 0, 0), QColor(Qt::white));
  EXPECT_EQ(at(3, 1, 1), QColor(Qt::black));
  EXPECT_EQ(at(3, 6, 6), QColor(3, 3, 3));
  EXPECT_EQ(at(0, 0, 0), QColor(0, 0, 0));  // swatch 0 is black and ringless again
  EXPECT_EQ(at(0, 1, 1), QColor(0, 0, 0));
  EXPECT_EQ(at(4, 0, 0), QColor(0, 0, 0));  // its outline, no ring
  EXPECT_EQ(at(4, 6, 6), QColor(4, 4, 4));
}

// The window's own close (its button, the window manager, the exit item)
// asks while edits are not compiled; No keeps it on the screen.
TEST_F(QtWindowTest, ClosingWithUncompiledEditsAsksFirst) {
  temp.Write("demo.bin", MakeFirmware(MakeScript({MakeGraphic(1, 4, 4, [](int x, int) { return x; })}, GreyPalette()),
                                      true));
  app.Dispatch([&] { form.OpenFile(temp / "demo.bin"); });
  QWidget* window = backend.WindowOf(form.Form());
  ui::MsgAnswer answer = ui::MsgAnswer::No;
  backend.message_hook = [&](ui::MsgKind, const std::string& text, ui::MsgButtons) {
    messages.push_back(text);
    return answer;
  };
  EXPECT_TRUE(window->close());  // nothing to lose: no question
  EXPECT_TRUE(messages.empty());
  window->show();

  app.Dispatch([&] { form.ScriptEdited(); });
  EXPECT_EQ(window->windowTitle().toStdString().front(), '*');
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(messages, std::vector<std::string>{kQuitQuestion});
  answer = ui::MsgAnswer::Yes;
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace velmorant::testing
