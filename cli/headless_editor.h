#pragma once
// The real main window on the headless backend. The command-line tool acts
// on it as a user would (menus, buttons, the list, the answers of dialogs)
// and turns the message boxes it shows into lines on stderr.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "app/about_box.h"
#include "app/main_window.h"
#include "core/editor_state.h"
#include "ui/application.h"
#include "ui/headless/headless_backend.h"

namespace velmorant::cli {

enum class FileKind { None, Firmware, Block, Script };

class HeadlessEditor {
 public:
  // `label` starts every line written to stderr: "" or "FILE: ".
  explicit HeadlessEditor(std::string label = "");
  HeadlessEditor(const HeadlessEditor&) = delete;
  HeadlessEditor& operator=(const HeadlessEditor&) = delete;

  TformVelmorantEditor& Window() { return form_; }
  EditorState& State() { return state_; }
  ui::HeadlessBackend& Backend() { return backend_; }
  const std::string& Label() const { return label_; }

  // Chooses a menu item as the user would; false (and nothing runs) when
  // its menu is disabled.
  bool Choose(ui::MenuItem& item);
  // Runs `work` as an event of the window: an error that it throws ends it
  // in the default error box, as it would in the window.
  void Run(const std::function<void()>& work);

  // Writes the boxes shown since the last call to stderr, one line each
  // ("note: ", "warning: ", "error: "), and forgets them. Error boxes get
  // `context` in front of their text. Returns the number of error lines.
  int ReportMessages(const std::string& context = "");
  // Writes one line of the tool's own to stderr.
  void Say(const std::string& kind, const std::string& text) const;

 private:
  std::string label_;
  ui::HeadlessBackend backend_;
  ui::Application app_{backend_};
  EditorState state_;
  TformAboutBox about_{state_};
  TformVelmorantEditor form_{app_, state_, about_};
};

// A file as the open command found it.
struct OpenedFile {
  std::string path;
  Bytes bytes;
  FileKind kind = FileKind::None;
  std::size_t block_offset = 0;  // meaningful for Firmware and Block
  bool compressed = false;       // the block's payload is a zlib stream
  bool script_found = false;     // the open command handed a script to the parser
  std::string open_error;        // the error box that ended the open, if any
};

// Reads the file and runs the window's open command on it; its messages go
// to stderr. Nothing when the file cannot be read (the error is on stderr).
std::optional<OpenedFile> OpenInWindow(HeadlessEditor& editor, const std::string& path);

const char* KindName(FileKind kind);

}  // namespace velmorant::cli
