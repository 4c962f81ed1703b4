// velmorant-cli info FILE... [--json]
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/describe.h"

namespace velmorant::cli {
namespace {

constexpr const char* kInfoUsage =
    "Usage: velmorant-cli info [--json] FILE...\n"
    "Shows what the editor's open command finds in each FILE: the kind of file, the GUI block\n"
    "header and its CRC, the palette, every graphic and the table.\n"
    "  --json   one JSON object per FILE, one per line\n"
    "Exit code 0 when a script was found in every FILE, 1 otherwise.\n";

// Prints the facts of one file; true when a script was found in it.
bool InfoOf(const std::string& path, bool as_json, bool labelled) {
  // A fresh editor for each file, so no state or message of one file carries over into the report
  // on the next.
  HeadlessEditor editor(labelled ? path + ": " : "");
  const std::optional<OpenedFile> file = OpenInWindow(editor, path);
  // An unreadable file gets no report on stdout; its error line is already on stderr.
  if (!file) return false;
  const FileFacts facts = Describe(*file, editor);
  if (as_json) {
    std::cout << JsonLine(DescribeAsJson(facts)) << '\n';
  } else {
    std::cout << DescribeAsText(facts);
  }
  return file->script_found;
}

}  // namespace

int RunInfo(const Arguments& args) {
  const CommandLine line = ParseCommandLine(args, {"--json", "--help"}, {});
  if (line.Has("--help")) {
    std::cout << kInfoUsage;
    return kExitOk;
  }
  if (line.files.empty()) throw UsageError("info needs at least one FILE");
  const bool as_json = line.Has("--json");
  bool all_found = true;
  for (std::size_t i = 0; i < line.files.size(); ++i) {
    // The blank line separates text reports only, as JSON output has to stay one object per line.
    if (i > 0 && !as_json) std::cout << '\n';
    // InfoOf stands left of && so that it runs for every file; the other way round, the first
    // failure would skip the rest. Results of true, false, true still print three reports and end
    // in kExitFailed.
    all_found = InfoOf(line.files[i], as_json, line.files.size() > 1) && all_found;
  }
  std::cout.flush();
  return all_found ? kExitOk : kExitFailed;
}

}  // namespace velmorant::cli
