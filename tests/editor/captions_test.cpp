// The English captions: every caption of the window and its about box has a
// translation in the compiled catalogue, and with it installed the window
// shows them in English with every control where it stood.
#include <gtest/gtest.h>

#include "qt_test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

#include "app/caption_language.h"
#include "caption_fit.h"
#include "editor_fixture.h"
#include "qt_editor_fixture.h"
#include "ui/message_text.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_widgets.h"

#ifndef VELMORANT_SCREENSHOT_DIR
#define VELMORANT_SCREENSHOT_DIR "."
#endif

namespace velmorant::testing {
namespace {

void EachControl(ui::Control& control, const std::function<void(ui::Control&)>& visit) {
  visit(control);
  for (const auto& child : control.Children()) EachControl(*child, visit);
}

void EachMenuItem(ui::MenuItem& item, const std::function<void(ui::MenuItem&)>& visit) {
  for (const auto& child : item.Items()) {
    visit(*child);
    EachMenuItem(*child, visit);
  }
}

bool HasArabic(const QString& text) {
  for (const QChar c : text) {
    if (c.script() == QChar::Script_Arabic) return true;
  }
  return false;
}

int TextWidth(const QWidget* widget, const QString& text) { return widget->fontMetrics().horizontalAdvance(text); }

class CaptionsTest : public ::testing::Test {
 protected:
  CaptionsTest() { app.SetTitle(kApplicationTitle); }

  // Every caption the user reads in the window, the zoom window and the
  // about box, with where it comes from; not the main window's title, which
  // names the program and the opened file.
  std::vector<std::pair<std::string, std::string>> Captions() {
    std::vector<std::pair<std::string, std::string>> captions;
    for (ui::Form* f : {&form.Form(), &form.Zoom().Form(), &form.Usage().Form(), &form.Overview().Form(), &about.Form()}) {
      EachControl(*f, [&](ui::Control& c) {
        if (c.Kind() == ui::ControlKind::ListView) {
          for (const ui::ListColumn& column : static_cast<ui::ListView&>(c).Columns())
            captions.emplace_back(c.Name(), column.caption);
        }
        // A number (the zoom window's current indices) reads the same in
        // every language.
        const bool number = std::all_of(c.Caption().begin(), c.Caption().end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); });
        if (&c == &form.Form() || c.Caption().empty() || number) return;
        captions.emplace_back(c.Name(), c.Caption());
      });
      EachMenuItem(f->Menu(), [&](ui::MenuItem& item) {
        // A hidden item (a free place of the recent files) shows nothing.
        if (!item.IsSeparator() && item.Visible()) captions.emplace_back(item.Name(), item.Caption());
      });
    }
    return captions;
  }

  ui::HeadlessBackend headless;
  ui::Application app{headless};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
};

TEST_F(CaptionsTest, EveryCaptionHasAnEnglishTranslation) {
  QTranslator english;
  ASSERT_TRUE(LoadCaptions(english, "en"));
  const auto captions = Captions();
  ASSERT_GT(captions.size(), 40u);
  for (const auto& [name, caption] : captions) {
    const QString shown = english.translate(ui::kCaptionContext, caption.c_str());
    EXPECT_FALSE(shown.isEmpty()) << name << " \"" << caption << "\" has no English caption";
    EXPECT_FALSE(HasArabic(shown)) << name << ": " << shown.toStdString();
    // The accelerator letter stays marked.
    EXPECT_EQ(caption.find('&') != std::string::npos, shown.contains('&')) << name;
  }
}

// Alt and a letter opens one menu of the bar: every menu of the bar has a
// letter of its own, in the captions as written and in English.
TEST_F(CaptionsTest, EveryMenuOfTheBarHasAnAltLetterOfItsOwn) {
  QTranslator english;
  ASSERT_TRUE(LoadCaptions(english, "en"));
  for (const bool in_english : {false, true}) {
    std::map<QKeySequence, std::string> menus;
    for (const auto& item : form.Form().Menu().Items()) {
      const QString shown = in_english ? english.translate(ui::kCaptionContext, item->Caption().c_str())
                                       : QString::fromStdString(item->Caption());
      const QKeySequence alt = QKeySequence::mnemonic(shown);
      EXPECT_FALSE(alt.isEmpty()) << item->Name() << " \"" << shown.toStdString() << "\" has no Alt letter";
      if (alt.isEmpty()) continue;
      const auto [first, added] = menus.emplace(alt, item->Name());
      EXPECT_TRUE(added) << item->Name() << " shares " << alt.toString().toStdString() << " with " << first->second
                         << (in_english ? " (English)" : "");
    }
    EXPECT_EQ(menus.size(), form.Form().Menu().Items().size()) << (in_english ? "English" : "as written");
  }
}

TEST_F(CaptionsTest, NoTranslationForAnUnknownLanguage) {
  QTranslator translator;
  EXPECT_FALSE(LoadCaptions(translator, "fr"));
  EXPECT_FALSE(LoadCaptions(translator, "../i18n/velmorant_en"));
}

// The Qt backend shows the translation when it is installed, and only then;
// no control moves or changes size, and no text is cut.
class EnglishWindowTest : public CaptionsTest {
 protected:
  EnglishWindowTest() {
    EXPECT_TRUE(LoadCaptions(english, "en"));
    QCoreApplication::installTranslator(&english);
    qt.Realize(form.Form());
    qt.WindowOf(form.Form())->show();
    QApplication::processEvents();
  }
  ~EnglishWindowTest() override { QCoreApplication::removeTranslator(&english); }

  QTranslator english;
  ui::QtBackend qt;
};

TEST_F(EnglishWindowTest, MenusTabsAndControlsSpeakEnglishInTheirPlaces) {
  auto* pages = qobject_cast<QTabWidget*>(qt.WidgetOf(*form.PageControl1));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->tabText(0), "Information");
  EXPECT_EQ(pages->tabText(1), "Graphics");
  EXPECT_EQ(pages->tabText(2), "Edit");
  const QMenuBar* bar = qt.WindowOf(form.Form())->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->actions()[0]->text(), "&File");
  EXPECT_EQ(bar->actions()[0]->menu()->actions()[0]->text(), "&Load file");
  EXPECT_EQ(static_cast<QAbstractButton*>(qt.WidgetOf(*form.cmdLoadGFX))->text(), "Load graphic");
  EXPECT_EQ(static_cast<QGroupBox*>(qt.WidgetOf(*form.GroupBox1))->title(), "Header");
  EXPECT_EQ(static_cast<QLabel*>(qt.WidgetOf(*form.Label1))->text(), " GUI Data compressed");
  // The model keeps its captions: only the screen speaks English. The title
  // names the program and has no translation.
  EXPECT_EQ(form.cmdLoadGFX->Caption(), "تحميل الجرافيك");
  EXPECT_EQ(qt.WindowOf(form.Form())->windowTitle().toStdString(), form.Form().Caption());

  EXPECT_EQ(qt.WidgetOf(form.Form())->size(), QSize(721, 469));
  EachControl(form.Form(), [&](ui::Control& c) {
    QWidget* widget = qt.WidgetOf(c);
    ASSERT_NE(widget, nullptr) << c.Name();
    const ui::Rect b = c.Bounds();
    switch (c.Kind()) {
      case ui::ControlKind::Form:
      case ui::ControlKind::TabSheet:
      case ui::ControlKind::StatusBar: return;
      case ui::ControlKind::Label: {
        // A label grows to the right with its text, as it does for any text.
        EXPECT_EQ(widget->pos(), QPoint(b.left, b.top)) << c.Name();
        EXPECT_EQ(widget->height(), b.height) << c.Name();
        if (static_cast<ui::Label&>(c).AutoSize) {
          EXPECT_GE(widget->width(), TextWidth(widget, static_cast<QLabel*>(widget)->text())) << c.Name();
        }
        return;
      }
      case ui::ControlKind::Button:
      case ui::ControlKind::CheckBox: {
        // An English caption takes no more room than the caption as written,
        // or than the control has.
        const QString text = static_cast<QAbstractButton*>(widget)->text();
        const int room = c.Kind() == ui::ControlKind::CheckBox ? b.width - 20 : b.width - 6;
        const int written = TextWidth(widget, QString::fromStdString(c.Caption()));
        EXPECT_LE(TextWidth(widget, text), std::max(room, written))
            << c.Name() << " cuts \"" << text.toStdString() << '"';
        break;
      }
      default: break;
    }
    EXPECT_EQ(widget->geometry(), QRect(b.left, b.top, b.width, b.height)) << c.Name();
  });
  QDir().mkpath(VELMORANT_SCREENSHOT_DIR);
  EXPECT_TRUE(qt.SaveScreenshot(form.Form(), std::string(VELMORANT_SCREENSHOT_DIR) + "/main-window-english.png"));
}

// Every window's captions can be read whole in English too.
TEST_F(EnglishWindowTest, EveryCaptionFitsInEnglish) {
  app.Dispatch([&] {  // on the headless backend: the model only
    form.mnuGFXZoomClick();
    form.mnuPLTUsageClick();
  });
  for (ui::Form* window : {&form.Form(), &form.Zoom().Form(), &form.Usage().Form(), &about.Form()}) {
    qt.Realize(*window);
    qt.WindowOf(*window)->show();
    QApplication::processEvents();
    EXPECT_EQ(CutCaptions(qt, *window), std::vector<std::string>{}) << window->Name();
    qt.WindowOf(*window)->hide();
  }
}

// Opens every file dialog of the window, each handler as its control
// would run it (even while disabled); the backend cancels them.
void OpenEveryFileDialog(ui::Application& app, TformVelmorantEditor& form) {
  for (ui::MenuItem* item : {form.mnuLoadFirmware, form.mnuScriptInsert, form.GetfromDirectory1, form.mnuPLTSaveFile,
                             form.mnuPLTLoadFile, form.mnuThemeApply})
    app.Dispatch([item] { item->OnClick(); });
  app.Dispatch([&form] { form.cmdLoadGFX->OnClick(); });
}

// The boxes and file dialogs of the window started with "--language en"
// speak English; by default they keep the program's own texts.
class LanguageOfBoxesTest : public QtEditorTest {
 protected:
  LanguageOfBoxesTest() {
    backend.message_hook = nullptr;
    backend.error_box_hook = nullptr;
  }

  // The title and text of the box that `show` brings up, closed at once.
  std::string BoxShownBy(const std::function<void()>& show) {
    std::string shown = "(no box)";
    QTimer::singleShot(0, [&shown] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = (box->windowTitle() + "|" + box->text()).toStdString();
        box->close();
      }
    });
    show();
    return shown;
  }

  QTranslator captions;
};

TEST_F(LanguageOfBoxesTest, AFailedOpenSaysWhatFailedInTheLanguageChosen) {
  const std::string missing = temp / "missing.bin";
  const auto open = [&] { app.Dispatch([&] { form.OpenFile(missing); }); };
  EXPECT_EQ(BoxShownBy(open),
            "Velmorant Editor|Impossible d'ouvrir le fichier \"" + missing + "\". No such file or directory");
  ASSERT_TRUE(ShowInLanguage("en", captions, backend));
  EXPECT_EQ(BoxShownBy(open), "Velmorant Editor|Cannot open the file \"" + missing + "\". No such file or directory");
  const auto ask = [&] { backend.Message(ui::MsgKind::Plain, "Erreur de décompression", ui::MsgButtons::Ok); };
  EXPECT_EQ(BoxShownBy(ask), "Velmorant Editor|Decompression error");
}

TEST_F(LanguageOfBoxesTest, FileDialogsTitleAndFilterInEnglish) {
  ASSERT_TRUE(ShowInLanguage("en", captions, backend));
  std::vector<ui::FileDialogOptions> shown;
  backend.file_dialog_hook = [&shown](const ui::FileDialogOptions& options) {
    shown.push_back(options);
    return std::nullopt;
  };
  OpenEveryFileDialog(app, form);
  ASSERT_EQ(shown.size(), 7u);
  for (const ui::FileDialogOptions& options : shown) {
    const auto dialog = backend.MakeFileDialog(options);
    EXPECT_EQ(dialog->windowTitle().toStdString(), ui::InEnglish(options.title));
    const std::vector<std::string> captions = ui::FilterCaptions(options.filter);
    ASSERT_EQ(dialog->nameFilters().size(), static_cast<qsizetype>(captions.size())) << options.title;
    for (qsizetype i = 0; i < dialog->nameFilters().size(); ++i) {
      const std::string english = ui::InEnglish(captions[i]);
      EXPECT_TRUE(dialog->nameFilters()[i].startsWith(QString::fromStdString(english + " ("))) << english;
    }
  }
  const QStringList pictures = backend.MakeFileDialog(form.dlgImgOpen)->nameFilters();
  EXPECT_TRUE(pictures.first().startsWith("All pictures (*.bmp;*.png;*.gif;*.jpg;*.jpeg) (")) << pictures.first().toStdString();
  EXPECT_TRUE(pictures.contains("PNG picture (*.png) (*.png *.PNG)"));
}

TEST_F(CaptionsTest, EveryFileDialogCaptionAndTitleHasEnglish) {
  for (int i = 0; i < 7; ++i) headless.QueueFile(std::nullopt);
  OpenEveryFileDialog(app, form);
  ASSERT_EQ(headless.FileDialogs().size(), 7u);
  for (const ui::FileDialogOptions& options : headless.FileDialogs()) {
    EXPECT_TRUE(ui::EnglishOf(options.title)) << "no English for the title \"" << options.title << '"';
    ASSERT_FALSE(ui::FilterCaptions(options.filter).empty()) << options.title;
    for (const std::string& caption : ui::FilterCaptions(options.filter))
      EXPECT_TRUE(ui::EnglishOf(caption)) << "no English for the filter caption \"" << caption << '"';
  }
  EXPECT_TRUE(ui::EnglishOf(kApplicationTitle));
}

}  // namespace
}  // namespace velmorant::testing
