/*
 * Refuses an output path before a command starts work, first for what the path itself is and then
 * for being one of the inputs.
 */
#include "cli/outputs.h"

#include <optional>
#include <stdexcept>

#include "core/text.h"
#include "ui/file_system.h"

namespace velmorant::cli {
namespace {

// The input that OUT is, if any: a named file, or a file of a named folder.
std::optional<std::string> InputThatIs(const std::string& out, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) {
    // Anything that is not a folder is compared as a file.
    if (!ui::FolderExists(input)) {
      if (ui::SameFile(out, input)) return input;
      continue;
    }
    const std::string folder = input.back() == '/' ? input : input + "/";
    // Only the files directly in the folder are compared; its subfolders are not entered.
    for (const ui::FolderEntry& entry : ui::ListFolder(input))
      if (!entry.is_folder && ui::SameFile(out, folder + entry.name)) return folder + entry.name;
  }
  return std::nullopt;
}

}  // namespace

void CheckOutput(const std::string& out, const std::vector<std::string>& inputs) {
  ui::CheckWritable(out);
  // The message names the matching file, not just the folder it was found in.
  if (const std::optional<std::string> input = InputThatIs(out, inputs)) {
    throw std::runtime_error("cannot write " + EscapedForMessage(out) + ": it is " + EscapedForMessage(*input) +
                             ", which this command reads");
  }
}

}  // namespace velmorant::cli
