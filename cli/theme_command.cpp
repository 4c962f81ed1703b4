// velmorant-cli theme export FILE --out DIR
// velmorant-cli theme apply DIR FIRMWARE --out OUT [--dry-run] [--json] [--allow-resize]
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "block/gui_block.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/describe.h"
#include "cli/headless_editor.h"
#include "cli/outputs.h"
#include "cli/rebuild.h"
#include "core/text.h"
#include "theme/staged_folder.h"
#include "ui/file_system.h"

namespace velmorant::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Written, but a graphic of one side or the other found no match.
constexpr int kExitSkipped = 3;

// Carries the look of one file, its graphics and palette, to another by way of a folder. Export
// has the window write the theme into a staging folder and moves it to DIR once it is complete.
// Apply opens the firmware, lets the window take the theme into the editor's state, checks the
// resulting block against its slot, and then compiles and writes through the helper shared with
// rebuild. The window's ThemeReport supplies both the printed report and the exit code.
constexpr const char* kThemeUsage =
    "Usage: velmorant-cli theme export FILE --out DIR\n"
    "       velmorant-cli theme apply DIR FIRMWARE --out OUT [--dry-run] [--json] [--allow-resize]\n"
    "                                [--dither none|floyd-steinberg|bayer4] [--existing-colours]\n"
    "export writes FILE's theme into DIR (made when missing): every graphic as Im_ID_<ID>.png,\n"
    "palette.gpl, and theme.json with the exact palette entries and each graphic's size and pixel hash.\n"
    "apply opens FIRMWARE (an image, a block or a script), sets its palette to the theme's entries,\n"
    "replaces each graphic whose ID the theme holds and whose size agrees (--allow-resize: also the\n"
    "others), compiles with FIRMWARE's compression and writes OUT. A picture edited since the export\n"
    "is imported as the load-picture command imports a picture. The report goes to stdout (--json:\n"
    "one JSON object); --dry-run writes nothing. Nothing is written when the block would not fit.\n"
    "Exit codes: 0 everything matched, 3 written with graphics skipped, 1 an error.\n"
    "An edited picture's colours follow --dither and --existing-colours:\n";

int Export(const CommandLine& line) {
  if (line.files.size() != 2) throw UsageError("theme export needs exactly one FILE");
  const std::optional<std::string> out = line.Value("--out");
  if (!out || out->empty()) throw UsageError("theme export needs --out DIR");
  // symlink_status looks at the link and status at its target. A link to a folder is accepted, a
  // link whose target is gone is refused, and a path that does not exist at all passes, as it will
  // be made.
  const fs::file_status status = fs::symlink_status(*out);
  if (fs::exists(status) && !fs::is_directory(fs::status(*out)))
    throw std::runtime_error("cannot write " + EscapedForMessage(*out) + ": not a folder");
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  if (!editor.Window().mnuScript->Reachable()) {
    editor.Say("error", "the script has no graphics: there is no theme to export");
    return kExitFailed;
  }
  std::error_code error;
  // The path is normalised first, so "themes/./blue" gives the parent "themes". A plain "blue" has
  // an empty parent, and there is nothing to create.
  const std::string parent = fs::path(*out).lexically_normal().parent_path().string();
  if (!parent.empty()) fs::create_directories(parent, error);
  // The theme is written here first, so an export that fails halfway does not leave a mix of old
  // and new pictures in DIR.
  const std::string staging = MakeStagingFolder(*out);
  std::vector<std::string> written;
  editor.Run([&] { written = editor.Window().ExportTheme(staging); });
  // The staging folder has to be removed on each way out that does not move it, or it would stay
  // behind on the disk.
  if (editor.ReportMessages() > 0) {
    RemoveStaging(staging);
    return kExitFailed;
  }
  try {
    // The names from ExportTheme lie in the staging folder; the list returned here takes their
    // place and is what gets printed.
    written = MoveIntoPlace(staging, *out, written);
  } catch (...) {
    // Cleans up and passes the same exception on, so the caller still learns why the move failed.
    RemoveStaging(staging);
    throw;
  }
  for (const std::string& path : written) std::cout << path << '\n';
  return kExitOk;
}

// An explicit array makes an empty list print as [] and not as null. The IDs go out as plain
// numbers, not in the hex form of the messages.
json IdsJson(const std::vector<std::uint32_t>& ids) {
  json list = json::array();
  for (const std::uint32_t id : ids) list.push_back(id);
  return list;
}

// Each resized graphic is listed with both sizes, the theme's and the firmware's, whether or not
// the new size was applied; resized_applied tells which.
json ReportJson(const ThemeReport& r) {
  json resized = json::array();
  for (const ResizedGraphic& g : r.resized) {
    resized.push_back({{"id", g.id},
                       {"theme", {{"width", g.theme_width}, {"height", g.theme_height}}},
                       {"firmware", {{"width", g.firmware_width}, {"height", g.firmware_height}}}});
  }
  json out = {{"palette_changed", r.palette_changed},
              {"replaced", IdsJson(r.replaced)},
              {"unchanged", IdsJson(r.unchanged)},
              {"edited", IdsJson(r.edited)},
              {"resized", resized},
              {"resized_applied", r.resized_applied},
              {"kept", IdsJson(r.kept)},
              {"ignored", IdsJson(r.ignored)},
              {"without_picture", IdsJson(r.without_picture)},
              {"outside_folder", IdsJson(r.outside_folder)},
              {"all_matched", r.AllMatched()},
              {"budget", nullptr}};
  // The budget key is always there: null when the report has no budget, an object otherwise. A
  // reader can test the value without first looking for the key.
  if (const auto& b = r.budget) out["budget"] = {{"block_bytes", b->block_bytes}, {"slot", b->slot}, {"fits", b->Fits()}};
  return out;
}

// A block or an image must take the block in its slot; a bare script has none.
bool FitsItsSlot(HeadlessEditor& editor, const OpenedFile& file, const ThemeReport& report) {
  // Without a budget there is nothing to measure, so the file passes. The subtraction below is
  // reached only for a block that does not fit: 66,000 bytes for a 65,536-byte slot would be
  // reported as 464 bytes too many.
  if (file.kind == FileKind::Script || !report.budget || report.budget->Fits()) return true;
  const BlockBudget& b = *report.budget;
  editor.Say("error", "the themed GUI block would be " + WithThousands(b.block_bytes) + " bytes, " +
                          WithThousands(b.block_bytes - b.slot) + " bytes more than its " +
                          WithThousands(b.slot) + "-byte slot. Nothing was written.");
  return false;
}

// RunTheme fills this by position, so the order of the members is part of its use. Swapping two of
// the flags, or two of the paths, would still compile and silently exchange their meaning.
struct ApplyRun {
  std::string theme;
  std::string firmware;
  std::string out;
  bool dry_run = false;
  bool as_json = false;
  bool allow_resize = false;
  ImportOptions import;
};

// Called for a finished write, for a dry run and for a block that does not fit; in the last two
// cases written is false.
void PrintReport(const ApplyRun& run, const ThemeReport& report, bool written) {
  if (run.as_json) {
    json out = ReportJson(report);
    out["theme"] = run.theme;
    out["firmware"] = run.firmware;
    out["out"] = run.out;
    out["written"] = written;
    std::cout << JsonLine(out) << '\n';
    return;
  }
  std::cout << ThemeReportText(report);
  if (written) std::cout << "Wrote " << run.out << '\n';
  if (run.dry_run) std::cout << "Nothing written (--dry-run)\n";
}

int Apply(const ApplyRun& run) {
  HeadlessEditor editor;
  UseImportOptions(editor, run.import);
  const std::optional<OpenedFile> file = OpenInWindow(editor, run.firmware);
  if (!file || !file->script_found) return kExitFailed;
  if (!editor.Window().mnuScript->Reachable()) {
    editor.Say("error", "the script has no graphics to theme");
    return kExitFailed;
  }
  std::optional<ThemeReport> report;
  // Changes just the editor's state. The firmware file is not written here, so a dry run can go
  // this far and give a full report.
  editor.Run([&] { report = editor.Window().ApplyTheme(run.theme, run.allow_resize); });
  if (editor.ReportMessages() > 0 || !report) return kExitFailed;
  // Asked before compiling and in a dry run too, so --dry-run also answers whether the theme would
  // fit.
  const bool fits = FitsItsSlot(editor, *file, *report);
  // The operands stand in this order so that neither a block too large nor a dry run reaches the
  // write. Compression follows the firmware file directly, as apply has no option for it.
  const bool written = fits && !run.dry_run && CompileAndWrite(editor, *file, file->compressed, run.out);
  // A write that failed said why on stderr; no report claims the theme went in.
  if (fits && !run.dry_run && !written) return kExitFailed;
  // A block that does not fit still gets its report, since the list of replaced and resized
  // graphics helps to find what to cut.
  PrintReport(run, *report, written);
  if (!fits) return kExitFailed;
  return report->AllMatched() ? kExitOk : kExitSkipped;
}

}  // namespace

int RunTheme(const Arguments& args) {
  const CommandLine line =
      ParseCommandLine(args, {"--help", "--dry-run", "--json", "--allow-resize", "--existing-colours"},
                       {"--out", "--dither"});
  if (line.Has("--help")) {
    std::cout << kThemeUsage << kImportOptionsUsage;
    return kExitOk;
  }
  if (line.files.empty()) throw UsageError("theme needs export or apply");
  if (line.files.front() == "export") {
    // Asked with Value because --dither takes an argument; the flags in the loop below have none
    // and are asked with Has.
    if (line.Value("--dither")) throw UsageError("theme export takes no --dither");
    for (const char* flag : {"--dry-run", "--json", "--allow-resize", "--existing-colours"})
      if (line.Has(flag)) throw UsageError(std::string("theme export takes no ") + flag);
    return Export(line);
  }
  if (line.files.front() != "apply")
    throw UsageError("theme needs export or apply, not \"" + line.files.front() + "\"");
  if (line.files.size() != 3) throw UsageError("theme apply needs DIR and FIRMWARE");
  // Positional, in the order of ApplyRun's members. A missing --out becomes an empty string, and a
  // bad --dither name throws here, before the firmware is opened.
  ApplyRun run{line.files[1], line.files[2], line.Value("--out").value_or(""), line.Has("--dry-run"),
               line.Has("--json"), line.Has("--allow-resize"), ImportOptionsOf(line)};
  if (run.out.empty() && !run.dry_run) throw UsageError("theme apply needs --out OUT");
  if (!fs::is_directory(run.theme)) throw UsageError("theme apply needs a theme folder, not \"" + run.theme + "\"");
  // The theme folder is the input to protect: OUT must not land on what Apply is about to read. A
  // dry run writes nothing and may have no OUT, so it skips the check.
  if (!run.dry_run) CheckOutput(run.out, {run.theme});
  return Apply(run);
}

}  // namespace velmorant::cli
