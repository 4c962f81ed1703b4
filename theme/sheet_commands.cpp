// Sheets: every graphic of the script in one indexed PNG with a JSON of their
// places (theme/sheet.h), for editing them all at once in a pixel editor, and
// the edited sheet taken back, each frame as a loaded picture.
#include <algorithm>
#include <map>
#include <stdexcept>

#include "app/main_window.h"
#include "core/text.h"
#include "theme/pixel_hash.h"
#include "theme/sheet.h"
#include "ui/file_system.h"
#include "ui/picture_decoder.h"

namespace velmorant {
namespace {

// What a sheet's PNG may be as a file: the largest 32-bit picture of
// kMaxSheetPixels with room for its chunks (as the picture loader allows).
constexpr std::uint64_t kMaxSheetFile = kMaxSheetPixels * 4 + (std::uint64_t{1} << 20);

// The name each graphic of the table has in a sheet, in table order.
std::vector<SheetFrameKey> FrameKeysOf(const EditorState& state) {
  // The smaller of the two counts bounds the loop, so a GraphicCount above the table's real length
  // never indexes past its end.
  const std::size_t count = std::min<std::size_t>(state.GraphicCount, state.Graphics.size());
  std::map<std::uint32_t, unsigned> seen;
  std::vector<SheetFrameKey> keys;
  keys.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t id = state.Graphics[i].ID;
    // The map starts an unseen ID at 0 and the increment comes first, so IDs 5, 7, 5 give {5,1},
    // {7,1}, {5,2}. No two keys are equal. Export and import both name graphics through this
    // function; a change here breaks the match with sheets already exported.
    keys.push_back({id, ++seen[id]});
  }
  return keys;
}

// The caller must have checked that four bytes follow `at`. The bytes 00 00 01 2C give 300.
std::uint32_t BigEndian32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The picture's size from its IHDR chunk, before anything is decoded: a
// small file may claim a picture of gigabytes.
SheetSize PngSizeOf(const Bytes& png, const std::string& path) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test comes first, so the reads after it stay in range. 24 bytes cover the signature
  // (8), the chunk's length (4), its type (4), and the width at 16 and height at 20.
  if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
      !std::equal(png.begin() + 12, png.begin() + 16, "IHDR"))
    throw SheetError(path, "", "not a PNG picture");
  const SheetSize size{BigEndian32(png, 16), BigEndian32(png, 20)};
  // The product is taken in 64 bits: in 32 bits, 65536 × 65536 would wrap to 0 and pass. 4096 ×
  // 4096 is exactly the limit and is taken.
  if (std::uint64_t{size.width} * size.height > kMaxSheetPixels)
    throw SheetError(path, "", "the sheet is " + WithThousands(size.width) + " \u00D7 " + WithThousands(size.height) +
                                   " pixels, more than " + WithThousands(kMaxSheetPixels) + " pixels in all");
  return size;
}

// The frame's rectangle of the sheet as a picture of its own, with the
// sheet's colour table, so that its indices can be kept as they are.
ui::Picture CutFrame(const ui::Picture& sheet, const SheetRect& r) {
  // `r` must lie inside the sheet, as nothing is checked here. PlanSheet sees to it with
  // CheckSheetFrames and by comparing the JSON's size with the picture's.
  ui::Picture frame;
  frame.kind = ui::PictureKind::Bitmap;
  frame.bitmap = ui::Bitmap(static_cast<int>(r.w), static_cast<int>(r.h));
  frame.colour_table = sheet.colour_table;
  const std::size_t sheet_width = static_cast<std::size_t>(sheet.bitmap.Width());
  const std::size_t pixels = static_cast<std::size_t>(sheet.bitmap.Data().size());
  // Indices and alpha count as present only with one value for each pixel of the sheet. Otherwise
  // the frame's own vector stays empty, and the offsets below are not used on it.
  const bool indexed = sheet.indices.size() == pixels, with_alpha = sheet.alpha.size() == pixels;
  if (indexed) frame.indices.reserve(std::size_t{r.w} * r.h);
  if (with_alpha) frame.alpha.reserve(std::size_t{r.w} * r.h);
  const std::span<const ui::Colour> colours = sheet.bitmap.Data();
  for (std::uint32_t y = 0; y < r.h; ++y) {
    // Offset of the frame's row y in the sheet: with a sheet 100 wide and a frame at x 10, y 20,
    // row 2 starts at (20 + 2) * 100 + 10 = 2210.
    const std::size_t from = (std::size_t{r.y} + y) * sheet_width + r.x;
    std::copy_n(colours.begin() + static_cast<std::ptrdiff_t>(from), r.w,
                frame.bitmap.Row(static_cast<int>(y)).begin());
    if (indexed)
      frame.indices.insert(frame.indices.end(), sheet.indices.begin() + static_cast<std::ptrdiff_t>(from),
                           sheet.indices.begin() + static_cast<std::ptrdiff_t>(from + r.w));
    if (with_alpha)
      frame.alpha.insert(frame.alpha.end(), sheet.alpha.begin() + static_cast<std::ptrdiff_t>(from),
                         sheet.alpha.begin() + static_cast<std::ptrdiff_t>(from + r.w));
  }
  return frame;
}

std::string SheetResizeQuestion(const std::vector<std::string>& resized) {
  if (resized.size() == 1)
    return "One frame of the sheet has another size than its graphic (" + resized[0] +
           "). Do you want to replace it at the sheet's size?";
  std::string names;
  for (const std::string& n : resized) names += (names.empty() ? "" : ", ") + n;
  return WithThousands(resized.size()) + " frames of the sheet have another size than their graphics (" + names +
         "). Do you want to replace them at the sheet's size?";
}

}  // namespace

// What the sheet brings for one graphic of the loaded script.
struct SheetArrival {
  std::string name;
  // An index into state_.Graphics, valid only for the script that was loaded when the plan was
  // made.
  std::size_t target = 0;
  bool resized = false;
  ui::Picture picture;
};

// The plan is complete before ImportSheet changes a graphic, so a sheet refused while it is read
// leaves the script as it was.
struct TformVelmorantEditor::SheetPlan {
  std::vector<SheetArrival> arrivals;  // in table order
};

// ---- export ----

void TformVelmorantEditor::mnuSheetExportClick() {
  // The parts of the path are joined without adding a slash, so WorkFolder and ScriptFolder must
  // bring their own. With an empty ScriptFolder no folder is made.
  std::string folder = state_.WorkFolder;
  for (const std::string& level : {state_.ScriptFolder}) {
    folder += level;
    if (!level.empty() && !ui::FolderExists(folder)) ui::CreateFolder(folder);
  }
  const std::string png = folder + state_.BaseName + ".sheet.png";
  // Columns 0 leaves the count to LayOutSheet. The status below relies on the order of the result:
  // the PNG first, the JSON last.
  const std::vector<std::string> written = ExportSheet(png, SheetDataPathFor(png), 0, kDefaultSheetPadding);
  ReportStatus("Exported the sheet to " + RelativeToWorkFolder(written.front()) + " and " +
               ui::FileNameOf(written.back()));
}

std::vector<std::string> TformVelmorantEditor::ExportSheet(const std::string& png_path, const std::string& data_path,
                                                           unsigned columns, unsigned padding) {
  const std::vector<SheetFrameKey> keys = FrameKeysOf(state_);
  // `shown`, `sizes` and later `layout.places` run in step: entry n of each is the same graphic,
  // and shown[n] is its index in the table.
  std::vector<std::size_t> shown;  // the graphics with pixels: a frame has at least one
  std::vector<SheetSize> sizes;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const TGFX& g = state_.Graphics[i];
    // The keys were numbered before this skip, so an empty graphic still uses up its occurrence:
    // if the first of two graphics with ID 5 is empty, the other is still Im_ID_5_2, the name the
    // import looks for.
    if (g.Width == 0 || g.Height == 0) continue;
    shown.push_back(i);
    sizes.push_back({g.Width, g.Height});
  }
  if (shown.empty()) throw std::runtime_error("The script has no graphic with pixels: there is no sheet to export.");
  const SheetLayout layout = LayOutSheet(sizes, columns, padding);
  const std::uint64_t pixels = std::uint64_t{layout.size.width} * layout.size.height;
  // Checked before the index buffer of that many bytes is allocated.
  if (pixels > kMaxSheetPixels)
    throw std::runtime_error("The sheet would be " + WithThousands(layout.size.width) + " \u00D7 " +
                             WithThousands(layout.size.height) + " pixels, more than " +
                             WithThousands(kMaxSheetPixels) + " pixels in all: nothing was written.");

  // A graphic's picture serves as the start: its size and indices are replaced by the sheet's, and
  // whatever else IndexedPictureOf fills in is kept.
  ui::IndexedPicture picture = IndexedPictureOf(static_cast<std::uint32_t>(shown.front()));
  picture.width = static_cast<int>(layout.size.width);
  picture.height = static_cast<int>(layout.size.height);
  // The gaps show as nothing: the transparent entry, else entry 0.
  const int transparent = UsedTransparentIndex();
  picture.indices.assign(static_cast<std::size_t>(pixels), static_cast<std::uint8_t>(std::max(transparent, 0)));

  SheetData data;
  data.image = ui::FileNameOf(png_path);
  data.size = layout.size;
  SheetVelmorant& ours = data.velmorant.emplace();
  if (state_.Source) ours.source_file = state_.Source->file_name;
  ours.palette = state_.PaletteEntries;
  for (std::size_t n = 0; n < shown.size(); ++n) {
    const std::size_t i = shown[n];
    const SheetRect& at = layout.places[n];
    // These indices have no row padding, so row y starts at y * at.w. In a sheet 50 wide with the
    // place at x 11, y 5, row 2 goes to (5 + 2) * 50 + 11 = 361.
    const Bytes indices = PixelIndices(state_.Graphics[i]);
    for (std::uint32_t y = 0; y < at.h; ++y)
      std::copy_n(indices.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * at.w), at.w,
                  picture.indices.begin() + static_cast<std::ptrdiff_t>((std::size_t{at.y} + y) * layout.size.width + at.x));
    // The number counts from 1 over the whole table, skipped graphics included: index 2 is written
    // as 3 even when index 1 has no pixels.
    data.frames.push_back({SheetFrameName(keys[i].id, keys[i].occurrence), at, static_cast<std::uint32_t>(i + 1),
                           Sha256Hex(indices)});
  }
  // Both files are complete in memory before the first is written, so a failure in encoding either
  // one touches neither.
  const Bytes png = ui::EncodeIndexedPng(picture);
  const std::string text = WriteSheetData(data, VELMORANT_VERSION);
  ui::WriteWholeFile(png_path, png);
  ui::WriteWholeFile(data_path, Bytes(text.begin(), text.end()));
  return {png_path, data_path};
}

// ---- import ----

void TformVelmorantEditor::mnuSheetImportClick() {
  // The dialog starts where the export writes the sheet, when that folder is there.
  ui::FileDialogOptions& dialog = ForPurpose(dlgSheet, kImportSheetTitle, true);
  if (!state_.WorkFolder.empty() && ui::FolderExists(state_.WorkFolder + state_.ScriptFolder))
    dialog.initial_folder = state_.WorkFolder + state_.ScriptFolder;
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(dialog);
  if (!path) return;
  std::optional<SheetReport> report;
  try {
    // No answer about resizing is passed, so ImportSheet asks the user when it needs one. The JSON
    // must lie beside the PNG under the name the export gives it.
    report = ImportSheet(*path, SheetDataPathFor(*path), std::nullopt);
  } catch (const std::exception&) {
    // The status line gets the short notice; the exception goes on to the caller with the details.
    ReportStatus("Sheet not imported: " + RelativeToWorkFolder(*path));
    throw;
  }
  // There is no report when another file was loaded during a question; the status line is then
  // left alone.
  if (report) ReportStatus(SheetReportSummary(*report));
}

// Reads and checks without changing the script. It fills the report's `resized`, `without_graphic`
// and `not_in_sheet`; ImportSheet adds the rest.
TformVelmorantEditor::SheetPlan TformVelmorantEditor::PlanSheet(const std::string& png_path,
                                                               const std::string& data_path,
                                                               SheetReport& report) const {
  const Bytes text = ui::ReadWholeFile(data_path, kMaxSheetDataSize);
  const SheetData data = ReadSheetData(std::string(text.begin(), text.end()), data_path);
  CheckSheetFrames(data, data_path);
  const std::vector<SheetFrameKey> keys = FrameKeysOf(state_);
  std::map<SheetFrameKey, std::size_t> graphic_of;
  for (std::size_t i = 0; i < keys.size(); ++i) graphic_of[keys[i]] = i;

  Bytes png = ui::ReadWholeFile(png_path, kMaxSheetFile);
  // The size is read from the header before PictureFromPng decodes the whole picture and takes
  // over the bytes.
  const SheetSize size = PngSizeOf(png, png_path);
  // The rectangles were checked against the JSON's size, so they hold for the picture only if the
  // two sizes are equal.
  if (size != data.size)
    throw SheetError(data_path, "meta.size",
                     std::to_string(data.size.width) + " \u00D7 " + std::to_string(data.size.height) + " is not the size of " +
                         ui::FileNameOf(png_path) + " (" + std::to_string(size.width) + " \u00D7 " +
                         std::to_string(size.height) + ")");
  const ui::Picture sheet = ui::PictureFromPng(std::move(png));
  // CutFrame computes its offsets from the decoded bitmap's width, so that has to agree as well.
  if (sheet.bitmap.Width() != static_cast<int>(size.width) || sheet.bitmap.Height() != static_cast<int>(size.height))
    throw SheetError(png_path, "", "the picture could not be read at its size");

  SheetPlan plan;
  std::vector<bool> named(keys.size(), false);
  for (const SheetFrame& frame : data.frames) {
    // The dereference relies on ReadSheetData having refused names that do not parse.
    const auto found = graphic_of.find(*ParseSheetFrameName(frame.name));
    if (found == graphic_of.end()) {
      report.without_graphic.push_back(frame.name);
      continue;
    }
    named[found->second] = true;
    const TGFX& target = state_.Graphics[found->second];
    // Compared with the graphic as it is now in the loaded script, not with what the sheet was
    // exported from.
    const bool resized = target.Width != frame.rect.w || target.Height != frame.rect.h;
    if (resized) report.resized.push_back(frame.name);
    plan.arrivals.push_back({frame.name, found->second, resized, CutFrame(sheet, frame.rect)});
  }
  // Graphics without pixels count here too, since the export gives them no frame.
  report.not_in_sheet = static_cast<std::size_t>(std::count(named.begin(), named.end(), false));
  // The JSON may list its frames in any order; sorting makes the replacements run in table order.
  std::sort(plan.arrivals.begin(), plan.arrivals.end(),
            [](const SheetArrival& a, const SheetArrival& b) { return a.target < b.target; });
  return plan;
}

std::optional<SheetReport> TformVelmorantEditor::ImportSheet(const std::string& png_path,
                                                             const std::string& data_path,
                                                             std::optional<bool> allow_resize) {
  SheetReport report;
  const SheetPlan plan = PlanSheet(png_path, data_path, report);
  // Targets are indices into the table as loaded now. If this number changes during a question,
  // they belong to another script and the import stops.
  const std::uint64_t loaded = state_.LoadRevision;
  if (!report.resized.empty() && !allow_resize) {
    allow_resize = Ask(ui::MsgKind::Confirmation, SheetResizeQuestion(report.resized), ui::MsgButtons::YesNo) ==
                   ui::MsgAnswer::Yes;
    if (state_.LoadRevision != loaded) return std::nullopt;
  }
  // The dereference needs a value: when there are resized frames, either the caller gave one or
  // the question above set it.
  report.resized_applied = !report.resized.empty() && *allow_resize;
  bool changed = false;
  for (const SheetArrival& a : plan.arrivals) {
    // A skipped frame stays in `resized` alone, in neither `changed` nor `unchanged`.
    if (a.resized && !report.resized_applied) continue;
    const TGFX arrived = ImportEditedPicture(a.picture);
    // The import's question about a full palette may have let a file open.
    if (state_.LoadRevision != loaded) return std::nullopt;
    const TGFX& now = state_.Graphics[a.target];
    // Compares size and indices, not the encoded bytes, so the same pixels encoded differently
    // count as unchanged.
    if (now.Width == arrived.Width && now.Height == arrived.Height && PixelIndices(now) == PixelIndices(arrived)) {
      report.unchanged.push_back(a.name);  // its code stays as read
      continue;
    }
    // The old graphic is kept first, because `now` refers to the entry that ReplaceGraphic is
    // about to change.
    KeepGraphicBefore(GraphicEdit{a.target, now});
    ReplaceGraphic(a.target, arrived);
    report.changed.push_back(a.name);
    changed = true;
  }
  // Done once after the loop, and not at all when every frame equalled its graphic or was skipped.
  if (changed) {
    ScriptEdited();
    ListGraphicsClick();
  }
  return report;
}

}  // namespace velmorant
