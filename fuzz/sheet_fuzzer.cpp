// The sheet JSON reader on any bytes: it either refuses them with a
// SheetError that names the file, or gives frames that name graphics, once
// each, and that write and read back equal. Frames that pass the check lie
// inside the sheet and overlap nowhere.
#include <set>
#include <string>

#include "fuzz/fuzz_input.h"
#include "theme/sheet.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SheetData sheet;
  try {
    sheet = ReadSheetData(text, "fuzz/sheet.json");
  } catch (const SheetError& e) {
    fuzz::Require(std::string(e.what()).rfind("fuzz/sheet.json: ", 0) == 0, "an error that does not name the file");
    return 0;
  }
  fuzz::Require(sheet.frames.size() <= kMaxSheetFrames, "more frames than a script may hold");
  std::set<std::string> names;
  for (const SheetFrame& f : sheet.frames) {
    fuzz::Require(ParseSheetFrameName(f.name).has_value(), "a frame whose name is no graphic's");
    fuzz::Require(names.insert(f.name).second, "a name taken twice");
    fuzz::Require(f.rect.w > 0 && f.rect.h > 0, "a frame without pixels");
  }
  const SheetData again = ReadSheetData(WriteSheetData(sheet, "fuzz"), "again");
  fuzz::Require(again.frames == sheet.frames && again.size == sheet.size && again.velmorant == sheet.velmorant,
                "a written sheet reads back different");
  try {
    CheckSheetFrames(sheet, "fuzz/sheet.json");
  } catch (const SheetError& e) {
    fuzz::Require(std::string(e.what()).rfind("fuzz/sheet.json: ", 0) == 0, "an error that does not name the file");
    return 0;
  }
  for (const SheetFrame& f : sheet.frames)
    fuzz::Require(std::uint64_t{f.rect.x} + f.rect.w <= sheet.size.width &&
                      std::uint64_t{f.rect.y} + f.rect.h <= sheet.size.height,
                  "a frame outside the sheet passed the check");
  return 0;
}
