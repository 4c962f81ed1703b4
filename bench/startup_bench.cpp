// Start-up to first paint: the editor's main window against an empty Qt
// window (--empty), and against that window with one line of Arabic text in
// the editor's font (--text: what any window with text pays, the start of
// the font system). Prints the steady-clock time (ns) at the end of the
// window's first paint and exits (with --at-paint-event, at the window's own
// paint event, before its controls paint: where the first figures stopped);
// bench/startup.py starts it and takes the difference from the moment it
// started the process.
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

void PrintNow() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
  std::fflush(stdout);
}

// Reports the end of the first paint of the watched window, then ends the
// program. The window's own paint event comes before its controls paint, in
// the same pass: the time is taken once the pass is over, unless asked for
// at the paint event itself.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(bool at_paint_event) : at_paint_event_(at_paint_event) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      if (at_paint_event_) PrintNow();
      QTimer::singleShot(0, qApp, [this] {
        if (!at_paint_event_) PrintNow();
        QApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool at_paint_event_;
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

bool HasOption(int argc, char** argv, std::string_view option) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == option) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool empty = HasOption(argc, argv, "--empty");
  const bool text = HasOption(argc, argv, "--text");
  QApplication qt_app(argc, argv);
  FirstPaint watch(HasOption(argc, argv, "--at-paint-event"));
  if (empty) return EmptyWindow(watch);
  if (text) return TextWindow(watch);
  return EditorWindow(watch);
}
