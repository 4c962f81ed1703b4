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
#include "block/gui_block.h"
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

// The CRC stored in a block's header and the one computed over the bytes that
// its size field covers (offsets 16 to 16 + size - 1, clipped to the file).
struct BlockCrc {
  std::uint32_t stored = 0;
  std::uint32_t computed = 0;
  bool Ok() const { return stored == computed; }
};

// A file as the open command found it. The file is read once, by the open
// command's own reader; the window takes the script, this keeps the rest.
struct OpenedFile {
  std::string path;
  std::uint64_t size = 0;  // of the file
  FileKind kind = FileKind::None;
  // Meaningful for Firmware and Block:
  std::size_t block_offset = 0;
  GuiBlockView header;           // as the window reads it, without the payload
  std::uint32_t size_field = 0;  // the full 32 bits at offset 4; bytes past the file's end count as 0
  BlockCrc crc;
  bool compressed = false;       // the block's payload is a zlib stream
  bool script_found = false;     // the open command handed a script to the parser
  std::string open_error;        // the error box that ended the open, if any
};

// Reads the file and runs the window's open command on it; its messages go
// to stderr. Nothing when the file cannot be read (the error is on stderr).
std::optional<OpenedFile> OpenInWindow(HeadlessEditor& editor, const std::string& path);

const char* KindName(FileKind kind);

}  // namespace velmorant::cli
