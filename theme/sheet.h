#pragma once
// Sprite sheets: every graphic of a script placed in one indexed picture, and
// a JSON of their places in the "json-array" form that sprite tools and game
// engines read (frames of {filename, frame{x,y,w,h}, ...} and a meta object).
// Our own values sit in meta.velmorant, which other readers leave alone.
// Nothing here draws or reads a picture: the layout, the names and the JSON.
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmorant {

inline constexpr const char* kSheetApp = "velmorant-editor";
// A sheet's JSON: about 150 bytes a frame, for the most a script may hold.
inline constexpr std::uint64_t kMaxSheetDataSize = std::uint64_t{16} << 20;
inline constexpr std::size_t kMaxSheetFrames = 65535;
// Bounds for the parser, not format rules: a sheet nests four levels deep
// and a frame holds some 22 values (ours and what sprite tools add).
inline constexpr int kMaxSheetDepth = 32;
inline constexpr std::size_t kMaxSheetValues = 32 * kMaxSheetFrames + 4096;
// What one picture may hold (as ui::kMaxPicturePixels).
inline constexpr std::uint64_t kMaxSheetPixels = std::uint64_t{1} << 24;
// The gap between cells that the export leaves when not told otherwise: a
// pixel editor then shows where each graphic ends.
inline constexpr unsigned kDefaultSheetPadding = 1;

// ---- layout ----

struct SheetSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const SheetSize&) const = default;
};

struct SheetRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  bool operator==(const SheetRect&) const = default;
};

struct SheetLayout {
  SheetSize size;
  unsigned columns = 0;
  std::vector<SheetRect> places;  // one per size given, in the same order
};

// Places the pictures row by row in a grid: each column as wide as its
// widest picture, each row as high as its highest, `padding` pixels between
// cells (none around the edge). `columns` 0 chooses the count that makes the
// sheet nearest to a square; more columns than pictures are as many.
SheetLayout LayOutSheet(const std::vector<SheetSize>& sizes, unsigned columns, unsigned padding);

// ---- names ----

// The JSON beside a sheet: "a/b.sheet.png" gives "a/b.sheet.json".
std::string SheetDataPathFor(const std::string& png_path);

// "Im_ID_<id>" for the first graphic of an ID in table order, "Im_ID_<id>_2",
// "_3" ... for the later ones that share it.
std::string SheetFrameName(std::uint32_t id, unsigned occurrence);
struct SheetFrameKey {
  std::uint32_t id = 0;
  unsigned occurrence = 1;
  bool operator==(const SheetFrameKey&) const = default;
  auto operator<=>(const SheetFrameKey&) const = default;
};
// The ID and occurrence of a frame name; none when the name is not one.
std::optional<SheetFrameKey> ParseSheetFrameName(const std::string& name);

// ---- the JSON ----

struct SheetFrame {
  std::string name;
  SheetRect rect;
  // Of meta.velmorant, when the sheet has it: the graphic's number in the
  // table (from 1, as the window lists them) and the SHA-256 of its indices.
  std::optional<std::uint32_t> graphic;
  std::string pixels_sha256;
  bool operator==(const SheetFrame&) const = default;
};

struct SheetVelmorant {
  std::string source_file;  // the file name only, no folder
  std::array<std::uint32_t, 256> palette{};  // stored entries: Y, Cb, Cr, alpha
  bool operator==(const SheetVelmorant&) const = default;
};

struct SheetData {
  std::string image;  // the picture's file name, as meta.image
  SheetSize size;
  std::vector<SheetFrame> frames;
  std::optional<SheetVelmorant> velmorant;
  bool operator==(const SheetData&) const = default;
};

// A sheet that cannot be taken: the message names the file and, where one
// is at fault, the frame.
class SheetError : public std::runtime_error {
 public:
  SheetError(const std::string& file, const std::string& where, const std::string& problem);
};

// The JSON text, indented, ending in a line break.
std::string WriteSheetData(const SheetData& sheet, const std::string& version);
// Reads and checks the JSON whole: frame names and rectangles, the size, and
// meta.velmorant when there. Takes "json-array" frames and also the
// "json-hash" form (frames as an object keyed by name). Throws SheetError.
SheetData ReadSheetData(const std::string& text, const std::string& file);
// Every frame lies inside the sheet, none overlaps another, the size holds no
// more than kMaxSheetPixels. Throws SheetError naming `file`.
void CheckSheetFrames(const SheetData& sheet, const std::string& file);

// ---- the report of an import ----

struct SheetReport {
  std::vector<std::string> changed;    // frames whose graphic took new pixels
  std::vector<std::string> unchanged;  // frames equal to their graphic
  std::vector<std::string> resized;    // frames of another size than their graphic
  bool resized_applied = false;        // those replaced (and listed as changed or unchanged); else skipped
  std::vector<std::string> without_graphic;  // no graphic of that name in the file
  std::size_t not_in_sheet = 0;              // graphics no frame names
  // Every frame found its graphic and was taken.
  bool AllTaken() const { return without_graphic.empty() && (resized.empty() || resized_applied); }
};

// Several lines, for the command line.
std::string SheetReportText(const SheetReport& report);
// "Sheet: 3 graphics changed, 21 unchanged", for the status line.
std::string SheetReportSummary(const SheetReport& report);

}  // namespace velmorant
