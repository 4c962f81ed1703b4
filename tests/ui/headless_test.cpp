/*
 * Runs the application layer against a backend that has no screen, so boxes, dialogs and user
 * actions become calls and logs a test can read. A test queues the answers a user would give, acts
 * through the backend or hands a handler to Application::Dispatch, then compares the logs with
 * what should have been shown. Exceptions that leave a handler come back as entries in the
 * backend's error boxes, which is how most failures are observed here. Answers must be queued
 * before the dialog that takes them, because a dialog that finds none throws.
 */
#include "ui/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"

namespace ui {
namespace {

// The member order matters: backend is declared before app because app is constructed from it.
// GoogleTest builds a new fixture for each test, so queues and logs do not carry over.
class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() {
    app.SetTitle("Velmorant Editor");
  }
  HeadlessBackend backend;
  Application app{backend};
  Form form{"TformTest", "caption"};
};

TEST_F(HeadlessTest, ErrorOfAHandlerEndsItInTheErrorBoxAndTheNextHandlerRuns) {
  // Dispatch must return normally after a throw, or the later calls would not be reached. The push
  // after the throw would put "never" into steps if the exception did not end the handler at once.
  std::vector<std::string> steps;
  app.Dispatch([&] {
    steps.push_back("first");
    throw std::runtime_error("Impossible d'ouvrir le fichier \"x\".");
    steps.push_back("never");
  });
  // An int is not a std::exception and has no what(), so the box gets the fixed text "Erreur
  // inconnue".
  app.Dispatch([&] { throw 42; });
  app.Dispatch([&] { steps.push_back("second"); });
  // An empty handler is accepted: it adds neither a step nor an error box, as the exact lists
  // below show.
  app.Dispatch(nullptr);
  EXPECT_EQ(steps, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(backend.ErrorBoxes(),
            (std::vector<std::string>{"Impossible d'ouvrir le fichier \"x\".", "Erreur inconnue"}));
  // One title is logged per error box, so two failures give the title twice.
  EXPECT_EQ(backend.ErrorTitles(), (std::vector<std::string>{"Velmorant Editor", "Velmorant Editor"}));
}

// What the tests check for an English text: everything a user would read
// in a box or a file dialog, each time it is shown.
TEST_F(HeadlessTest, EveryTextShownGoesToTheTextHook) {
  std::vector<std::string> read;
  backend.text_hook = [&read](const std::string& text) { read.push_back(text); };
  // The queued nullopt answers OpenFile and "a.gpl" answers ChooseFile. Without them the dialogs
  // would have no answer to give.
  backend.QueueFile(std::nullopt);
  backend.QueueFile("a.gpl");
  FileDialogOptions options;
  options.filter = "Tous (*.x)|*.x|Bitmaps (*.bmp)|*.bmp";
  options.title = "Load picture";
  backend.OpenFile(options);
  // With an empty title the second dialog reports just its filter captions. The hook thus sees 3
  // texts, then 2, then the message, then the title and text of the error box: 8 in all. Patterns
  // such as "*.x" are not reported.
  options.title.clear();
  backend.ChooseFile(options);
  backend.Message(MsgKind::Error, "No palette!", MsgButtons::Yes);
  app.Dispatch([] { throw std::runtime_error("Image bitmap incorrecte"); });
  EXPECT_EQ(read, (std::vector<std::string>{"Load picture", "Tous (*.x)", "Bitmaps (*.bmp)", "Tous (*.x)",
                                            "Bitmaps (*.bmp)", "No palette!", "Velmorant Editor",
                                            "Image bitmap incorrecte"}));
}

TEST_F(HeadlessTest, UserActionsRunThroughTheDispatch) {
  auto& box = form.Add<CheckBox>("chk");
  auto& list = form.Add<ListBox>("list");
  auto& button = form.Add<Button>("btn");
  auto& shape = form.Add<Shape>("shp");
  auto& image = form.Add<Image>("img");
  MenuItem& item = form.Menu().Add("mnu", "&Menu");
  list.AddItem("only");
  std::vector<std::string> ran;
  // Records the caller before throwing, so ran proves that the handler started and the error box
  // proves that its exception was caught. If one action let the exception out, the actions after
  // it would not run.
  const auto failing = [&ran](const std::string& who) {
    ran.push_back(who);
    throw std::runtime_error(who + " failed");
  };
  box.OnClick = [&] { failing("box"); };
  list.OnClick = [&] { failing("list"); };
  button.OnClick = [&] { failing("button"); };
  shape.OnMouseDown = [&](Shape&, ShiftState, int, int) { failing("shape"); };
  image.OnMouseDown = [&](ShiftState, int, int) { failing("image"); };
  item.OnClick = [&] { failing("menu"); };

  backend.Click(box);
  backend.Select(list, 0);
  backend.Click(button);
  backend.MouseDown(shape, kLeft);
  backend.MouseDown(image, kLeft, 1, 2);
  backend.Choose(item);
  const std::vector<std::string> who{"box", "list", "button", "shape", "image", "menu"};
  EXPECT_EQ(ran, who);
  // ASSERT rather than EXPECT, because the loop below indexes the boxes by the length of who.
  ASSERT_EQ(backend.ErrorBoxes().size(), who.size());
  for (std::size_t i = 0; i < who.size(); ++i) EXPECT_EQ(backend.ErrorBoxes()[i], who[i] + " failed");
  EXPECT_TRUE(box.Checked());  // the state changed before the handler failed
}

TEST_F(HeadlessTest, DialogsTakeTheirQueuedAnswersInOrder) {
  backend.QueueFile("/tmp/a.bin");
  // A queued nullopt stands for a dialog the user cancels. That differs from an empty queue, which
  // is an error.
  backend.QueueFile(std::nullopt);
  backend.QueueColour(0x123456);
  backend.QueueColour(std::nullopt);
  FileDialogOptions options;
  options.filter = "firmware [*.bin]|*.bin";
  options.filter_index = 1;
  EXPECT_EQ(backend.OpenFile(options), "/tmp/a.bin");
  EXPECT_EQ(backend.OpenFile(options), std::nullopt);
  // The initial colour 0x11 does not influence the result: the queued 0x123456 comes back. The
  // arguments go to the log, where the second call is found at index 1 with 0x22 and false.
  EXPECT_EQ(backend.ChooseColour(0x11, true), Colour{0x123456});
  EXPECT_EQ(backend.ChooseColour(0x22, false), std::nullopt);
  ASSERT_EQ(backend.FileDialogs().size(), 2u);
  EXPECT_EQ(backend.FileDialogs()[0].filter, options.filter);
  ASSERT_EQ(backend.ColourDialogs().size(), 2u);
  EXPECT_EQ(backend.ColourDialogs()[1].initial, 0x22u);
  EXPECT_FALSE(backend.ColourDialogs()[1].full_open);
}

TEST_F(HeadlessTest, DialogWithoutAQueuedAnswerIsAnErrorTheTestSees) {
  // The calls are wrapped in Dispatch so that the exception for a missing answer lands in the
  // error boxes, where its text can be compared.
  app.Dispatch([&] { backend.OpenFile({}); });
  app.Dispatch([&] { backend.ChooseColour(0, false); });
  app.Dispatch([&] { backend.Message(MsgKind::Warning, "Continue?", MsgButtons::YesNo); });
  ASSERT_EQ(backend.ErrorBoxes().size(), 3u);
  EXPECT_EQ(backend.ErrorBoxes()[0], "no queued answer for the file dialog");
  EXPECT_EQ(backend.ErrorBoxes()[1], "no queued answer for the colour dialog");
  EXPECT_NE(backend.ErrorBoxes()[2].find("Continue?"), std::string::npos);
  // The unanswered question threw before it was logged, and error boxes are kept in a list of
  // their own, so the message log stays empty.
  EXPECT_TRUE(backend.Messages().empty());
}

TEST_F(HeadlessTest, OnlyQuestionsConsumeQueuedAnswersAndEveryBoxIsLogged) {
  // Two answers are queued for four boxes. The first two boxes have a single button and return it
  // without touching the queue. Had one of them taken an answer, "q1" would get Closed instead of
  // No and "q2" would find the queue empty.
  backend.QueueAnswer(MsgAnswer::No);
  backend.QueueAnswer(MsgAnswer::Closed);
  EXPECT_EQ(backend.Message(MsgKind::Error, "Too much colors for the palette!", MsgButtons::Yes), MsgAnswer::Yes);
  EXPECT_EQ(backend.Message(MsgKind::Plain, "notice", MsgButtons::Ok), MsgAnswer::Ok);
  EXPECT_EQ(backend.Message(MsgKind::Warning, "q1", MsgButtons::YesNo), MsgAnswer::No);
  EXPECT_EQ(backend.Message(MsgKind::Confirmation, "q2", MsgButtons::YesNo), MsgAnswer::Closed);
  const std::vector<MessageRecord> expected{
      {MsgKind::Error, "Too much colors for the palette!", MsgButtons::Yes, MsgAnswer::Yes},
      {MsgKind::Plain, "notice", MsgButtons::Ok, MsgAnswer::Ok},
      {MsgKind::Warning, "q1", MsgButtons::YesNo, MsgAnswer::No},
      {MsgKind::Confirmation, "q2", MsgButtons::YesNo, MsgAnswer::Closed},
  };
  EXPECT_EQ(backend.Messages(), expected);
  backend.ClearLogs();
  EXPECT_TRUE(backend.Messages().empty());
}

TEST_F(HeadlessTest, ProcessMessagesRunsQueuedEventsInsideTheRunningHandler) {
  std::vector<std::string> steps;
  bool busy = false;  // what the editor's Redrawing flag does
  // The type is spelled out because the lambda refers to redraw itself, which auto would not
  // allow. The references it captures stay valid as all the events run within this test.
  std::function<void()> redraw = [&] {
    if (busy) {
      steps.push_back("nested redraw skipped");
      return;
    }
    busy = true;
    steps.push_back("redraw starts");
    // The three events are a re-entry, a failure and a plain step, in that order. The re-entry
    // sees busy set and returns, the failure becomes an error box, and the third event still runs,
    // all before "redraw ends".
    backend.QueueEvent(redraw);
    backend.QueueEvent([] { throw std::runtime_error("late event failed"); });
    backend.QueueEvent([&] { steps.push_back("third event"); });
    app.ProcessMessages();
    steps.push_back("redraw ends");
    busy = false;
  };
  app.Dispatch(redraw);
  EXPECT_EQ(steps, (std::vector<std::string>{"redraw starts", "nested redraw skipped", "third event", "redraw ends"}));
  EXPECT_EQ(backend.ErrorBoxes(), (std::vector<std::string>{"late event failed"}));
  // The count is 1 because the nested redraw returned before it reached its own ProcessMessages
  // call. A further call with nothing queued is counted too.
  EXPECT_EQ(backend.ProcessMessagesCalls(), 1);
  app.ProcessMessages();
  EXPECT_EQ(backend.ProcessMessagesCalls(), 2);
}

TEST_F(HeadlessTest, ModalFormRunsItsShowHandlerEachTime) {
  Form about("TformAboutBox", "about");
  int shown = 0;
  about.OnShow = [&] { ++shown; };
  // ShowModal returns without waiting for a user, so the same form can be shown twice in a row.
  // Both shows run OnShow and log the form's first constructor argument, not its caption.
  EXPECT_EQ(backend.ShowModal(about), 1);
  EXPECT_EQ(backend.ShowModal(about), 1);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(backend.ModalForms(), (std::vector<std::string>{"TformAboutBox", "TformAboutBox"}));

  // Showing modal forms has not marked the backend as closed. Run returns 0 here without an event
  // loop to end, and the flag is read again after Close.
  EXPECT_FALSE(backend.Closed());
  EXPECT_EQ(app.Run(form), 0);
  backend.Close(form);
  EXPECT_TRUE(backend.Closed());
}

}  // namespace
}  // namespace ui
