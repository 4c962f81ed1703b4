// Program entry of the window: the application object, the editor state, the
// main window and the about box, then the message loop. A FILE given on the
// command line is opened as the open command opens the file chosen in its
// dialog, once the window shows.
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "app/about_box.h"
#include "app/caption_language.h"
#include "app/main_window.h"
#include "core/editor_state.h"
#include "ui/application.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_settings.h"
#include "ui/settings.h"

namespace {

constexpr const char* kProgram = "velmorant-editor";
constexpr const char* kVersion = VELMORANT_VERSION;
constexpr const char* kDesktopId = "io.github.velmorant.Editor";

bool HasDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

struct Options {
  QCommandLineParser parser;
  QCommandLineOption help = parser.addHelpOption();
  QCommandLineOption version = parser.addVersionOption();
  QCommandLineOption language{"language",
                              "Shows the window in LANGUAGE: \"en\" for English, its menus, tabs, buttons, groups, "
                              "labels, message boxes and file dialogs. Without this option the environment variable "
                              "VELMORANT_LANGUAGE=en does the same; by default every text stays as written.",
                              "LANGUAGE"};
  QCommandLineOption no_settings{"no-settings",
                                 "Keeps nothing between runs: reads and writes no settings (the recent files) and no "
                                 "recovery copy of unsaved edits, and offers none left by an earlier run."};
  Options() {
    parser.setApplicationDescription(
        "Opens a firmware image, a GUI block or a script, and edits its palette graphics.");
    parser.addOption(language);
    parser.addOption(no_settings);
    parser.addPositionalArgument("FILE", "A firmware image (.bin), a GUI block or a script (.GUI) to open.", "[FILE]");
  }
};

// Help and version need no window, so they answer where there is no
// display too.
bool AsksForHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v" || arg == "--version") {
      return true;
    }
  }
  return false;
}

// The exit status when the command line is answered without the window
// (help, version, a mistake); nothing when the window should start. The
// program then ends by returning from main, with every object destroyed.
std::optional<int> Answer(Options& options, const QStringList& arguments) {
  QCommandLineParser& parser = options.parser;
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 qPrintable(parser.errorText()), kProgram);
    return 1;
  }
  if (parser.isSet(options.help) || parser.isSet("help-all")) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(options.version)) {
    std::printf("%s %s\n", kProgram, kVersion);
    return 0;
  }
  if (parser.isSet(options.language) && !velmorant::CaptionLanguages().contains(parser.value(options.language))) {
    std::fprintf(stderr, "%s: no captions in language '%s' (there are: %s)\n", kProgram,
                 qPrintable(parser.value(options.language)), qPrintable(velmorant::CaptionLanguages().join(", ")));
    return 1;
  }
  if (parser.positionalArguments().size() > 1) {
    std::fprintf(stderr, "%s: give at most one FILE\nTry '%s --help' for more information.\n", kProgram, kProgram);
    return 1;
  }
  return std::nullopt;
}

int AnswerHelpOrVersion(int argc, char** argv) {
  QCoreApplication core(argc, argv);
  Options options;
  return Answer(options, QCoreApplication::arguments()).value_or(0);
}

// The path as the open dialog gives it: absolute, in the file system's
// encoding, so the work folder is the file's own folder.
std::string OpenablePath(const QString& argument) {
  return QFile::encodeName(QFileInfo(argument).absoluteFilePath()).toStdString();
}

// The language the command line asks for, else the environment's; an
// unknown language in the environment is told and left aside.
QString ChosenLanguage(const Options& options) {
  if (options.parser.isSet(options.language)) return options.parser.value(options.language);
  const QString wanted = qEnvironmentVariable(velmorant::kLanguageVariable);
  if (wanted.isEmpty() || velmorant::CaptionLanguages().contains(wanted)) return wanted;
  std::fprintf(stderr, "%s: no captions in language '%s' (%s); they stay as written\n", kProgram, qPrintable(wanted),
               velmorant::kLanguageVariable);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelpOrVersion(argc, argv)) return AnswerHelpOrVersion(argc, argv);
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "velmorant-editor: no display to show the window on (DISPLAY is not set).\n"
                 "Start it from a desktop session, or set QT_QPA_PLATFORM.\n");
    return 1;
  }
  QApplication qt_app(argc, argv);
  QApplication::setApplicationName(kProgram);
  // No display name: Qt would add it to every window title, and the titles
  // are the editor's own.
  QApplication::setApplicationVersion(kVersion);
  QGuiApplication::setDesktopFileName(kDesktopId);
  QApplication::setWindowIcon(QIcon(QString(":/icons/") + kDesktopId + ".png"));

  Options options;
  if (const std::optional<int> status = Answer(options, QApplication::arguments())) return *status;

  QTranslator captions;
  ui::QtBackend backend;
  const QString language = ChosenLanguage(options);
  if (!language.isEmpty()) velmorant::ShowInLanguage(language, captions, backend);
  ui::Application app(backend);
  app.SetTitle(velmorant::kApplicationTitle);
  app.SetIcon(ui::QtBackend::IconBitmap(QApplication::windowIcon(), 32, ui::Rgb(0xF0, 0xF0, 0xF0)));
  velmorant::EditorState state;
  velmorant::TformAboutBox about(state);
  velmorant::TformVelmorantEditor editor(app, state, about);

  // A question at start (recovery, the open's own boxes) leaves the focus
  // nowhere without a window manager: the main window takes it back once no
  // box is up, so that its shortcuts work at once.
  const auto focus_main = [&backend, &editor] {
    QWidget* window = backend.WindowOf(editor.Form());
    if (window == nullptr || QApplication::activeModalWidget() != nullptr) return;
    window->raise();
    window->activateWindow();
  };
  // The recent files and the recovery copies, unless the user wants none.
  std::unique_ptr<ui::Settings> settings;
  if (!options.parser.isSet(options.no_settings)) {
    const std::optional<std::string> unusable = ui::QtSettings::Unusable();
    if (unusable) {
      settings = std::make_unique<ui::MemorySettings>();
      editor.ReportStatus(*unusable);
    } else {
      settings = std::make_unique<ui::QtSettings>();
    }
    editor.KeepSession(*settings, velmorant::RecoveryRootFromEnvironment());
    backend.KeepWindowPlaces(settings.get());
    QTimer::singleShot(0, [&app, &editor, focus_main] {
      app.Dispatch([&] { editor.OfferRecovery(); });
      focus_main();
    });
  }
  if (!options.parser.positionalArguments().isEmpty()) {
    const std::string path = OpenablePath(options.parser.positionalArguments().first());
    QTimer::singleShot(0, [&app, &editor, path, focus_main] {
      app.Dispatch([&] { editor.OpenFile(path); });
      focus_main();
    });
  }
  QTimer::singleShot(0, focus_main);
  const int status = app.Run(editor.Form());
  backend.KeepWindowPlaces(nullptr);  // the settings go before the windows
  return status;
}
