#pragma once
// The last steps of rebuild, shared with the commands that edit and write
// the file as rebuild does.
#include <string>

#include "cli/arguments.h"
#include "cli/headless_editor.h"

namespace velmorant::cli {

// --compress / --no-compress, else compressed when FILE's block was.
bool CompressChoice(const CommandLine& line, const OpenedFile& file, HeadlessEditor& editor);
// Compiles and writes OUT: the firmware image with the new GUI block, the
// new block, or the new script, as FILE was. False (after saying why on
// stderr) when nothing was written.
bool CompileAndWrite(HeadlessEditor& editor, const OpenedFile& file, bool compress, const std::string& out);

}  // namespace velmorant::cli
