// velmorant-cli palette export FILE --out P.gpl|P.pal|P.act
// velmorant-cli palette import FILE P.gpl|P.pal|P.act --out OUT [--compress | --no-compress]
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/headless_editor.h"
#include "cli/rebuild.h"
#include "script/palette_file.h"

namespace velmorant::cli {
namespace {

constexpr const char* kPaletteUsage =
    "Usage: velmorant-cli palette export FILE --out PALETTE\n"
    "       velmorant-cli palette import FILE PALETTE --out OUT [--compress | --no-compress]\n"
    "PALETTE is a GIMP (.gpl), JASC (.pal) or Adobe (.act) palette file, told by its extension.\n"
    "export writes FILE's display palette, all 256 colours (an .act has the 772-byte form, with\n"
    "the transparent entry).\n"
    "import carries the file's colours into FILE's palette as the window's palette-file command\n"
    "does (entries the file does not change keep their stored bytes, alpha bytes are kept; a\n"
    "file of fewer than 256 colours changes only those), compiles and writes OUT as rebuild does.\n";

const std::string& PaletteFileArgument(const std::string& path) {
  if (!PaletteFormatOfName(path))
    throw UsageError("a palette file ends in .gpl, .pal or .act, not \"" + path + "\"");
  return path;
}

// Chooses one of the window's palette-file items, answering its dialog.
bool ChoosePaletteItem(HeadlessEditor& editor, ui::MenuItem& item, const std::string& path) {
  if (!item.Reachable()) {
    editor.Say("error", "the file has no palette");
    return false;
  }
  editor.Backend().QueueFile(path);
  editor.Choose(item);
  return editor.ReportMessages() == 0;
}

int Export(const CommandLine& line) {
  if (line.files.size() != 2) throw UsageError("palette export needs exactly one FILE");
  const std::optional<std::string> out = line.Value("--out");
  if (!out) throw UsageError("palette export needs --out PALETTE");
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  if (!ChoosePaletteItem(editor, *editor.Window().mnuPLTSaveFile, PaletteFileArgument(*out))) return kExitFailed;
  std::cout << *out << '\n';
  return kExitOk;
}

int Import(const CommandLine& line) {
  if (line.files.size() != 3) throw UsageError("palette import needs FILE and PALETTE");
  const std::optional<std::string> out = line.Value("--out");
  if (!out || out->empty()) throw UsageError("palette import needs --out OUT");
  if (line.Has("--compress") && line.Has("--no-compress"))
    throw UsageError("give either --compress or --no-compress");
  const std::string& palette = PaletteFileArgument(line.files[2]);
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  const bool compress = CompressChoice(line, *file, editor);
  if (!ChoosePaletteItem(editor, *editor.Window().mnuPLTLoadFile, palette)) return kExitFailed;
  return CompileAndWrite(editor, *file, compress, *out) ? kExitOk : kExitFailed;
}

}  // namespace

int RunPalette(const Arguments& args) {
  const CommandLine line = ParseCommandLine(args, {"--help", "--compress", "--no-compress"}, {"--out"});
  if (line.Has("--help")) {
    std::cout << kPaletteUsage;
    return kExitOk;
  }
  if (line.files.empty()) throw UsageError("palette needs export or import");
  if (line.files.front() == "export") return Export(line);
  if (line.files.front() == "import") return Import(line);
  throw UsageError("palette needs export or import, not \"" + line.files.front() + "\"");
}

}  // namespace velmorant::cli
