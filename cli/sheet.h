#pragma once
// Taking a sheet into the opened file, shared by sheet import and
// rebuild --sheet.
#include <optional>
#include <string>

#include "cli/headless_editor.h"
#include "theme/sheet.h"

namespace velmorant::cli {

struct SheetRun {
  std::string file;
  std::string sheet;  // the PNG
  std::string data;   // its JSON
  std::string out;
  bool dry_run = false;
  bool as_json = false;
  bool allow_resize = false;
};

// Runs the window's sheet import on the opened file. None (the errors on
// stderr, nothing changed) when the sheet or its JSON is bad.
std::optional<SheetReport> TakeSheet(HeadlessEditor& editor, const SheetRun& run);

}  // namespace velmorant::cli
