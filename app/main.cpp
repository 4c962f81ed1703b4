// Program entry of the window: the application object, the editor state, the
// main window and the about box, then the message loop.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/about_box.h"
#include "app/main_window.h"
#include "core/editor_state.h"
#include "ui/application.h"
#include "ui/qt/qt_backend.h"

namespace {

bool HasDisplay() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fprintf(stderr,
                 "velmorant-editor: no display to show the window on (DISPLAY is not set).\n"
                 "Start it from a desktop session, or set QT_QPA_PLATFORM.\n");
    return 1;
  }
  QApplication qt_app(argc, argv);
  QApplication::setApplicationName("velmorant-editor");
  QApplication::setApplicationDisplayName(velmorant::kApplicationTitle);
  QApplication::setApplicationVersion("0.6.0");

  QCommandLineParser options;
  options.setApplicationDescription("Opens a firmware image, a GUI block or a script, and edits its palette graphics.");
  options.addHelpOption();
  options.addVersionOption();
  options.addPositionalArgument("FILE", "A firmware image (.bin), a GUI block or a script (.GUI) to open.", "[FILE]");
  options.process(qt_app);
  if (options.positionalArguments().size() > 1) {
    std::fprintf(stderr, "velmorant-editor: give at most one FILE\n");
    return 2;
  }

  ui::QtBackend backend;
  ui::Application app(backend);
  app.SetTitle(velmorant::kApplicationTitle);
  velmorant::EditorState state;
  velmorant::TformAboutBox about(state);
  velmorant::TformVelmorantEditor editor(app, state, about);

  if (!options.positionalArguments().isEmpty()) {
    const std::string path = options.positionalArguments().first().toStdString();
    QTimer::singleShot(0, [&app, &editor, path] { app.Dispatch([&] { editor.OpenFile(path); }); });
  }
  return app.Run(editor.Form());
}
