/*
 * Prepares a Qt window test: the box hooks go in before the window is realized and shown.
 */
#include "qt_editor_fixture.h"

#include <QApplication>
#include <QWidget>

namespace velmorant::testing {

QtEditorTest::QtEditorTest() {
  app.SetTitle(kApplicationTitle);
  backend.message_hook = [this](ui::MsgKind, const std::string& text, ui::MsgButtons) {
    messages.push_back(text);
    return ui::MsgAnswer::Yes;
  };
  backend.error_box_hook = [this](const std::string&, const std::string& text) {
    messages.push_back("error box: " + text);
  };
  backend.Realize(form.Form());
  backend.WindowOf(form.Form())->show();
  // Handles the events show() queued, before a test body looks at the window.
  QApplication::processEvents();
}

}  // namespace velmorant::testing
