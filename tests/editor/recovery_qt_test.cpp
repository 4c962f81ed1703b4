// A recovered window on the Qt backend shows what the window of the run
// that died showed: the view, the palette grid and the transparent colour,
// read back from the backing store pixel for pixel, and the "*" of its title.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QWidget>
#include <filesystem>

#include "qt_editor_fixture.h"
#include "ui/qt/qt_widgets.h"
#include "session/recovery_folder.h"
#include "ui/settings.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;

// A widget as it is on screen (see screen_test.cpp: the backing store, not
// a fresh paint).
QImage OnScreen(QWidget* widget) {
  // Queued paint events are handled first, since a change only reaches the backing store once it
  // is painted; without this the grab could show the state before it.
  QApplication::processEvents();
  QWidget* window = widget->window();
  // The widget's own origin is translated into the window, because the grab below is made by
  // window id and takes its rectangle in that window's coordinates.
  const QPoint at = widget->mapTo(window, QPoint(0, 0));
  return window->screen()->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage();
}

QImage GraphicsTabOnScreen(ui::QtBackend& backend, TformVelmorantEditor& form) {
  return OnScreen(backend.WidgetOf(*form.tsGraphix));
}

class RecoveryQtTest : public QtEditorTest {};

TEST_F(RecoveryQtTest, TheRecoveredWindowShowsWhatTheDeadRunShowed) {
  // The trailing slash is needed: folder names are joined to it as plain strings, as in root +
  // "run-dead".
  const std::string root = temp / "recovery/";
  fs::copy_file(std::string(VELMORANT_SAMPLES_DIR) + "/demo.bin", temp / "demo.bin");
  ui::MemorySettings settings;
  form.KeepSession(settings, root);
  // The colour dialog is answered by this hook, so the left click on the view below changes a
  // colour without waiting for a user.
  backend.colour_dialog_hook = [](ui::Colour) { return std::optional<ui::Colour>(0x3366CC); };
  app.Dispatch([&] { form.OpenFile(temp / "demo.bin"); });
  form.mnuChecksharedcolor->SetChecked(false);
  app.Dispatch([&] {
    // The point is the middle of the drawn graphic: with DrawnLeft 10 and DrawnWidth 40 the click
    // falls at x = 30.
    form.ImageGFX->OnMouseDown(ui::kLeft, state.DrawnLeft + state.DrawnWidth / 2, state.DrawnTop + state.DrawnHeight / 2);
  });
  app.Dispatch([&] { state.Swatches[7]->OnMouseDown(*state.Swatches[7], ui::kRight, 0, 0); });
  app.Dispatch([&] {
    form.ListGraphics->SetItemIndex(2);
    form.ListGraphicsClick();
  });
  ASSERT_TRUE(form.HasUnsavedEdits());
  ASSERT_TRUE(form.KeepRecoveryCopyNow());
  // The picture is taken while the window is still shown; it is hidden a few lines on, to make
  // room for the second one.
  const QImage before = GraphicsTabOnScreen(backend, form);
  // The run dies: its copy stays, in a folder nobody holds.
  fs::create_directories(root + "run-dead");
  // The copy is duplicated, not moved, and no lock file goes with it. The first window is still
  // running and keeps its own folder under the same root.
  fs::copy_file(form.Recovery()->Folder() + kRecoveryCopyName, root + "run-dead/" + kRecoveryCopyName);
  backend.WindowOf(form.Form())->hide();

  EditorWindow<ui::QtBackend> next;
  std::vector<std::string> asked;
  // The set of buttons tells the recovery question from the other messages. Each text is recorded,
  // so the count checked below also shows that no second box came up.
  next.backend.message_hook = [&](ui::MsgKind, const std::string& text, ui::MsgButtons buttons) {
    asked.push_back(text);
    return buttons == ui::MsgButtons::RecoverDiscardLater ? ui::MsgAnswer::Recover : ui::MsgAnswer::Yes;
  };
  next.app.SetTitle(kApplicationTitle);
  next.backend.Realize(next.form.Form());
  next.backend.WindowOf(next.form.Form())->show();
  ui::MemorySettings next_settings;
  next.form.KeepSession(next_settings, root);
  next.app.Dispatch([&] { next.form.OfferRecovery(); });
  // Two folders with a copy lie under root, but the first window still holds its own, so just
  // "run-dead" is asked about.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].starts_with("Recover the unsaved changes to demo.bin from ")) << asked[0];

  const QImage after = GraphicsTabOnScreen(next.backend, next.form);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after == before) << "the recovered graphics tab differs on screen";
  EXPECT_TRUE(next.backend.WindowOf(next.form.Form())->windowTitle().startsWith('*'));
  next.form.EndSession();
  form.EndSession();
}

// Answered Discard or Later, the question leaves its words on the status
// line, painted: what the screen shows there is the line as it now is, and
// no longer what it showed before the question.
TEST_F(RecoveryQtTest, TheStatusLineShowsWhatBecameOfTheCopy) {
  const std::string root = temp / "recovery/";
  fs::copy_file(std::string(VELMORANT_SAMPLES_DIR) + "/demo.bin", temp / "demo.bin");
  ui::MemorySettings settings;
  form.KeepSession(settings, root);
  app.Dispatch([&] { form.OpenFile(temp / "demo.bin"); });
  form.mnuChecksharedcolor->SetChecked(false);
  backend.colour_dialog_hook = [](ui::Colour) { return std::optional<ui::Colour>(0x3366CC); };
  app.Dispatch([&] {
    form.ImageGFX->OnMouseDown(ui::kLeft, state.DrawnLeft + state.DrawnWidth / 2, state.DrawnTop + state.DrawnHeight / 2);
  });
  ASSERT_TRUE(form.HasUnsavedEdits());
  ASSERT_TRUE(form.KeepRecoveryCopyNow());
  // The first window's session stays open through the loop, so this copy remains there as the
  // source for both cases.
  const std::string copy = form.Recovery()->Folder() + kRecoveryCopyName;
  backend.WindowOf(form.Form())->hide();

  struct Case {
    ui::MsgAnswer answer;
    const char* status;
    bool copy_left;
  };
  const Case cases[] = {
      {ui::MsgAnswer::Discard, "Discarded the unsaved changes to demo.bin", false},
      {ui::MsgAnswer::Later, "The unsaved changes to demo.bin are kept for the next start", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Both cases need the same start: Later leaves the copy of the round before, and copy_file
    // without an overwrite option fails on a file that exists.
    fs::remove_all(root + "run-dead");
    fs::create_directories(root + "run-dead");
    fs::copy_file(copy, root + "run-dead/" + kRecoveryCopyName);
    EditorWindow<ui::QtBackend> next;
    next.backend.message_hook = [&](ui::MsgKind, const std::string&, ui::MsgButtons buttons) {
      return buttons == ui::MsgButtons::RecoverDiscardLater ? c.answer : ui::MsgAnswer::Yes;
    };
    next.app.SetTitle(kApplicationTitle);
    next.backend.Realize(next.form.Form());
    next.backend.WindowOf(next.form.Form())->show();
    auto* line = dynamic_cast<ui::StatusLineWidget*>(next.backend.WidgetOf(*next.form.StatusBar1));
    // The cast gives null if the backend made another kind of widget; the test stops here before
    // the pointer is used.
    ASSERT_NE(line, nullptr);
    // A known text is painted first, so the picture taken next is one that the answer's words must
    // visibly replace.
    next.app.Dispatch([&] { next.form.ReportStatus("Ready"); });
    const QImage before = OnScreen(line);
    ui::MemorySettings next_settings;
    next.form.KeepSession(next_settings, root);
    next.app.Dispatch([&] { next.form.OfferRecovery(); });

    EXPECT_EQ(line->LeftLabel()->text().toStdString(), c.status);
    const QImage shown = OnScreen(line);
    // grab() renders the widget afresh, while OnScreen reads what was already painted; they differ
    // if a repaint was missed. The conversion is needed because images of different formats do not
    // compare equal.
    EXPECT_TRUE(shown == line->grab().toImage().convertToFormat(shown.format())) << "the line on screen is stale";
    EXPECT_FALSE(shown == before) << "the words did not reach the screen";
    EXPECT_EQ(fs::exists(root + "run-dead/" + kRecoveryCopyName), c.copy_left);
    next.form.EndSession();
  }
  form.EndSession();
}

}  // namespace
}  // namespace velmorant::testing
