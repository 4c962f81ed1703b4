// velmorant-cli sheet export FILE --out SHEET.png [--data SHEET.json] [--columns N] [--padding N]
// velmorant-cli sheet import FILE SHEET.png [--data SHEET.json] --out OUT [--allow-resize] [--dry-run] [--json]
#include <charconv>
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/describe.h"
#include "cli/headless_editor.h"
#include "cli/outputs.h"
#include "cli/rebuild.h"
#include "cli/sheet.h"
#include "theme/sheet.h"

namespace velmorant::cli {
namespace {

using nlohmann::json;

// Written, but a frame found no graphic or was skipped.
constexpr int kExitSkipped = 3;

// Turns a file's graphics into one sheet picture with a JSON beside it, and takes such a sheet
// back into a file. RunSheet reads one command line for both directions and refuses the options
// that belong to the other one. Export has the window write the two files; Import opens the file,
// has TakeSheet change the graphics in the editor's state, then compiles and writes through the
// helpers shared with rebuild. TakeSheet stands outside the unnamed namespace because rebuild
// --sheet uses it too. The report it returns decides between exit codes 0 and 3.
constexpr const char* kSheetUsage =
    "Usage: velmorant-cli sheet export FILE --out SHEET.png [--data SHEET.json] [--columns N] [--padding N]\n"
    "       velmorant-cli sheet import FILE SHEET.png [--data SHEET.json] --out OUT [--allow-resize] [--dry-run] "
    "[--json]\n"
    "                         [--dither none|floyd-steinberg|bayer4] [--existing-colours]\n"
    "export writes every graphic of FILE with pixels into one 8-bit indexed PNG (the 256 display\n"
    "colours, transparent entries in tRNS, as extract --format png writes a graphic), in table order,\n"
    "row by row: N columns (default: a sheet near a square), N pixels between cells (default 1),\n"
    "filled with the transparent entry (entry 0 when none). The JSON (default: SHEET with .json) is\n"
    "Aseprite's json-array form; each frame is named Im_ID_<ID> (Im_ID_<ID>_2 ... for graphics\n"
    "that share an ID), and meta.velmorant keeps the exact palette and each graphic's pixel hash.\n"
    "import cuts each frame from the sheet and takes it as the load-picture command takes a picture\n"
    "(indices kept where the colours agree, new colours merged otherwise). A frame equal to its\n"
    "graphic leaves it as it is; a frame of another size is skipped unless --allow-resize.\n"
    "It compiles with FILE's compression and writes OUT. The report goes to stdout (--json: one\n"
    "JSON object); --dry-run writes nothing. A bad sheet or JSON is an error and nothing is written.\n"
    "Exit codes: 0 every frame taken, 3 written with frames skipped or without a graphic, 1 an error.\n";

// The fallback is returned without the range check, so it may lie below least: --columns has least
// 1 and fallback 0, and 0 thus means that the option was not given.
unsigned CountOf(const CommandLine& line, const char* option, unsigned fallback, unsigned least) {
  const std::optional<std::string> text = line.Value(option);
  if (!text) return fallback;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // The number must use up the whole text: "12x" stops at the x and is refused. "70000" converts
  // but exceeds 65535, and a number too large for unsigned comes back as an error code.
  if (error != std::errc() || end != text->data() + text->size() || value < least || value > 65535)
    throw UsageError(std::string(option) + " takes a whole number from " + std::to_string(least) +
                     " to 65535, not \"" + *text + "\"");
  return value;
}

int Export(const CommandLine& line) {
  // The word "export" is itself the first entry of files, so one FILE makes two entries and the
  // path is at index 1.
  if (line.files.size() != 2) throw UsageError("sheet export needs exactly one FILE");
  const std::optional<std::string> out = line.Value("--out");
  if (!out || out->empty()) throw UsageError("sheet export needs --out SHEET.png");
  const std::string data = line.Value("--data").value_or(SheetDataPathFor(*out));
  const unsigned columns = CountOf(line, "--columns", 0, 1);
  const unsigned padding = CountOf(line, "--padding", kDefaultSheetPadding, 0);
  // A sheet written over the firmware it came from would lose the firmware.
  if (data == *out) throw UsageError("--data must name another file than --out");
  // Both outputs are checked against the source, since the JSON could overwrite it just as well as
  // the picture.
  CheckOutput(*out, {line.files[1]});
  CheckOutput(data, {line.files[1]});
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  // Asked before the export runs, so a script without graphics gets an error instead of an empty
  // sheet.
  if (!editor.Window().mnuScript->Reachable()) {
    editor.Say("error", "the script has no graphics: there is no sheet to export");
    return kExitFailed;
  }
  std::vector<std::string> written;
  editor.Run([&] { written = editor.Window().ExportSheet(*out, data, columns, padding); });
  // Paths are listed only when the window had nothing to report, so a script that reads stdout
  // does not take a failed export for a finished one.
  if (editor.ReportMessages() > 0) return kExitFailed;
  for (const std::string& path : written) std::cout << path << '\n';
  return kExitOk;
}

// Starts from an explicit array so that an empty list prints as [] and not as null.
json NamesJson(const std::vector<std::string>& names) {
  json list = json::array();
  for (const std::string& n : names) list.push_back(n);
  return list;
}

// With --json the object is the sole output on stdout, hence the return before the text form. A
// dry run shows there only as "written": false, while the text form has its own line for it.
void PrintReport(const SheetRun& run, const SheetReport& r, bool written) {
  if (run.as_json) {
    json out = {{"sheet", run.sheet},
                {"data", run.data},
                {"file", run.file},
                {"out", run.out},
                {"changed", NamesJson(r.changed)},
                {"unchanged", NamesJson(r.unchanged)},
                {"resized", NamesJson(r.resized)},
                {"resized_applied", r.resized_applied},
                {"without_graphic", NamesJson(r.without_graphic)},
                {"not_in_sheet", r.not_in_sheet},
                {"all_taken", r.AllTaken()},
                {"written", written}};
    std::cout << JsonLine(out) << '\n';
    return;
  }
  std::cout << SheetReportText(r);
  if (written) std::cout << "Wrote " << run.out << '\n';
  if (run.dry_run) std::cout << "Nothing written (--dry-run)\n";
}

}  // namespace

// Changes the graphics in the editor's state and writes no file; compiling and writing are the
// caller's part. It reads just the sheet, data and allow_resize members of run, so a caller may
// leave the rest at their defaults.
std::optional<SheetReport> TakeSheet(HeadlessEditor& editor, const SheetRun& run) {
  if (!editor.Window().mnuScript->Reachable()) {
    editor.Say("error", "the script has no graphics to take a sheet");
    return std::nullopt;
  }
  std::optional<SheetReport> report;
  editor.Run([&] { report = editor.Window().ImportSheet(run.sheet, run.data, run.allow_resize); });
  // A message counts as failure even if a report came back, so a caller that gets a report knows
  // the import ran without one.
  if (editor.ReportMessages() > 0 || !report) return std::nullopt;
  return report;
}

namespace {

int Import(const SheetRun& run, const CommandLine& line) {
  HeadlessEditor editor;
  // Must come before TakeSheet, which imports the frames under these settings. A bad --dither name
  // throws here, before the file is opened.
  UseImportOptions(editor, ImportOptionsOf(line));
  const std::optional<OpenedFile> file = OpenInWindow(editor, run.file);
  if (!file || !file->script_found) return kExitFailed;
  const bool compress = CompressChoice(line, *file, editor);
  const std::optional<SheetReport> report = TakeSheet(editor, run);
  if (!report) return kExitFailed;
  // A dry run stops at the first operand and does not even compile, so it cannot tell whether
  // compiling or writing would succeed.
  const bool written = !run.dry_run && CompileAndWrite(editor, *file, compress, run.out);
  // Printed before the failure test, so when the write fails the user still sees what the sheet
  // changed, with written as false.
  PrintReport(run, *report, written);
  if (!run.dry_run && !written) return kExitFailed;
  // Reached after a write or a dry run, so a dry run also gives 3 when a frame would be skipped.
  return report->AllTaken() ? kExitOk : kExitSkipped;
}

}  // namespace

int RunSheet(const Arguments& args) {
  const CommandLine line =
      ParseCommandLine(args, {"--help", "--dry-run", "--json", "--allow-resize", "--existing-colours"},
                       {"--out", "--data", "--columns", "--padding", "--dither"});
  if (line.Has("--help")) {
    std::cout << kSheetUsage << "import only:\n" << kImportOptionsUsage;
    return kExitOk;
  }
  if (line.files.empty()) throw UsageError("sheet needs export or import");
  if (line.files.front() == "export") {
    // The list mixes plain flags with --dither, which takes a value, so both Has and Value are
    // asked. The parser accepts these names for import, which is why export has to refuse them
    // itself.
    for (const char* flag : {"--dry-run", "--json", "--allow-resize", "--existing-colours", "--dither"})
      if (line.Has(flag) || line.Value(flag)) throw UsageError(std::string("sheet export takes no ") + flag);
    return Export(line);
  }
  if (line.files.front() != "import")
    throw UsageError("sheet needs export or import, not \"" + line.files.front() + "\"");
  for (const char* option : {"--columns", "--padding"})
    if (line.Value(option)) throw UsageError(std::string("sheet import takes no ") + option);
  // Three entries: the word "import", FILE and the sheet.
  if (line.files.size() != 3) throw UsageError("sheet import needs FILE and SHEET.png");
  SheetRun run;
  run.file = line.files[1];
  run.sheet = line.files[2];
  run.data = line.Value("--data").value_or(SheetDataPathFor(run.sheet));
  // An empty OUT stands for a missing one. It is allowed for a dry run alone, as the test further
  // down shows.
  run.out = line.Value("--out").value_or("");
  run.dry_run = line.Has("--dry-run");
  run.as_json = line.Has("--json");
  run.allow_resize = line.Has("--allow-resize");
  if (run.out.empty() && !run.dry_run) throw UsageError("sheet import needs --out OUT");
  // The data path is checked even when it was derived from the sheet's name, so OUT cannot replace
  // the JSON that is about to be read.
  if (!run.dry_run) CheckOutput(run.out, {run.sheet, run.data});
  return Import(run, line);
}

}  // namespace velmorant::cli
