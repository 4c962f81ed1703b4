// Start-up to first paint: the editor's main window against an empty Qt
// window. Prints the steady-clock time (ns) of the first paint of the window
// and exits; bench/startup.py starts it and takes the difference from the
// moment it started the process.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "app/about_box.h"
#include "app/main_window.h"
#include "core/editor_state.h"
#include "ui/application.h"
#include "ui/qt/qt_backend.h"

namespace {

// Reports the first paint of the watched window, then ends the program.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

int EmptyWindow(FirstPaint& watch) {
  QWidget window;
  window.resize(721, 469);
  window.installEventFilter(&watch);
  window.show();
  return QApplication::exec();
}

int EditorWindow(FirstPaint& watch) {
  ui::QtBackend backend;
  ui::Application app(backend);
  app.SetTitle(velmorant::kApplicationTitle);
  velmorant::EditorState state;
  velmorant::TformAboutBox about(state);
  velmorant::TformVelmorantEditor editor(app, state, about);
  backend.Realize(editor.Form());
  backend.WindowOf(editor.Form())->installEventFilter(&watch);
  return app.Run(editor.Form());
}

}  // namespace

int main(int argc, char** argv) {
  const bool empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
  QApplication qt_app(argc, argv);
  FirstPaint watch;
  return empty ? EmptyWindow(watch) : EditorWindow(watch);
}
