#pragma once
// The last steps of rebuild, shared with the commands that edit and write
// the file as rebuild does.
#include <string>

#include "cli/arguments.h"
#include "cli/headless_editor.h"
#include "workbench/colour_match.h"

namespace velmorant::cli {

// --compress / --no-compress, else compressed when FILE's block was.
bool CompressChoice(const CommandLine& line, const OpenedFile& file, HeadlessEditor& editor);
// Compiles and writes OUT: the firmware image with the new GUI block, the
// new block, or the new script, as FILE was. False (after saying why on
// stderr) when nothing was written.
bool CompileAndWrite(HeadlessEditor& editor, const OpenedFile& file, bool compress, const std::string& out);

// --dither none|floyd-steinberg|bayer4 and --existing-colours: how the
// pictures a command imports take the palette's colours, as the graphics
// menu's items set it. A bad --dither is a UsageError.
struct ImportOptions {
  Dither dither = Dither::None;
  bool existing_colours = false;
};
ImportOptions ImportOptionsOf(const CommandLine& line);
void UseImportOptions(HeadlessEditor& editor, const ImportOptions& options);
// The lines of the usage texts that tell them.
inline constexpr const char* kImportOptionsUsage =
    "--dither none|floyd-steinberg|bayer4: how a picture's colours become palette entries: the\n"
    "nearest colour (the default), Floyd-Steinberg error diffusion, or an ordered 4x4 pattern.\n"
    "--existing-colours: a picture adds no colour to the palette; its colours take the nearest\n"
    "entries.\n";

}  // namespace velmorant::cli
