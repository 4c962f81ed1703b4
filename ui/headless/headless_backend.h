#pragma once
// A backend with no screen: tests (and the command-line tool) queue the
// answers of the next dialogs, act as the user on any control, and read back
// every message box and error box that was shown.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"

namespace ui {

// A clipboard of the test's own: what the program put on it, and a picture
// that another program would have put there.
class FakeClipboard : public Clipboard {
 public:
  void PutPng(const Bytes& png) override;
  std::optional<Picture> GetPicture() override;
  // Another program's picture, as the desktop hands an image over.
  void SetPicture(Picture picture);
  // Something without a picture (text, say).
  void SetNoPicture();
  // The PNG bytes the program put last; nothing when the clipboard holds
  // something else.
  const std::optional<Bytes>& Png() const { return png_; }

 private:
  std::optional<Bytes> png_;
  std::optional<Picture> picture_;
};

struct MessageRecord {
  MsgKind kind;
  std::string text;
  MsgButtons buttons;
  MsgAnswer answer;
  bool operator==(const MessageRecord&) const = default;
};

struct RecoveryListRecord {
  std::string text;
  std::vector<RecoveryRow> rows;
  std::vector<MsgAnswer> answers;
};

class HeadlessBackend : public Backend {
 public:
  // --- answers for the next dialogs, used first in, first out ---
  void QueueFile(std::optional<std::string> path);  // nullopt = cancel
  void QueueColour(std::optional<Colour> colour);   // nullopt = cancel
  // What the user does in the next entry editor: acts on its fields, then
  // gives true for OK, false for Cancel or Escape.
  using EntryEditorScript = std::function<bool(EntryEditorModel&)>;
  void QueueEntryEdit(EntryEditorScript script);
  // The same for the next "Adjust colours" dialog.
  using ColourAdjustScript = std::function<bool(ColourAdjustModel&)>;
  void QueueColourAdjust(ColourAdjustScript script);
  // The entries each "Adjust colours" dialog was opened for.
  const std::vector<std::string>& ColourAdjustDialogs() const { return colour_adjust_dialogs_; }
  // Answer of the next message box that has more than one button. Boxes
  // with one button (notices, errors, the plain OK box) need no answer.
  void QueueAnswer(MsgAnswer answer);
  // Answers of the next question about several recovery copies, a row each.
  void QueueRecoveryAnswers(std::vector<MsgAnswer> answers);
  // An event that arrives while a handler runs; ProcessMessages runs it
  // through the application's dispatch (so re-entry can be tested).
  void QueueEvent(std::function<void()> event);
  // An event that the modal loop of the next message box, file dialog or
  // colour dialog delivers while it is shown (a file dropped on the window,
  // say); it runs through the dispatch before the box gives its answer.
  void QueueWhileModal(std::function<void()> event);
  void SetApplication(Application* app) override { app_ = app; }

  // --- what was shown ---
  const std::vector<MessageRecord>& Messages() const { return messages_; }
  const std::vector<RecoveryListRecord>& RecoveryLists() const { return recovery_lists_; }
  const std::vector<std::string>& ErrorBoxes() const { return errors_; }
  // The title of each error box, in the same order.
  const std::vector<std::string>& ErrorTitles() const { return error_titles_; }
  const std::vector<FileDialogOptions>& FileDialogs() const { return file_dialogs_; }
  struct ColourDialogRecord { Colour initial; bool full_open; };
  const std::vector<ColourDialogRecord>& ColourDialogs() const { return colour_dialogs_; }
  const std::vector<std::string>& ModalForms() const { return modal_forms_; }
  // The forms shown without waiting, by name, each time they were shown.
  const std::vector<std::string>& ShownForms() const { return shown_forms_; }
  int ProcessMessagesCalls() const { return process_calls_; }
  // The tasks CallLater holds, with the delay each asked for, oldest first.
  struct LaterTask {
    int milliseconds;
    std::function<void()> task;
  };
  const std::deque<LaterTask>& LaterTasks() const { return later_; }
  // Runs the tasks CallLater holds, as if their time had come, through the
  // dispatch; tasks that they ask for wait for the next call. Gives how many
  // ran.
  int RunLaterTasks();
  void ClearLogs();
  // When set, called with every text that a user would read in a box or a
  // file dialog as it is shown: a message box's text, an error box's title
  // and text, a file dialog's title and the captions of its filter. Tests
  // check with it that each has its English (ui/message_text.h).
  std::function<void(const std::string& text)> text_hook;
  bool Closed() const { return closed_; }

  // --- acting as the user; each runs through Application::Dispatch ---
  void Choose(MenuItem& item);
  void Click(Button& button);
  void Click(CheckBox& box);
  void Select(ListBox& list, int index);
  void MouseDown(Shape& shape, ShiftState shift, int x = 0, int y = 0);
  void MouseDown(Image& image, ShiftState shift, int x, int y);
  void MouseMove(Image& image, int x, int y, ShiftState shift = 0);
  void Select(ComboBox& box, int index);
  // `row` is the row's number, not its place in the sorted list.
  void Select(ListView& list, int row);
  // A click on row number `row` with modifier keys (kShift, kCtrl).
  void Click(ListView& list, int row, ShiftState shift);
  void DoubleClick(ListView& list, int row);
  void ClickHeading(ListView& list, int column);
  // Positions on a scroll canvas are in the control's coordinates.
  void MouseDown(ScrollCanvas& canvas, ShiftState shift, int x, int y);
  // `shift`: the buttons held and the modifier keys.
  void MouseMove(ScrollCanvas& canvas, int x, int y, ShiftState shift = 0);
  // `shift`: the button released and the modifier keys.
  void MouseUp(ScrollCanvas& canvas, ShiftState shift, int x, int y);
  void MouseLeave(ScrollCanvas& canvas);
  void Scroll(ScrollCanvas& canvas, int x, int y);
  void Resize(Form& form, int width, int height);
  // Presses a key sequence ("Ctrl+Z") on the form: the menu item it is a
  // shortcut of is chosen; false when no reachable item has it.
  bool PressShortcut(Form& form, const std::string& keys);
  // Presses a key ("B", "Shift+B", "Esc", "Ctrl+C") while the form has the
  // focus: its menus' shortcut, else the form's OnKeyDown. True when used.
  bool PressKey(Form& form, const std::string& keys);
  // The user asks the window to close: its OnCloseQuery decides. True when
  // it closed.
  bool RequestClose(Form& form);

  // Backend
  std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
  // Answers with the next queued path and the options' own filter index.
  std::optional<FileChoice> ChooseFile(const FileDialogOptions& options) override;
  std::optional<Colour> ChooseColour(Colour initial, bool full_open) override;
  std::optional<std::uint32_t> EditEntry(const EntryEditorRequest& request) override;
  std::optional<ColourAdjustValues> AdjustColours(const ColourAdjustRequest& request) override;
  MsgAnswer Message(MsgKind kind, const std::string& text, MsgButtons buttons) override;
  std::vector<MsgAnswer> AskRecoveries(const std::string& text, const std::vector<RecoveryRow>& rows) override;
  int ShowModal(Form& form) override;
  void Show(Form& form) override;
  void ProcessMessages() override;
  void ShowErrorBox(const std::string& title, const std::string& text) override;
  void Realize(Form&) override {}
  int Run(Form& main_form) override;
  void Close(Form& form) override;
  FakeClipboard& GetClipboard() override { return clipboard_; }
  void CallLater(int milliseconds, std::function<void()> task) override;

 private:
  void Dispatch(const std::function<void()>& handler);
  void Read(const std::string& text) const;
  void RunWhileModal();

  Application* app_ = nullptr;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::optional<Colour>> colours_;
  std::deque<EntryEditorScript> entry_edits_;
  std::deque<ColourAdjustScript> colour_adjusts_;
  std::vector<std::string> colour_adjust_dialogs_;
  std::deque<MsgAnswer> answers_;
  std::deque<std::function<void()>> events_;
  std::deque<std::function<void()>> modal_events_;
  std::deque<LaterTask> later_;
  std::vector<MessageRecord> messages_;
  std::deque<std::vector<MsgAnswer>> recovery_answers_;
  std::vector<RecoveryListRecord> recovery_lists_;
  std::vector<std::string> errors_;
  std::vector<std::string> error_titles_;
  std::vector<FileDialogOptions> file_dialogs_;
  std::vector<ColourDialogRecord> colour_dialogs_;
  std::vector<std::string> modal_forms_;
  std::vector<std::string> shown_forms_;
  int process_calls_ = 0;
  bool closed_ = false;
  FakeClipboard clipboard_;
};

}  // namespace ui
