// Writing back: compile the edited state into a script and a GUI block,
// insert the block into a copy of a firmware image, save the script.
#include <algorithm>

#include "app/main_window.h"
#include "block/firmware_file.h"
#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "core/text.h"
#include "script/chunks.h"
#include "ui/file_system.h"

namespace velmorant {

// A block too long for its slot cannot be inserted: the edits are not yet in
// anything the device can take, so the mark of unsaved edits stays and the
// status line says by how much the block is over, in red.
void TformVelmorantEditor::mnuScriptCompileClick() {
  state_.CompiledScript = AssembleScript();
  WriteAndReport(state_.WorkFolder + "VElmorant_TEST.GUI", state_.CompiledScript);
  const std::string written = StatusBar1->Text();
  const std::uint64_t picked_before = state_.PickedUpRevision;
  const std::optional<ContentPrint> print_before = history_.picked_up;
  const std::uint64_t loaded = state_.LoadRevision;
  ScriptPickedUp();
  const bool compress =
      state_.WasCompressed ||
      Ask(ui::MsgKind::Confirmation, "Do you want to compress it?", ui::MsgButtons::YesNo) == ui::MsgAnswer::Yes;
  BuildCompiledBlock(compress);
  const std::size_t length = state_.CompiledBlock.size();
  if (length <= kGuiSlotSize || state_.LoadRevision != loaded) return;
  state_.PickedUpRevision = picked_before;
  history_.picked_up = print_before;
  ShowEditState();
  ReportAlert(written + "; the GUI block does not fit its slot: " + WithThousands(length - kGuiSlotSize) +
              " bytes over");
}

std::size_t TformVelmorantEditor::BlockLengthOf(const Bytes& script, bool compress) {
  return kGuiHeaderSize + (compress ? DeflatedSize(script) : script.size());
}

void TformVelmorantEditor::BuildCompiledBlock(bool compress) {
  const Bytes& script = state_.CompiledScript;
  state_.CompiledBlock = BuildGuiBlock(compress ? Deflate(script) : script);
  mnuScriptInsert->SetEnabled(true);
  mnuCreateGUIfile->SetEnabled(true);
}

// Compile's own assembler, in the form that leaves each graphic's coded size
// as it is: the window shows that size, and only a compile may change it.
std::optional<BlockBudget> TformVelmorantEditor::ComputeBudget() {
  if (state_.Script.empty()) return std::nullopt;
  const Bytes script = AssembleScriptOf(state_.Graphics, state_.GraphicCount, state_.PaletteEntries, state_.Script);
  return BlockBudget{BlockLengthOf(script, state_.WasCompressed), kGuiSlotSize};
}

void TformVelmorantEditor::mnuScriptInsertClick() {
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(ForPurpose(dlgOpenFirmware, kInsertFileTitle, true));
  if (!path) return;
  InsertIntoFile(*path);
}

void TformVelmorantEditor::InsertIntoFile(const std::string& path) {
  state_.WorkFolder = ui::FolderOf(path);
  const std::string file_name = ui::FileNameOf(path);
  state_.BaseName = file_name.substr(0, file_name.find('.'));
  const std::string out = state_.WorkFolder + state_.BaseName + "_NEW_GUI.bin";
  switch (InsertCompiledBlock(path, out)) {
    case InsertOutcome::Written:
      break;
    case InsertOutcome::NoBlock:
      ReportStatus("Nothing written: no GUI block in " + file_name);
      break;
    case InsertOutcome::DoesNotFit:
      ReportStatus("Nothing written: the block does not fit in " + file_name);
      break;
  }
}

TformVelmorantEditor::InsertOutcome TformVelmorantEditor::InsertCompiledBlock(const std::string& image_path,
                                                                            const std::string& out) {
  const ui::InputFile image(image_path);
  const std::size_t at = FindGuiSignature(image);
  if (at == kNotFound) return InsertOutcome::NoBlock;

  // Writing a block that overflows its slot, or cutting it to fit, would
  // give a firmware image the device cannot read.
  if (state_.CompiledBlock.size() != kGuiSlotSize) {
    Ask(ui::MsgKind::Error,
        "The compiled GUI block is " + WithThousands(state_.CompiledBlock.size()) +
            " bytes long and does not fit the 65,536-byte slot of the firmware. Nothing was written.",
        ui::MsgButtons::Yes);
    return InsertOutcome::DoesNotFit;
  }
  if (image.Size() - at < kGuiSlotSize) {
    Ask(ui::MsgKind::Error,
        "The GUI block of this firmware has only " + WithThousands(image.Size() - at) +
            " bytes up to the end of the file, fewer than its 65,536-byte slot. Nothing was written.",
        ui::MsgButtons::Yes);
    return InsertOutcome::DoesNotFit;
  }
  try {
    ui::WritePatchedCopy(out, image, at, state_.CompiledBlock);
  } catch (const std::exception&) {
    ReportStatus("Could not write " + RelativeToWorkFolder(out));
    throw;
  }
  ReportWritten(out, image.Size());
  return InsertOutcome::Written;
}

void TformVelmorantEditor::mnuCreateGUIfileClick() {
  WriteAndReport(state_.WorkFolder + state_.BaseName + " New VElmorant.GUI", state_.CompiledScript);
}

}  // namespace velmorant
