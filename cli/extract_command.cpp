// velmorant-cli extract FILE [--out DIR] [--format png|bmp] [--force]
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/headless_editor.h"
#include "core/text.h"

namespace velmorant::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kExtractUsage =
    "Usage: velmorant-cli extract FILE [--out DIR] [--format png|bmp] [--force]\n"
    "Runs the editor's three exports on FILE: the palette picture, a picture of every graphic,\n"
    "and the script.\n"
    "Without --out they go beside FILE, into the editor's folders (Velmorant/Ressource/Pallete/,\n"
    "Velmorant/Ressource/Picture/, Velmorant/; one level less for a bare block or script).\n"
    "With --out DIR: DIR/Pallete/, DIR/Picture/ and DIR itself; DIR is made when missing.\n"
    "An existing palette picture is never overwritten: the next one is paletteN.bmp.\n"
    "--format png writes the graphics as 8-bit indexed PNGs (Im_ID_<ID>.png: the palette indices\n"
    "as they are, all 256 colours, alpha 0 for the transparent entries); bmp, the default, as\n"
    "24-bit bitmaps.\n"
    "Without --out, the script of a bare block or script goes beside FILE as <name>.GUI: an\n"
    "existing file of that name (other than FILE itself) is replaced only with --force.\n";

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.insert(entry.path().filename().string());
  return names;
}

// The window's export folders start at WorkFolder; --out moves them into DIR
// and drops the two upper levels, as the window does after its folder command.
bool UseOutputFolder(HeadlessEditor& editor, std::string folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder)) {
    editor.Say("error", "cannot make the folder \"" + folder + "\"" + (error ? ": " + error.message() : ""));
    return false;
  }
  if (folder.back() != '/') folder += '/';
  EditorState& state = editor.State();
  state.WorkFolder = folder;
  state.ScriptFolder.clear();
  state.ResourceFolder.clear();
  return true;
}

std::string PaletteFolder(const EditorState& s) {
  return s.WorkFolder + s.ScriptFolder + s.ResourceFolder + s.PaletteFolder;
}

std::string PictureFolder(const EditorState& s) {
  return s.WorkFolder + s.ScriptFolder + s.ResourceFolder + s.PictureFolder;
}

enum class Outcome { Written, Unavailable, Failed };

// Chooses an export's menu item, as the user would.
Outcome Export(HeadlessEditor& editor, ui::MenuItem& item, const std::string& what, const std::string& missing) {
  if (!editor.Choose(item)) {
    editor.Say("note", what + " not exported: " + missing);
    return Outcome::Unavailable;
  }
  return editor.ReportMessages() == 0 ? Outcome::Written : Outcome::Failed;
}

Outcome ExportPalette(HeadlessEditor& editor) {
  const std::string folder = PaletteFolder(editor.State());
  const std::set<std::string> before = FilesIn(folder);
  const Outcome outcome =
      Export(editor, *editor.Window().mnuPLTExtract, "the palette picture", "the script has no palette");
  if (outcome == Outcome::Written) {
    for (const std::string& name : FilesIn(folder))
      if (!before.count(name)) std::cout << folder << name << '\n';
  }
  return outcome;
}

Outcome ExportGraphics(HeadlessEditor& editor, bool png) {
  TformVelmorantEditor& window = editor.Window();
  const Outcome outcome = Export(editor, png ? *window.mnuGFXExtractPng : *window.mnuGFXExtract, "the graphics",
                                 "the script has no graphics");
  if (outcome != Outcome::Written) return outcome;
  const EditorState& state = editor.State();
  std::set<std::uint32_t> written;
  for (std::uint32_t i = 0; i < state.GraphicCount && i < state.Graphics.size(); ++i) {
    const TGFX& g = state.Graphics[i];
    // A PNG holds at least one pixel: a graphic without any gives no file.
    if (png && (g.Width == 0 || g.Height == 0)) continue;
    if (written.insert(g.ID).second)
      std::cout << PictureFolder(state) << "Im_ID_" << g.ID << (png ? ".png" : ".bmp") << '\n';
  }
  return outcome;
}

// The window asks before the script export replaces a file of the user's
// beside FILE; the tool refuses unless --force answers Yes. Checked before
// any export. In the folder of --out, which the user chose for the exports,
// the script is replaced as the other exports are.
bool MayExportScript(HeadlessEditor& editor, bool force) {
  const EditorState& state = editor.State();
  const std::string path = state.WorkFolder + state.ScriptFolder + state.BaseName + ".GUI";
  if (!editor.Window().ExtractVelmorant->Reachable() || !editor.Window().ScriptExportReplacesUsersFile(path))
    return true;
  if (force) {
    editor.Backend().QueueAnswer(ui::MsgAnswer::Yes);
    return true;
  }
  editor.Say("error", EscapedForMessage(path) + " exists and is not FILE: --force replaces it. Nothing was written.");
  return false;
}

Outcome ExportScript(HeadlessEditor& editor) {
  const Outcome outcome =
      Export(editor, *editor.Window().ExtractVelmorant, "the script", "the script has no graphics");
  const EditorState& state = editor.State();
  if (outcome == Outcome::Written) std::cout << state.WorkFolder << state.ScriptFolder << state.BaseName << ".GUI\n";
  return outcome;
}

}  // namespace

int RunExtract(const Arguments& args) {
  const CommandLine line = ParseCommandLine(args, {"--help", "--force"}, {"--out", "--format"});
  if (line.Has("--help")) {
    std::cout << kExtractUsage;
    return kExitOk;
  }
  if (line.files.size() != 1) throw UsageError("extract needs exactly one FILE");
  const std::optional<std::string> out = line.Value("--out");
  if (out && out->empty()) throw UsageError("--out needs a folder");
  const std::string format = line.Value("--format").value_or("bmp");
  if (format != "png" && format != "bmp") throw UsageError("--format is png or bmp, not \"" + format + "\"");

  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files.front());
  if (!file || !file->script_found) return kExitFailed;
  if (out && !UseOutputFolder(editor, *out)) return kExitFailed;
  if (!MayExportScript(editor, out || line.Has("--force"))) return kExitFailed;
  // Each export stops at its first failure, as in the window; the next
  // ones still run.
  const Outcome outcomes[] = {ExportPalette(editor), ExportGraphics(editor, format == "png"), ExportScript(editor)};
  std::cout.flush();
  const auto count = [&](Outcome o) {
    return static_cast<std::size_t>(std::count(std::begin(outcomes), std::end(outcomes), o));
  };
  if (count(Outcome::Unavailable) == std::size(outcomes)) editor.Say("error", "nothing to export");
  return count(Outcome::Written) > 0 && count(Outcome::Failed) == 0 ? kExitOk : kExitFailed;
}

}  // namespace velmorant::cli
