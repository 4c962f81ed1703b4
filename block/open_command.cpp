// The open command: finds the GUI block (or the bare script) in a file, shows
// the block header and hands the script to the parser.
#include <exception>
#include <stdexcept>
#include <utility>

#include "app/main_window.h"
#include "block/firmware_file.h"
#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "core/text.h"
#include "script/chunks.h"
#include "ui/file_system.h"

namespace velmorant {
namespace {

// "rev2.1_GUI.bin" gives "rev2": cut at the first ".", then at the first "_GUI".
std::string BaseNameOf(const std::string& file_name) {
  std::string base = file_name.substr(0, file_name.find('.'));
  return base.substr(0, base.find("_GUI"));
}

// A bare script is kept as it is: no larger than an unpacked one may be.
void CheckBareScriptSize(const std::string& path, std::size_t size) {
  if (size <= kMaxInflatedSize) return;
  throw std::runtime_error("The script \"" + path + "\" is " + WithThousands(size) +
                           " bytes long; a script may be at most " + std::to_string(kMaxInflatedSize >> 20) +
                           " MiB.");
}

// The script becomes the editor's own without a copy, and the one it replaces
// is freed now: the parser's first step stores it there, which is then a
// no-op.
void HandOver(Bytes& script, Bytes& store) { store = std::move(script); }

// "0x20000": where the status line says the block was found.
std::string HexOffset(std::size_t at) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[at % 16]);
    at /= 16;
  } while (at != 0);
  return "0x" + digits;
}

// zlib's own words ("data error") do not say what failed, nor in which file.
Bytes InflateScriptOf(const std::string& name, const Bytes& payload) {
  try {
    return Inflate(payload);
  } catch (const ZlibError& e) {
    if (e.code == 0) throw;  // says so in full already
    throw std::runtime_error("The compressed script of the GUI block in \"" + name + "\" does not inflate (zlib: " +
                             e.what() + "). The file was not opened.");
  }
}

}  // namespace

void TformVelmorantEditor::UseFileNames(const std::string& path) {
  state_.WorkFolder = ui::FolderOf(path);
  opened_folder_ = state_.WorkFolder;
  state_.BaseName = BaseNameOf(ui::FileNameOf(path));
}

// Asks about unsaved edits before the dialog: a user who means to keep them
// need not look for a file first.
void TformVelmorantEditor::mnuLoadFirmwareClick() {
  if (!MayDiscardEdits(kOpenQuestion)) return;
  // In the folder of the file open now; before any, where the last dialog was.
  ForPurpose(dlgOpenFirmware, kOpenFileTitle, false).initial_folder = state_.Source ? opened_folder_ : std::string();
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(dlgOpenFirmware);
  if (!path) return;
  OpenWithoutAsking(*path, std::nullopt);
}

// Only a file that holds a block or a script names the outputs: after one
// that could not be read or held neither, compile and the exports still
// write beside the file loaded, under its name.
void TformVelmorantEditor::OpenFile(const std::string& path, std::optional<FirmwareFile> read) {
  if (!MayDiscardEdits(kOpenQuestion)) return;
  OpenWithoutAsking(path, std::move(read));
}

void TformVelmorantEditor::OpenWithoutAsking(const std::string& path, std::optional<FirmwareFile> read) {
  // The caption is set before the script is replaced: an open that fails
  // between them must not hide the edits it left in place.
  struct ShowEditsAfter {
    TformVelmorantEditor& window;
    ~ShowEditsAfter() { window.ShowEditState(); }
  } show_edits{*this};
  try {
    OpenAndReport(path, std::move(read));
  } catch (const std::exception&) {
    ReportStatus("Could not open " + ui::FileNameOf(path));
    UpdateBudget();  // the open may have replaced the script before it failed
    throw;
  }
}

void TformVelmorantEditor::OpenAndReport(const std::string& path, std::optional<FirmwareFile> read) {
  const std::string name = ui::FileNameOf(path);
  std::optional<OriginalFile> original;
  FirmwareFile file = ReadToOpen(path, std::move(read), original);

  const std::size_t at = file.block_offset;
  if (at == kNotFound) {
    if (!file.script_tag) {
      Ask(ui::MsgKind::Error, "No Velmorant in this file!", ui::MsgButtons::Yes);
      ReportStatus("No GUI block or script found: " + name);
      return;
    }
    CheckBareScriptSize(path, file.size);
    UseFileNames(path);
    // A file opened while the box is up came later: it stays.
    if (!AskAndStillLoaded(ui::MsgKind::Information, "True Velmorant", ui::MsgButtons::Yes)) return;
    state_.ScriptFolder.clear();
    // The header shown stays the last block's, but the graphics and the
    // outputs are the script's: the caption names it.
    ShowDocumentName();
    state_.Source = OpenedSource{name, SourceKind::Script, {}, {}, {}, false};  // no header, not compressed
    HandOver(file.whole, state_.Script);
    ParseScript(state_.Script);
    ReportStatus("Script: " + name);
    UpdateBudget();
    NoteOpened(path, std::move(original));
    return;
  }
  if (at == 0 && !AskAndStillLoaded(ui::MsgKind::Information, "Binary Velmorant", ui::MsgButtons::Yes)) return;
  // Everything that may fail comes before the first change: a block that
  // cannot be read leaves the file open before as it was, outputs included.
  GuiBlockView block = ReadGuiBlock(file.block, 0);
  Bytes().swap(file.block);  // only the payload is needed past here
  const bool compressed = !IsPlainScript(block.payload);
  if (compressed) block.payload = InflateScriptOf(name, block.payload);

  UseFileNames(path);
  if (at == 0) state_.ScriptFolder.clear();
  const std::string kind = at == 0 ? "GUI block" : "Firmware image, GUI block at " + HexOffset(at);
  lblSize->SetCaption("Size : " + std::to_string(block.size) + " bytes");
  lblName->SetCaption("Name : " + Latin1ToUtf8(block.name));
  lblVersion->SetCaption("Version : " + Latin1ToUtf8(block.version));
  lblDate->SetCaption("Date : " + Latin1ToUtf8(block.date));
  ShowDocumentName();
  state_.WasCompressed = compressed;
  shpCompressed->SetBrushColour(compressed ? ui::kGreen : ui::kRed);
  state_.Source = OpenedSource{name, at == 0 ? SourceKind::Block : SourceKind::Firmware, block.name,
                               block.version, block.date, compressed};
  HandOver(block.payload, state_.Script);
  ParseScript(state_.Script);
  ReportStatus(kind + ": " + name);
  UpdateBudget();
  NoteOpened(path, std::move(original));
}

}  // namespace velmorant
