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
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/about_box.h"
#include "app/main_window.h"
#include "core/editor_state.h"
#include "ui/application.h"
#include "ui/qt/qt_backend.h"

namespace {

constexpr const char* kProgram = "velmorant-editor";
constexpr const char* kVersion = "0.6.0";
constexpr const char* kDesktopId = "io.github.velmorant.Editor";

bool HasDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

void DescribeOptions(QCommandLineParser& options) {
  options.setApplicationDescription("Opens a firmware image, a GUI block or a script, and edits its palette graphics.");
  options.addHelpOption();
  options.addVersionOption();
  options.addPositionalArgument("FILE", "A firmware image (.bin), a GUI block or a script (.GUI) to open.", "[FILE]");
}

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

int AnswerHelpOrVersion(int argc, char** argv) {
  QCoreApplication core(argc, argv);
  QCoreApplication::setApplicationName(kProgram);
  QCoreApplication::setApplicationVersion(kVersion);
  QCommandLineParser options;
  DescribeOptions(options);
  options.process(core);  // prints the help or the version and ends the program
  return 0;
}

// The path as the open dialog gives it: absolute, in the file system's
// encoding, so the work folder is the file's own folder.
std::string OpenablePath(const QString& argument) {
  return QFile::encodeName(QFileInfo(argument).absoluteFilePath()).toStdString();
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

  QCommandLineParser options;
  DescribeOptions(options);
  options.process(qt_app);
  if (options.positionalArguments().size() > 1) {
    std::fprintf(stderr, "velmorant-editor: give at most one FILE\nTry 'velmorant-editor --help' for more information.\n");
    return 1;
  }

  ui::QtBackend backend;
  ui::Application app(backend);
  app.SetTitle(velmorant::kApplicationTitle);
  velmorant::EditorState state;
  velmorant::TformAboutBox about(state);
  velmorant::TformVelmorantEditor editor(app, state, about);

  if (!options.positionalArguments().isEmpty()) {
    const std::string path = OpenablePath(options.positionalArguments().first());
    QTimer::singleShot(0, [&app, &editor, path] { app.Dispatch([&] { editor.OpenFile(path); }); });
  }
  return app.Run(editor.Form());
}
