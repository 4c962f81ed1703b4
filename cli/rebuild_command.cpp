// velmorant-cli rebuild FILE --out OUT [--from DIR] [--replace ID=PICTURE]... [--compress | --no-compress]
//                       [--dither METHOD] [--existing-colours]
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>

#include "block/gui_block.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/headless_editor.h"
#include "cli/describe.h"
#include "cli/outputs.h"
#include "cli/rebuild.h"
#include "cli/sheet.h"
#include "ui/file_system.h"

namespace velmorant::cli {
namespace {

// Written, but a frame of --sheet was skipped or found no graphic.
constexpr int kExitSheetSkipped = 3;

// Rebuilds a file with new pictures by driving the editor window without a screen: it opens FILE,
// works the window's controls, compiles and writes the result. RunRebuild checks the command line
// first; Rebuild then runs the steps on one HeadlessEditor, whose state the helpers share.
// Pictures go in from the sheet, then the folder, then the single replacements, so a later source
// overwrites an earlier one. A step after which the window has messages to report ends the run
// with a failure code. The helpers outside the unnamed namespace also serve other commands.
constexpr const char* kRebuildUsage =
    "Usage: velmorant-cli rebuild FILE --out OUT [--from DIR] [--sheet SHEET.png [--data SHEET.json] [--allow-resize]]\n"
    "       [--replace ID=PICTURE]... [--compress | --no-compress]\n"
    "       [--dither none|floyd-steinberg|bayer4] [--existing-colours]\n"
    "Opens FILE as the editor does, replaces each graphic ID (decimal or 0x-hex) with its picture\n"
    "(.bmp, .png, .gif, .jpg or .jpeg, as the window's picture dialog; an indexed picture whose\n"
    "colours agree with the palette keeps its indices, else its new colours join the palette),\n"
    "compiles, and writes OUT: the firmware image with the new GUI block, the new block, or the\n"
    "new script, as FILE was.\n"
    "--from DIR replaces, in the order of the table, every graphic for which DIR holds\n"
    "Im_ID_<ID>.png or Im_ID_<ID>.bmp, as extract writes them (the .png when both are there);\n"
    "a --replace of the same ID wins over DIR.\n"
    "--sheet takes every frame of a sheet as sheet import does (its JSON: --data, else SHEET with\n"
    ".json; frames of another size only with --allow-resize), before --from and --replace; a line\n"
    "on stderr tells what changed, and the exit code is 3 when a frame was skipped or found no graphic.\n"
    "The block is compressed when FILE's was, unless --compress or --no-compress says otherwise.\n"
    "Nothing else is written.\n";

std::string RebuildUsage() { return std::string(kRebuildUsage) + kImportOptionsUsage; }

// One --replace as parsed. Nothing here says that the ID exists in the file; AllIdsKnown settles
// that once the file is open.
struct Replacement {
  std::uint32_t id;
  std::string picture;
};

// Splits at the first '=', so a picture path may hold more of them: "12=a=b.png" gives ID 12 and
// "a=b.png". "12=" is refused, as eq + 1 is 3, the length of the text. Without a '=' the ID is
// empty and the test stops before eq + 1 is looked at. Repeated IDs are kept in the order given,
// so the last one is applied last.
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
  // Bounded by both the count and the vector's size, so a count larger than the table does not
  // read past its end. The first match wins here, while FolderReplacements picks the last graphic
  // of a shared ID.
  for (std::uint32_t i = 0; i < state.GraphicCount && i < state.Graphics.size(); ++i)
    if (state.Graphics[i].ID == id) return static_cast<int>(i);
  return std::nullopt;
}

// Goes through the whole list instead of stopping at the first unknown ID, so one run names all
// the mistakes. Rebuild calls it before it changes a graphic, and later dereferences GraphicIndex
// without a test on the strength of it.
bool AllIdsKnown(HeadlessEditor& editor, const std::vector<Replacement>& replacements) {
  bool known = true;
  for (const Replacement& r : replacements) {
    if (GraphicIndex(editor.State(), r.id)) continue;
    editor.Say("error", "no graphic with ID " + Hex32(r.id) + " (" + std::to_string(r.id) + ") in the file");
    known = false;
  }
  return known;
}

std::string SizeText(const TGFX& g) { return std::to_string(g.Width) + " \u00D7 " + std::to_string(g.Height); }

// Load picture, select the graphic, replace: the window's own three steps.
// A size mismatch is answered Yes, as the tool's user asked for it.
bool Replace(HeadlessEditor& editor, int index, const std::string& picture) {
  TformVelmorantEditor& window = editor.Window();
  ui::HeadlessBackend& backend = editor.Backend();
  // The file must be queued before the click, because the click is what makes the window ask for
  // one.
  backend.QueueFile(picture);
  backend.Click(*window.cmdLoadGFX);
  // A message at this point means that the picture did not load cleanly. Going on would put
  // whatever ImportedGraphic holds into the target.
  if (editor.ReportMessages() > 0) return false;

  // The index must be valid in the current table; both callers take it from a search of that
  // table. The ID is fetched before the selection so that the error below can name the graphic.
  const std::uint32_t id = editor.State().Graphics[index].ID;
  backend.Select(*window.ListGraphics, index);
  // The user's clicks do nothing on a disabled control: say so rather than
  // write a file without the replacement.
  if (window.ListGraphics->ItemIndex() != index || !window.cmdGFXReplace->Enabled()) {
    editor.Say("error", "graphic " + Hex32(id) + " cannot be selected for replacing");
    return false;
  }
  const TGFX& target = editor.State().Graphics[index];
  // Filled by the load click above, so the sizes can only be compared from here on.
  const TGFX& imported = editor.State().ImportedGraphic;
  if (target.Width != imported.Width || target.Height != imported.Height) {
    editor.Say("warning", "graphic " + Hex32(id) + " is " + SizeText(target) + ", the picture " + picture +
                              " is " + SizeText(imported) + "; replacing it all the same");
    // Queued just for a mismatch, and before the click that raises the question. With equal sizes
    // no answer is left waiting for some later question.
    backend.QueueAnswer(ui::MsgAnswer::Yes);
  }
  backend.Click(*window.cmdGFXReplace);
  return editor.ReportMessages() == 0;
}

// The pictures of DIR as extract writes them, by graphic index in table
// order. Graphics that share an ID share one file, which extract wrote from
// the last of them: only that one takes it back.
std::vector<std::pair<int, std::string>> FolderReplacements(HeadlessEditor& editor, std::string folder,
                                                            const std::vector<Replacement>& explicit_ones) {
  // Lets the file name be appended directly: "pics" becomes "pics/", and "pics/" stays as it is.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const EditorState& state = editor.State();
  // Each assignment overwrites the one before, so the last index of a shared ID remains. With IDs
  // 7, 9, 7 at indices 0, 1, 2 the map ends as 7 to 2 and 9 to 1.
  std::map<std::uint32_t, int> last_of_id;
  for (std::uint32_t i = 0; i < state.GraphicCount && i < state.Graphics.size(); ++i)
    last_of_id[state.Graphics[i].ID] = static_cast<int>(i);
  std::vector<std::pair<int, std::string>> found;
  for (const auto& [id, index] : last_of_id) {
    // An ID named by --replace is dropped here altogether, so its folder picture is not even
    // loaded.
    if (std::any_of(explicit_ones.begin(), explicit_ones.end(), [id](const Replacement& r) { return r.id == id; }))
      continue;
    const std::string base = folder + "Im_ID_" + std::to_string(id);
    // The .png is tried first and the .bmp only in its absence. An ID with neither file is passed
    // over without a message, so a folder may cover just part of the table.
    if (std::filesystem::is_regular_file(base + ".png")) {
      found.emplace_back(index, base + ".png");
    } else if (std::filesystem::is_regular_file(base + ".bmp")) {
      found.emplace_back(index, base + ".bmp");
    }
  }
  // The map is walked by ID, but replacements are to run in table order. Pairs sort by their first
  // member, the index: in the example above, ID 9 at index 1 comes before ID 7 at index 2.
  std::sort(found.begin(), found.end());
  return found;
}

bool Compile(HeadlessEditor& editor, bool compress) {
  TformVelmorantEditor& window = editor.Window();
  // Asks the menu item, as a user could not compile either when it is out of reach.
  if (!window.mnuScriptCompile->Reachable()) {
    editor.Say("error", "the script has no graphics to compile");
    return false;
  }
  // Assembles the script and then builds the block, both in the editor's state. WriteOutput picks
  // one of the two results by the kind of the opened file.
  editor.Run([&] {
    editor.State().CompiledScript = window.AssembleScript();
    window.BuildCompiledBlock(compress);
  });
  return editor.ReportMessages() == 0;
}

// Writes OUT: the image with the new block (streamed from FILE by the insert
// command), the block, or the script. False when nothing was written.
bool WriteOutput(HeadlessEditor& editor, const OpenedFile& file, const std::string& out) {
  const EditorState& state = editor.State();
  // Only a bare block is measured here; an image is left to the insert command, and a script has
  // no slot. A block of exactly kGuiSlotSize bytes still passes.
  if (file.kind == FileKind::Block && state.CompiledBlock.size() > kGuiSlotSize) {
    editor.Say("error", "the compiled GUI block is " + std::to_string(state.CompiledBlock.size()) +
                            " bytes long and does not fit a 65536-byte slot. Nothing was written.");
    return false;
  }
  if (file.kind != FileKind::Firmware) {
    ui::WriteWholeFile(out, file.kind == FileKind::Script ? state.CompiledScript : state.CompiledBlock);
    return true;
  }
  // Starts as false, so an insert that ends without giving an outcome counts as not written.
  bool written = false;
  editor.Run([&] { written = editor.Window().InsertCompiledBlock(file.path, out) ==
                                     TformVelmorantEditor::InsertOutcome::Written;
  });
  // ReportMessages stands first so that the window's messages are reported even when the outcome
  // is already known to be a failure.
  return editor.ReportMessages() == 0 && written;
}

}  // namespace

// An explicit option beats what the file had. Rebuild refuses both options together, so their
// order here decides nothing for it; sheet import accepts neither and therefore ends at
// file.compressed.
bool CompressChoice(const CommandLine& line, const OpenedFile& file, HeadlessEditor& editor) {
  if (file.kind == FileKind::Script && line.Has("--compress"))
    editor.Say("note", "--compress changes nothing here: a script is written uncompressed");
  if (line.Has("--compress")) return true;
  if (line.Has("--no-compress")) return false;
  return file.compressed;
}

// WriteOutput takes its bytes from the state that Compile fills, so a failed compile must stop
// before it and leaves OUT untouched.
bool CompileAndWrite(HeadlessEditor& editor, const OpenedFile& file, bool compress, const std::string& out) {
  return Compile(editor, compress) && WriteOutput(editor, file, out);
}

// Without --dither the default of ImportOptions stays in force. An unknown name throws instead of
// falling back to that default, so a misspelt method does not quietly change the colours.
ImportOptions ImportOptionsOf(const CommandLine& line) {
  ImportOptions options;
  if (const std::optional<std::string> name = line.Value("--dither")) {
    const std::optional<Dither> method = DitherNamed(*name);
    if (!method) throw UsageError("--dither takes none, floyd-steinberg or bayer4, not \"" + *name + "\"");
    options.dither = *method;
  }
  options.existing_colours = line.Has("--existing-colours");
  return options;
}

// The options are settings of the window and not arguments of an import, so they must be set
// before the first picture is loaded. The commands do this right after making the editor.
void UseImportOptions(HeadlessEditor& editor, const ImportOptions& options) {
  editor.Window().SetImportDither(options.dither);
  editor.Window().SetExistingColoursOnly(options.existing_colours);
}

namespace {

// Checks the IDs before the first change and writes only after the last picture is in, so a
// failure on the way leaves OUT unwritten. A skipped sheet frame does not stop the run; it is
// remembered in all_taken and changes just the exit code.
int Rebuild(const CommandLine& line, const std::string& out, const std::vector<Replacement>& replacements,
            const ImportOptions& options) {
  HeadlessEditor editor;
  UseImportOptions(editor, options);
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files.front());
  if (!file || !file->script_found) return kExitFailed;
  const bool compress = CompressChoice(line, *file, editor);
  if (!AllIdsKnown(editor, replacements)) return kExitFailed;
  bool all_taken = true;
  if (const std::optional<std::string> sheet = line.Value("--sheet")) {
    SheetRun run;
    run.sheet = *sheet;
    // A sheet without --data gets the JSON path derived from its own name. The file and out
    // members of SheetRun stay empty, as TakeSheet does not read them.
    run.data = line.Value("--data").value_or(SheetDataPathFor(*sheet));
    run.allow_resize = line.Has("--allow-resize");
    const std::optional<SheetReport> report = TakeSheet(editor, run);
    if (!report) return kExitFailed;
    editor.Say("note", SheetReportSummary(*report));
    all_taken = report->AllTaken();
  }
  if (const std::optional<std::string> from = line.Value("--from")) {
    for (const auto& [index, picture] : FolderReplacements(editor, *from, replacements))
      if (!Replace(editor, index, picture)) return kExitFailed;
  }
  // The index is looked up anew for each replacement. If an ID is given twice, the second picture
  // replaces the first.
  for (const Replacement& r : replacements)
    if (!Replace(editor, *GraphicIndex(editor.State(), r.id), r.picture)) return kExitFailed;
  if (!CompileAndWrite(editor, *file, compress, out)) return kExitFailed;
  std::cout << out << '\n';  // what was written, as extract lists its files
  return all_taken ? kExitOk : kExitSheetSkipped;
}

}  // namespace

// The first list holds options without a value, the second those that take one. Usage errors are
// thrown before the editor is made, so they cost no opening of FILE.
int RunRebuild(const Arguments& args) {
  const CommandLine line = ParseCommandLine(
      args, {"--help", "--compress", "--no-compress", "--allow-resize", "--existing-colours"},
      {"--out", "--replace", "--from", "--sheet", "--data", "--dither"});
  if (line.Has("--help")) {
    std::cout << RebuildUsage();
    return kExitOk;
  }
  if (line.files.size() != 1) throw UsageError("rebuild needs exactly one FILE");
  const std::optional<std::string> out = line.Value("--out");
  if (!out || out->empty()) throw UsageError("rebuild needs --out OUT");
  if (line.Has("--compress") && line.Has("--no-compress"))
    throw UsageError("give either --compress or --no-compress");
  const std::optional<std::string> from = line.Value("--from");
  if (from && !std::filesystem::is_directory(*from)) throw UsageError("--from needs a folder, not \"" + *from + "\"");
  if (!line.Value("--sheet") && (line.Value("--data") || line.Has("--allow-resize")))
    throw UsageError("--data and --allow-resize go with --sheet");
  const std::vector<Replacement> replacements = ParseReplacements(line.Values("--replace"));
  // Gathers the paths named as sources on the command line, so that CheckOutput can compare OUT
  // with them before anything is written.
  std::vector<std::string> inputs;
  for (const Replacement& r : replacements) inputs.push_back(r.picture);
  if (from) inputs.push_back(*from);
  if (const auto sheet = line.Value("--sheet")) inputs.push_back(*sheet);
  if (const auto data = line.Value("--data")) inputs.push_back(*data);
  CheckOutput(*out, inputs);
  const ImportOptions options = ImportOptionsOf(line);
  return Rebuild(line, *out, replacements, options);
}

}  // namespace velmorant::cli
