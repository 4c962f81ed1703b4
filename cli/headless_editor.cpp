/*
 * Drives the real main window through a headless backend and prints what it would have shown.
 * OpenInWindow reads a file once, notes its facts with Classify, then hands that same read to the
 * window's open command as an event. Boxes that come up meanwhile collect in the backend's logs
 * until ReportMessages writes them to stderr and clears them, so code that needs a logged box has
 * to look at it before that call.
 */
#include "cli/headless_editor.h"

#include "core/text.h"

#include <iostream>

#include "block/firmware_file.h"
#include "block/gui_block.h"
#include "script/chunks.h"
#include "ui/message_text.h"

namespace velmorant::cli {
namespace {

const char* LineKind(ui::MsgKind kind) {
  switch (kind) {
    case ui::MsgKind::Information: return "note";
    case ui::MsgKind::Error: return "error";
    case ui::MsgKind::Confirmation: return "note";
    case ui::MsgKind::Warning:
    case ui::MsgKind::Plain: return "warning";
  }
  return "note";
}

std::string AnswerText(const ui::MessageRecord& box) {
  if (!ui::AsksYesOrNo(box.buttons)) return "";
  return box.answer == ui::MsgAnswer::No ? " (answered No)" : " (answered Yes)";
}

// The tool's English for a text of the window (ui/message_text.h).
std::string InEnglish(const std::string& text) { return ui::InEnglish(text, ui::Wording::CommandLine); }

// Bytes past the end count as zero, so a cut-off header still gives a value: with 12 34 as the
// last two bytes, a read at the first of them gives 0x12340000.
std::uint32_t BE32Or0(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0u);
  return value;
}

// Which of the open command's paths the file takes, and the block's facts.
void Classify(const FirmwareFile& read, OpenedFile& file) {
  file.size = read.size;
  if (read.block_offset == kNotFound) {
    file.kind = read.script_tag ? FileKind::Script : FileKind::None;
    return;
  }
  file.kind = read.block_offset == 0 ? FileKind::Block : FileKind::Firmware;
  file.block_offset = read.block_offset;
  file.header = ReadGuiBlock(read.block, 0);
  // The payload has to be inspected before the next line drops it; swapping with an empty buffer
  // gives the memory back, which clear() need not do.
  file.compressed = !IsPlainScript(file.header.payload);
  Bytes().swap(file.header.payload);
  file.size_field = BE32Or0(read.block, 4);
  file.crc = {BE32Or0(read.block, 12), read.computed_crc.value_or(0)};
}

}  // namespace

// Members are built in the order the header declares them, so the backend, application, state and
// about box exist before the form that is constructed from them.
HeadlessEditor::HeadlessEditor(std::string label) : label_(std::move(label)) {
  app_.SetTitle(kApplicationTitle);
  form_.SetUnattended(true);
}

bool HeadlessEditor::Choose(ui::MenuItem& item) {
  if (!item.Reachable()) return false;
  backend_.Choose(item);
  return true;
}

void HeadlessEditor::Run(const std::function<void()>& work) { app_.Dispatch(work); }

int HeadlessEditor::ReportMessages(const std::string& context) {
  int errors = 0;
  for (const ui::MessageRecord& box : backend_.Messages()) {
    Say(LineKind(box.kind), InEnglish(box.text) + AnswerText(box));
    errors += box.kind == ui::MsgKind::Error;
  }
  for (const std::string& text : backend_.ErrorBoxes()) {
    Say("error", context + InEnglish(text));
    ++errors;
  }
  backend_.ClearLogs();
  return errors;
}

void HeadlessEditor::Say(const std::string& kind, const std::string& text) const {
  std::cerr << ControlsEscaped(label_ + kind + ": " + text) << '\n';
}

std::optional<OpenedFile> OpenInWindow(HeadlessEditor& editor, const std::string& path) {
  OpenedFile file;
  file.path = path;
  std::optional<FirmwareFile> read;
  try {
    read = ReadFirmwareFile(path, true);
  } catch (const std::exception& e) {
    editor.Say("error", InEnglish(e.what()));
    return std::nullopt;
  }
  // Must precede the open, which moves the read away.
  Classify(*read, file);
  // The open command after its dialog, on what was read here.
  ui::HeadlessBackend& backend = editor.Backend();
  editor.Run([&] { editor.Window().OpenFile(path, std::move(read)); });
  // Copied now, because ReportMessages below empties the list of error boxes.
  if (!backend.ErrorBoxes().empty()) file.open_error = InEnglish(backend.ErrorBoxes().front());
  file.script_found = file.kind != FileKind::None && file.open_error.empty();
  editor.ReportMessages();
  return file;
}

const char* KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Firmware: return "firmware";
    case FileKind::Block: return "block";
    case FileKind::Script: return "script";
    case FileKind::None: break;
  }
  return "none";
}

}  // namespace velmorant::cli
