/*
 * Plays the part of a window system without a screen: test code queues the answers that dialogs
 * will give, triggers user actions on widgets, and then looks at what was logged. User actions,
 * queued events and delayed tasks go through Dispatch, which hands them to the application object
 * when there is one. The dialog methods first run one event queued for the time they are open,
 * then take an answer from their own queue, first in, first out. Nothing waits here: an answer
 * that is needed but was not queued throws std::logic_error, and time passes only when
 * RunLaterTasks is called.
 */
#include "ui/headless/headless_backend.h"

#include <algorithm>
#include <stdexcept>

#include "ui/message_text.h"

namespace ui {

namespace {

// An empty queue is a mistake in the test's script, so it throws instead of making up an answer;
// `what` names the dialog in the message. An empty optional in the queue is a real answer, that of
// a cancelled dialog.
template <class T>
T TakeFirst(std::deque<T>& queue, const char* what) {
  if (queue.empty()) throw std::logic_error(std::string("no queued answer for the ") + what);
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace

// At most one of png_ and picture_ is set: each setter clears the other, so a later copy replaces
// an earlier one of the other kind.
void FakeClipboard::PutPng(const Bytes& png) {
  png_ = png;
  picture_.reset();
}

// The PNG goes through PictureFromPng at each call, not when it is put, so bytes that do not
// decode show up only here.
std::optional<Picture> FakeClipboard::GetPicture() {
  if (png_) return PictureFromPng(*png_);
  return picture_;
}

void FakeClipboard::SetPicture(Picture picture) {
  png_.reset();
  picture_ = std::move(picture);
}

void FakeClipboard::SetNoPicture() {
  png_.reset();
  picture_.reset();
}

void HeadlessBackend::QueueFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
void HeadlessBackend::QueueColour(std::optional<Colour> colour) { colours_.push_back(colour); }
void HeadlessBackend::QueueEntryEdit(EntryEditorScript script) { entry_edits_.push_back(std::move(script)); }
void HeadlessBackend::QueueColourAdjust(ColourAdjustScript script) { colour_adjusts_.push_back(std::move(script)); }
void HeadlessBackend::QueueAnswer(MsgAnswer answer) { answers_.push_back(answer); }
void HeadlessBackend::QueueEvent(std::function<void()> event) { events_.push_back(std::move(event)); }
void HeadlessBackend::QueueWhileModal(std::function<void()> event) { modal_events_.push_back(std::move(event)); }

// Taken off the queue first: a box that the event shows gets the next one.
void HeadlessBackend::RunWhileModal() {
  if (modal_events_.empty()) return;
  std::function<void()> event = std::move(modal_events_.front());
  modal_events_.pop_front();
  Dispatch(event);
}

// Forgets what was logged, not what is still to come: queued answers, events, delayed tasks and
// closed_ stay as they are.
void HeadlessBackend::ClearLogs() {
  messages_.clear();
  recovery_lists_.clear();
  errors_.clear();
  error_titles_.clear();
  file_dialogs_.clear();
  colour_adjust_dialogs_.clear();
  colour_dialogs_.clear();
  modal_forms_.clear();
  shown_forms_.clear();
  process_calls_ = 0;
}

// The lambdas here and below capture widgets, and PressKey a local result, by reference, so
// Dispatch must have finished with them when it returns.
void HeadlessBackend::Choose(MenuItem& item) { Dispatch([&item] { item.UserChoose(); }); }
void HeadlessBackend::Click(Button& button) { Dispatch([&button] { button.UserClick(); }); }
void HeadlessBackend::Click(CheckBox& box) { Dispatch([&box] { box.UserClick(); }); }
void HeadlessBackend::Select(ListBox& list, int index) { Dispatch([&list, index] { list.UserSelect(index); }); }

void HeadlessBackend::MouseDown(Shape& shape, ShiftState shift, int x, int y) {
  Dispatch([&shape, shift, x, y] { shape.UserMouseDown(shift, x, y); });
}

void HeadlessBackend::MouseDown(Image& image, ShiftState shift, int x, int y) {
  Dispatch([&image, shift, x, y] { image.UserMouseDown(shift, x, y); });
}

void HeadlessBackend::MouseMove(Image& image, int x, int y, ShiftState shift) {
  Dispatch([&image, shift, x, y] { image.UserMouseMove(shift, x, y); });
}

void HeadlessBackend::Select(ComboBox& box, int index) { Dispatch([&box, index] { box.UserSelect(index); }); }
void HeadlessBackend::Select(ListView& list, int row) { Dispatch([&list, row] { list.UserSelect(row); }); }
void HeadlessBackend::Click(ListView& list, int row, ShiftState shift) {
  Dispatch([&list, row, shift] { list.UserClick(row, shift); });
}
void HeadlessBackend::DoubleClick(ListView& list, int row) { Dispatch([&list, row] { list.UserActivate(row); }); }
void HeadlessBackend::ClickHeading(ListView& list, int column) {
  Dispatch([&list, column] { list.UserSortBy(column); });
}

void HeadlessBackend::MouseDown(ScrollCanvas& canvas, ShiftState shift, int x, int y) {
  Dispatch([&canvas, shift, x, y] { canvas.UserMouseDown(shift, x, y); });
}

void HeadlessBackend::MouseMove(ScrollCanvas& canvas, int x, int y, ShiftState shift) {
  Dispatch([&canvas, shift, x, y] { canvas.UserMouseMove(shift, x, y); });
}

void HeadlessBackend::MouseUp(ScrollCanvas& canvas, ShiftState shift, int x, int y) {
  Dispatch([&canvas, shift, x, y] { canvas.UserMouseUp(shift, x, y); });
}

void HeadlessBackend::MouseLeave(ScrollCanvas& canvas) {
  Dispatch([&canvas] { canvas.UserMouseLeave(); });
}

void HeadlessBackend::Scroll(ScrollCanvas& canvas, int x, int y) {
  Dispatch([&canvas, x, y] { canvas.UserScroll(x, y); });
}

void HeadlessBackend::Resize(Form& form, int width, int height) {
  Dispatch([&form, width, height] { form.UserResize(width, height); });
}

bool HeadlessBackend::PressShortcut(Form& form, const std::string& keys) {
  MenuItem* item = form.Menu().FindShortCut(keys);
  if (item == nullptr) return false;
  Choose(*item);
  return true;
}

// Menu shortcuts come first: a key that one of them takes never reaches the form's own key
// handler. `used` stays false when that handler ends with an error that Dispatch does not pass on.
bool HeadlessBackend::PressKey(Form& form, const std::string& keys) {
  if (PressShortcut(form, keys)) return true;
  bool used = false;
  Dispatch([&form, &keys, &used] { used = form.UserKeyDown(keys); });
  return used;
}

// A query that fails with an error keeps the form open: its edits may be
// what the error was about.
bool HeadlessBackend::RequestClose(Form& form) {
  bool accepted = !form.OnCloseQuery;
  if (form.OnCloseQuery) Dispatch([&form, &accepted] { accepted = form.OnCloseQuery(); });
  if (accepted) closed_ = true;
  return accepted;
}

void HeadlessBackend::Read(const std::string& text) const {
  if (text_hook) text_hook(text);
}

// The answer is taken only after the modal event has run, so that event may queue it. If the event
// opens a file dialog itself, the inner one is served first: with "a" then "b" queued, the inner
// gets "a" and the outer "b".
std::optional<std::string> HeadlessBackend::OpenFile(const FileDialogOptions& options) {
  file_dialogs_.push_back(options);
  if (!options.title.empty()) Read(options.title);
  for (const std::string& caption : FilterCaptions(options.filter)) Read(caption);
  RunWhileModal();
  return TakeFirst(files_, "file dialog");
}

std::optional<FileChoice> HeadlessBackend::ChooseFile(const FileDialogOptions& options) {
  std::optional<std::string> path = OpenFile(options);
  if (!path) return std::nullopt;
  // The filter reported is the one the caller preselected; a queued answer carries a path only.
  return FileChoice{std::move(*path), options.filter_index};
}

std::optional<Colour> HeadlessBackend::ChooseColour(Colour initial, bool full_open) {
  colour_dialogs_.push_back({initial, full_open});
  RunWhileModal();
  return TakeFirst(colours_, "colour dialog");
}

// The script plays the user on a live model, and its return value is the button: true accepts,
// false cancels. On a cancel the model's entry is dropped, but previews it already sent through
// the request are not taken back here.
std::optional<std::uint32_t> HeadlessBackend::EditEntry(const EntryEditorRequest& request) {
  RunWhileModal();
  const EntryEditorScript script = TakeFirst(entry_edits_, "entry editor");
  EntryEditorModel model(request);
  if (!script(model)) return std::nullopt;
  return model.Entry();
}

std::optional<ColourAdjustValues> HeadlessBackend::AdjustColours(const ColourAdjustRequest& request) {
  colour_adjust_dialogs_.push_back(request.entries);
  RunWhileModal();
  const ColourAdjustScript script = TakeFirst(colour_adjusts_, "colour adjustment");
  ColourAdjustModel model(request);
  if (!script(model)) return std::nullopt;
  return model.Values();
}

// Boxes with a single button answer themselves; those with a choice need a queued answer. The box
// is logged last, so one shown by the modal event stands before the outer one in messages_, and a
// box that throws for want of an answer is not logged.
MsgAnswer HeadlessBackend::Message(MsgKind kind, const std::string& text, MsgButtons buttons) {
  RunWhileModal();
  MsgAnswer answer = MsgAnswer::Ok;
  switch (buttons) {
    case MsgButtons::Yes: answer = MsgAnswer::Yes; break;
    case MsgButtons::Ok: answer = MsgAnswer::Ok; break;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoDefaultNo:
    case MsgButtons::RecoverDiscardLater:
      // Checked ahead of TakeFirst so that the error quotes the text of the box.
      if (answers_.empty()) throw std::logic_error("no queued answer for the message box \"" + text + "\"");
      answer = TakeFirst(answers_, "message box");
      break;
  }
  Read(text);
  if (buttons == MsgButtons::RecoverDiscardLater) {
    for (const char* caption : {kRecoverButton, kDiscardButton, kLaterButton}) Read(caption);
  }
  messages_.push_back({kind, text, buttons, answer});
  return answer;
}

void HeadlessBackend::QueueRecoveryAnswers(std::vector<MsgAnswer> answers) {
  recovery_answers_.push_back(std::move(answers));
}

// Holds the test to what the list allows: one answer for each row, at most one of them Recover.
// For three rows, Recover, Discard, Recover counts two and throws. The answers have left the queue
// by then, so a refused set is not used again.
std::vector<MsgAnswer> HeadlessBackend::AskRecoveries(const std::string& text, const std::vector<RecoveryRow>& rows) {
  RunWhileModal();
  if (recovery_answers_.empty()) throw std::logic_error("no queued answers for the recovery list \"" + text + "\"");
  std::vector<MsgAnswer> answers = TakeFirst(recovery_answers_, "recovery list");
  if (answers.size() != rows.size()) throw std::logic_error("the recovery list has another number of rows");
  if (std::count(answers.begin(), answers.end(), MsgAnswer::Recover) > 1)
    throw std::logic_error("the recovery list lets one row be recovered");
  Read(text);
  for (const char* caption : {kRecoveryFileColumn, kRecoveryTimeColumn, kRecoveryChoiceColumn, kRecoveryNoteColumn,
                              kRecoverButton, kDiscardButton, kLaterButton, kOkButton, kDiscardAllButton,
                              kLaterAllButton})
    Read(caption);
  for (const RecoveryRow& row : rows)
    if (!row.note.empty()) Read(row.note);
  recovery_lists_.push_back({text, rows, answers});
  return answers;
}

// Does not wait for the form to close: OnShow runs and the call returns. It is called directly,
// not through Dispatch, so an error in it reaches the caller of ShowModal.
int HeadlessBackend::ShowModal(Form& form) {
  modal_forms_.push_back(form.Name());
  form.SetModalResult(0);
  if (form.OnShow) form.OnShow();
  return 1;
}

void HeadlessBackend::Show(Form& form) {
  shown_forms_.push_back(form.Name());
  if (form.OnShow) form.OnShow();
}

void HeadlessBackend::ProcessMessages() {
  ++process_calls_;
  // Events that a handler queues while these run are waiting too: they run
  // in the same call, as a real message queue would deliver them.
  while (!events_.empty()) {
    // Moved out and popped before it runs: the handler may push to events_ or call ProcessMessages
    // itself without meeting this event again.
    std::function<void()> event = std::move(events_.front());
    events_.pop_front();
    Dispatch(event);
  }
}

// The delay is only recorded; no clock runs the task.
void HeadlessBackend::CallLater(int milliseconds, std::function<void()> task) {
  later_.push_back({milliseconds, std::move(task)});
}

int HeadlessBackend::RunLaterTasks() {
  std::deque<LaterTask> due;
  // Swapped out first, so a task that calls CallLater again waits for the next call instead of
  // looping here. One task that renews itself gives 1 and leaves one in later_. Tasks run in the
  // order they were queued, whatever their delays: one of 500 ms queued before one of 100 ms runs
  // first.
  due.swap(later_);
  for (LaterTask& later : due) Dispatch(later.task);
  return static_cast<int>(due.size());
}

void HeadlessBackend::ShowErrorBox(const std::string& title, const std::string& text) {
  Read(title);
  Read(text);
  // Both lists grow together, so a title and its text share an index.
  error_titles_.push_back(title);
  errors_.push_back(text);
}

// Ends as soon as no event is left, where a real loop would wait for the window to close. Unlike
// ProcessMessages it leaves process_calls_ alone.
int HeadlessBackend::Run(Form& main_form) {
  if (main_form.OnShow) Dispatch(main_form.OnShow);
  while (!events_.empty()) {
    std::function<void()> event = std::move(events_.front());
    events_.pop_front();
    Dispatch(event);
  }
  return 0;
}

// Asks as a user's close would, so OnCloseQuery can refuse; the outcome shows only in closed_.
void HeadlessBackend::Close(Form& form) { RequestClose(form); }

// Without an application object there is no error box to go to: the error
// reaches the test that acted.
void HeadlessBackend::Dispatch(const std::function<void()>& handler) {
  if (app_ != nullptr) {
    app_->Dispatch(handler);
  } else if (handler) {
    handler();
  }
}

}  // namespace ui
