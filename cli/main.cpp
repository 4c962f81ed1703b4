// velmorant-cli: the editor's open, import, replace, compile, insert and
// export commands for scripts and batch runs, without a window or a display.
#include <malloc.h>

#include <iostream>
#include <map>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "core/text.h"
#include "ui/message_text.h"

namespace {

using namespace velmorant::cli;

constexpr const char* kUsage =
    "Usage: velmorant-cli COMMAND [options] FILE...\n"
    "\n"
    "Commands:\n"
    "  info [--json] FILE...          what the editor finds in each FILE (block header, CRC,\n"
    "                                 palette, graphics, table)\n"
    "  extract FILE [--out DIR] [--format png|bmp] [--force]\n"
    "                                 the palette picture, every graphic's picture and the script\n"
    "  rebuild FILE --out OUT [--from DIR] [--sheet SHEET.png [--data SHEET.json] [--allow-resize]]\n"
    "          [--replace ID=PICTURE]... [--compress | --no-compress]\n"
    "                                 replace graphics, compile, and write the new firmware image,\n"
    "                                 block or script\n"
    "  palette export FILE --out PALETTE\n"
    "  palette import FILE PALETTE --out OUT\n"
    "                                 the palette as a .gpl, .pal or .act file, and back\n"
    "  palette usage FILE [--json]    the pixels and graphics of every palette entry\n"
    "  palette swap|merge FILE A B --out OUT\n"
    "                                 swap two entries (pictures unchanged) or merge A into B\n"
    "  verify FILE...                 check CRC, size, inflate, parse, decode and round trip\n"
    "  theme export FILE --out DIR\n"
    "  theme apply DIR FIRMWARE --out OUT [--dry-run] [--json] [--allow-resize]\n"
    "                                 a theme (every graphic, the exact palette) to a folder, and\n"
    "                                 from there into another firmware image\n"
    "  sheet export FILE --out SHEET.png [--data SHEET.json] [--columns N] [--padding N]\n"
    "  sheet import FILE SHEET.png [--data SHEET.json] --out OUT [--allow-resize] [--dry-run] [--json]\n"
    "                                 every graphic in one indexed PNG with an Aseprite JSON of\n"
    "                                 their places, and the edited sheet back into the file\n"
    "  diff A B [--json]              what differs between two images, blocks or scripts\n"
    "\n"
    "  --help      this text (\"velmorant-cli COMMAND --help\" for one command)\n"
    "  --version   the version\n"
    "\n"
    "Exit codes: 0 success, 1 a file or format error or a failed check, 2 a usage error;\n"
    "theme apply, sheet import: 3 written with graphics skipped; diff: 1 the files differ, 2 trouble.\n";

int Main(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no COMMAND given");
  const std::string& command = args.front();
  if (command == "--help" || command == "-h") {
    std::cout << kUsage;
    return kExitOk;
  }
  if (command == "--version") {
    std::cout << "velmorant-cli " << VELMORANT_VERSION << '\n';
    return kExitOk;
  }
  static const std::map<std::string, int (*)(const Arguments&)> commands = {
      {"info", RunInfo}, {"extract", RunExtract}, {"rebuild", RunRebuild}, {"verify", RunVerify},
      {"palette", RunPalette}, {"theme", RunTheme}, {"sheet", RunSheet}, {"diff", RunDiff}};
  const auto found = commands.find(command);
  if (found == commands.end()) throw UsageError("unknown command \"" + command + "\"");
  return found->second(Arguments(args.begin() + 1, args.end()));
}

// Each file is read whole and each window has its bitmaps: buffers of a
// megabyte or so, made and freed again for every file of a batch. Keeping
// freed memory in the heap lets the next file reuse pages already mapped,
// instead of faulting fresh ones in for each file.
//
// The heap grows by what is asked for and no more: calloc then knows which
// memory is fresh from the system, hence already zero, and leaves it
// untouched (a black canvas costs nothing where nothing is drawn).
void KeepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest that glibc takes
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_TOP_PAD, 0);
}

}  // namespace

int main(int argc, char** argv) {
  KeepFreedMemory();
  std::ios::sync_with_stdio(false);
  try {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "velmorant-cli: " << velmorant::ControlsEscaped(e.what()) << "\nTry 'velmorant-cli --help'.\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    std::cerr << "error: " << velmorant::ControlsEscaped(ui::InEnglish(e.what(), ui::Wording::CommandLine)) << '\n';
    return kExitFailed;
  } catch (...) {
    std::cerr << "error: an unexpected failure\n";
    return kExitFailed;
  }
}
