#include "cli/headless_editor.h"

#include <iostream>

#include "block/gui_block.h"
#include "script/chunks.h"
#include "ui/file_system.h"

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
  if (box.buttons != ui::MsgButtons::YesNo) return "";
  return box.answer == ui::MsgAnswer::No ? " (answered No)" : " (answered Yes)";
}

// Which of the open command's paths the file takes, by the same searches.
void Classify(OpenedFile& file) {
  const std::size_t at = FindGuiSignature(file.bytes);
  if (at == kNotFound) {
    file.kind = FindTag(file.bytes, kTmsTag) == kNotFound ? FileKind::None : FileKind::Script;
    return;
  }
  file.kind = at == 0 ? FileKind::Block : FileKind::Firmware;
  file.block_offset = at;
  file.compressed = !IsPlainScript(ReadGuiBlock(file.bytes, at).payload);
}

}  // namespace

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
    Say(LineKind(box.kind), box.text + AnswerText(box));
    errors += box.kind == ui::MsgKind::Error;
  }
  for (const std::string& text : backend_.ErrorBoxes()) {
    Say("error", context + text);
    ++errors;
  }
  backend_.ClearLogs();
  return errors;
}

void HeadlessEditor::Say(const std::string& kind, const std::string& text) const {
  std::cerr << label_ << kind << ": " << text << '\n';
}

std::optional<OpenedFile> OpenInWindow(HeadlessEditor& editor, const std::string& path) {
  OpenedFile file;
  file.path = path;
  try {
    file.bytes = ui::ReadWholeFile(path);
  } catch (const std::exception& e) {
    editor.Say("error", e.what());
    return std::nullopt;
  }
  Classify(file);
  ui::HeadlessBackend& backend = editor.Backend();
  backend.QueueFile(path);
  editor.Choose(*editor.Window().mnuLoadFirmware);
  if (!backend.ErrorBoxes().empty()) file.open_error = backend.ErrorBoxes().front();
  file.script_found = file.kind != FileKind::None && file.open_error.empty();
  editor.ReportMessages(file.compressed ? "the compressed script of the GUI block does not inflate: " : "");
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
