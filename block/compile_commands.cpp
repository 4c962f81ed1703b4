// Writing back: compile the edited state into a script and a GUI block,
// insert the block into a copy of a firmware image, save the script.
#include <algorithm>

#include "app/main_window.h"
#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "ui/file_system.h"

namespace velmorant {

void TformVelmorantEditor::mnuScriptCompileClick() {
  state_.CompiledScript = AssembleScript();
  ui::WriteWholeFile(state_.WorkFolder + "VElmorant_TEST.GUI", state_.CompiledScript);
  const bool compress =
      state_.WasCompressed ||
      Ask(ui::MsgKind::Confirmation, "Do you want to compress it?", ui::MsgButtons::YesNo) == ui::MsgAnswer::Yes;
  BuildCompiledBlock(compress);
}

void TformVelmorantEditor::BuildCompiledBlock(bool compress) {
  const Bytes payload = compress ? Deflate(state_.CompiledScript) : state_.CompiledScript;
  state_.CompiledBlock = BuildGuiBlock(payload);
  mnuScriptInsert->SetEnabled(true);
  mnuCreateGUIfile->SetEnabled(true);
}

void TformVelmorantEditor::mnuScriptInsertClick() {
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(dlgOpenFirmware);
  if (!path) return;
  InsertIntoFile(*path);
}

void TformVelmorantEditor::InsertIntoFile(const std::string& path) {
  state_.WorkFolder = ui::FolderOf(path);
  const std::string file_name = ui::FileNameOf(path);
  state_.BaseName = file_name.substr(0, file_name.find('.'));
  const std::optional<Bytes> image = InsertCompiledBlock(ui::ReadWholeFile(path));
  if (image) ui::WriteWholeFile(state_.WorkFolder + state_.BaseName + "_NEW_GUI.bin", *image);
}

std::optional<Bytes> TformVelmorantEditor::InsertCompiledBlock(Bytes image) {
  const std::size_t at = FindGuiSignature(image);
  if (at == kNotFound) return std::nullopt;

  // Writing a block that overflows its slot, or cutting it to fit, would
  // give a firmware image the device cannot read.
  if (state_.CompiledBlock.size() != kGuiSlotSize) {
    Ask(ui::MsgKind::Error,
        "The compiled GUI block is " + std::to_string(state_.CompiledBlock.size()) +
            " bytes long and does not fit the 65536-byte slot of the firmware. Nothing was written.",
        ui::MsgButtons::Yes);
    return std::nullopt;
  }
  if (image.size() - at < kGuiSlotSize) {
    Ask(ui::MsgKind::Error,
        "The GUI block of this firmware has only " + std::to_string(image.size() - at) +
            " bytes up to the end of the file, fewer than its 65536-byte slot. Nothing was written.",
        ui::MsgButtons::Yes);
    return std::nullopt;
  }
  std::copy(state_.CompiledBlock.begin(), state_.CompiledBlock.begin() + kGuiSlotSize,
            image.begin() + static_cast<std::ptrdiff_t>(at));
  return image;
}

void TformVelmorantEditor::mnuCreateGUIfileClick() {
  ui::WriteWholeFile(state_.WorkFolder + state_.BaseName + " New VElmorant.GUI", state_.CompiledScript);
}

}  // namespace velmorant
