// Start-up to first paint: the editor's main window against an empty Qt
// window (--empty), and against that window with one line of Arabic text in
// the editor's font (--text: what any window with text pays, the start of
// the font system). Prints the steady-clock time (ns) at the end of the
// window's first paint and exits; bench/startup.py starts it and takes the
// difference from the moment it started the process.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <string_view>

#include "app/about_box.h"
#include "app/main_window.h"
#include "core/editor_state.h"
#include "ui/application.h"
#include "ui/qt/qt_backend.h"

namespace {

// Reports the end of the first paint of the watched window, then ends the
// program. The window's own paint event comes before its controls paint, in
// the same pass: the time is taken once the pass is over.
class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, qApp, [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
        std::fflush(stdout);
        QApplication::quit();
      });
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

int TextWindow(FirstPaint& watch) {
  QFont font("Liberation Sans Narrow");
  font.setPointSize(8);
  QApplication::setFont(font);
  QWidget window;
  window.resize(721, 469);
  QLabel line("الملف", &window);
  line.move(8, 8);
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
  const std::string_view mode = argc > 1 ? argv[1] : "";
  QApplication qt_app(argc, argv);
  FirstPaint watch;
  if (mode == "--empty") return EmptyWindow(watch);
  if (mode == "--text") return TextWindow(watch);
  return EditorWindow(watch);
}
