// velmorant-cli rebuild FILE --out OUT [--replace ID=PICTURE.bmp]... [--compress | --no-compress]
#include <iostream>

#include "block/gui_block.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/headless_editor.h"
#include "cli/describe.h"
#include "ui/file_system.h"

namespace velmorant::cli {
namespace {

constexpr const char* kRebuildUsage =
    "Usage: velmorant-cli rebuild FILE --out OUT [--replace ID=PICTURE.bmp]... [--compress | --no-compress]\n"
    "Opens FILE as the editor does, replaces each graphic ID (decimal or 0x-hex) with its picture\n"
    "(the picture's new colours join the palette), compiles, and writes OUT: the firmware image\n"
    "with the new GUI block, the new block, or the new script, as FILE was.\n"
    "The block is compressed when FILE's was, unless --compress or --no-compress says otherwise.\n"
    "Nothing else is written.\n";

struct Replacement {
  std::uint32_t id;
  std::string picture;
};

std::vector<Replacement> ParseReplacements(const std::vector<std::string>& texts) {
  std::vector<Replacement> replacements;
  for (const std::string& text : texts) {
    const std::size_t eq = text.find('=');
    const std::optional<std::uint32_t> id = eq == std::string::npos ? std::nullopt : ParseId(text.substr(0, eq));
    if (!id || eq + 1 == text.size())
      throw UsageError("--replace takes ID=PICTURE with a decimal or 0x-hex ID, not \"" + text + "\"");
    replacements.push_back({*id, text.substr(eq + 1)});
  }
  return replacements;
}

// The index of the first graphic with that ID, as the list shows it.
std::optional<int> GraphicIndex(const EditorState& state, std::uint32_t id) {
  for (std::uint32_t i = 0; i < state.GraphicCount && i < state.Graphics.size(); ++i)
    if (state.Graphics[i].ID == id) return static_cast<int>(i);
  return std::nullopt;
}

bool AllIdsKnown(HeadlessEditor& editor, const std::vector<Replacement>& replacements) {
  bool known = true;
  for (const Replacement& r : replacements) {
    if (GraphicIndex(editor.State(), r.id)) continue;
    editor.Say("error", "no graphic with ID " + Hex32(r.id) + " (" + std::to_string(r.id) + ") in the file");
    known = false;
  }
  return known;
}

std::string SizeText(const TGFX& g) { return std::to_string(g.Width) + " x " + std::to_string(g.Height); }

// Load picture, select the graphic, replace: the window's own three steps.
// A size mismatch is answered Yes, as the tool's user asked for it.
bool Replace(HeadlessEditor& editor, const Replacement& r) {
  TformVelmorantEditor& window = editor.Window();
  ui::HeadlessBackend& backend = editor.Backend();
  backend.QueueFile(r.picture);
  backend.Click(*window.cmdLoadGFX);
  if (editor.ReportMessages() > 0) return false;

  const int index = *GraphicIndex(editor.State(), r.id);
  backend.Select(*window.ListGraphics, index);
  // The user's clicks do nothing on a disabled control: say so rather than
  // write a file without the replacement.
  if (window.ListGraphics->ItemIndex() != index || !window.cmdGFXReplace->Enabled()) {
    editor.Say("error", "graphic " + Hex32(r.id) + " cannot be selected for replacing");
    return false;
  }
  const TGFX& target = editor.State().Graphics[index];
  const TGFX& imported = editor.State().ImportedGraphic;
  if (target.Width != imported.Width || target.Height != imported.Height) {
    editor.Say("warning", "graphic " + Hex32(r.id) + " is " + SizeText(target) + ", the picture " + r.picture +
                              " is " + SizeText(imported) + "; replacing it all the same");
    backend.QueueAnswer(ui::MsgAnswer::Yes);
  }
  backend.Click(*window.cmdGFXReplace);
  return editor.ReportMessages() == 0;
}

bool Compile(HeadlessEditor& editor, bool compress) {
  TformVelmorantEditor& window = editor.Window();
  if (!window.mnuScriptCompile->Reachable()) {
    editor.Say("error", "the script has no graphics to compile");
    return false;
  }
  editor.Run([&] {
    editor.State().CompiledScript = window.AssembleScript();
    window.BuildCompiledBlock(compress);
  });
  return editor.ReportMessages() == 0;
}

// What OUT receives: the image with the new block, the block, or the script.
std::optional<Bytes> Output(HeadlessEditor& editor, const OpenedFile& file) {
  const EditorState& state = editor.State();
  if (file.kind == FileKind::Script) return state.CompiledScript;
  if (file.kind == FileKind::Block && state.CompiledBlock.size() > kGuiSlotSize) {
    editor.Say("error", "the compiled GUI block is " + std::to_string(state.CompiledBlock.size()) +
                            " bytes long and does not fit a 65536-byte slot. Nothing was written.");
    return std::nullopt;
  }
  if (file.kind == FileKind::Block) return state.CompiledBlock;
  std::optional<Bytes> image;
  editor.Run([&] { image = editor.Window().InsertCompiledBlock(file.bytes); });
  if (editor.ReportMessages() > 0) return std::nullopt;
  return image;
}

bool CompressChoice(const CommandLine& line, const OpenedFile& file, HeadlessEditor& editor) {
  if (file.kind == FileKind::Script && line.Has("--compress"))
    editor.Say("note", "--compress changes nothing here: a script is written uncompressed");
  if (line.Has("--compress")) return true;
  if (line.Has("--no-compress")) return false;
  return file.compressed;
}

int Rebuild(const CommandLine& line, const std::string& out, const std::vector<Replacement>& replacements) {
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files.front());
  if (!file || !file->script_found) return kExitFailed;
  const bool compress = CompressChoice(line, *file, editor);
  if (!AllIdsKnown(editor, replacements)) return kExitFailed;
  for (const Replacement& r : replacements)
    if (!Replace(editor, r)) return kExitFailed;
  if (!Compile(editor, compress)) return kExitFailed;
  const std::optional<Bytes> bytes = Output(editor, *file);
  if (!bytes) return kExitFailed;
  ui::WriteWholeFile(out, *bytes);
  return kExitOk;
}

}  // namespace

int RunRebuild(const Arguments& args) {
  const CommandLine line = ParseCommandLine(args, {"--help", "--compress", "--no-compress"}, {"--out", "--replace"});
  if (line.Has("--help")) {
    std::cout << kRebuildUsage;
    return kExitOk;
  }
  if (line.files.size() != 1) throw UsageError("rebuild needs exactly one FILE");
  const std::optional<std::string> out = line.Value("--out");
  if (!out || out->empty()) throw UsageError("rebuild needs --out OUT");
  if (line.Has("--compress") && line.Has("--no-compress"))
    throw UsageError("give either --compress or --no-compress");
  return Rebuild(line, *out, ParseReplacements(line.Values("--replace")));
}

}  // namespace velmorant::cli
