/*
 * Arranges graphics in a grid for a sprite sheet, writes and reads the JSON that describes it, and
 * words the report on a sheet taken back. ReadSheetData checks the form of the JSON and the range
 * of its values, but not where the frames lie; CheckSheetFrames does that in a separate call,
 * which has to come before pixels are taken by these rectangles. Frame names link the two
 * directions: SheetFrameName makes them and ParseSheetFrameName accepts just the forms it makes.
 * Problems in the JSON or the frames are thrown as SheetError with the place.
 */
#include "theme/sheet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "core/text.h"
#include "theme/json_reading.h"

namespace velmorant {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

// ParseSheetFrameName skips this prefix by its length, 6, so a change here needs one there.
constexpr const char* kNamePrefix = "Im_ID_";
// How long a frame shows, for the readers that animate; ours ignore it.
constexpr int kFrameDuration = 100;

// ---- layout ----

std::uint64_t GridSize(const std::vector<std::uint64_t>& cells, unsigned padding) {
  // Padding goes between cells and not around them: cells of 10, 20 and 5 with padding 2 take 35 +
  // 4 = 39. No cells take 0, which also keeps size() - 1 from wrapping around.
  std::uint64_t total = 0;
  for (const std::uint64_t c : cells) total += c;
  return cells.empty() ? 0 : total + std::uint64_t{padding} * (cells.size() - 1);
}

struct Grid {
  std::vector<std::uint64_t> widths;   // of each column
  std::vector<std::uint64_t> heights;  // of each row
};

Grid GridOf(const std::vector<SheetSize>& sizes, unsigned columns) {
  Grid grid;
  // Sizes fill the grid row by row, and each column is as wide as its widest graphic, each row as
  // high as its highest. The row count is rounded up: 5 sizes in 3 columns give (5 + 2) / 3 = 2
  // rows. `columns` must not be 0, as it divides here and in the loop.
  grid.widths.assign(std::min<std::size_t>(columns, sizes.size()), 0);
  grid.heights.assign((sizes.size() + columns - 1) / columns, 0);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    std::uint64_t& w = grid.widths[i % columns];
    std::uint64_t& h = grid.heights[i / columns];
    w = std::max<std::uint64_t>(w, sizes[i].width);
    h = std::max<std::uint64_t>(h, sizes[i].height);
  }
  return grid;
}

// Near a square: the longer side as short as it can be, then the smaller
// area, then fewer columns. Only counts near the square root are tried, so
// that many graphics cost no more than a few passes each.
unsigned SquarestColumns(const std::vector<SheetSize>& sizes, unsigned padding) {
  const std::size_t n = sizes.size();
  // Ends as the square root of n rounded up. For 100 graphics it is 10, so 2 to 40 columns are
  // tried; for 10 it is 4, so 1 to 10 are.
  std::size_t root = 1;
  while (root * root < n) ++root;
  const std::size_t first = std::max<std::size_t>(1, root / 4);
  const std::size_t last = std::min<std::size_t>(n, root * 4);
  unsigned best = 1;
  std::uint64_t best_side = UINT64_MAX, best_area = UINT64_MAX;
  for (std::size_t c = first; c <= last; ++c) {
    const Grid grid = GridOf(sizes, static_cast<unsigned>(c));
    const std::uint64_t w = GridSize(grid.widths, padding), h = GridSize(grid.heights, padding);
    const std::uint64_t side = std::max(w, h), area = w * h;
    // Counts are tried in rising order and an equal result does not replace the best one, which is
    // how a tie goes to fewer columns.
    if (side < best_side || (side == best_side && area < best_area)) {
      best = static_cast<unsigned>(c);
      best_side = side;
      best_area = area;
    }
  }
  return best;
}

// ---- JSON reading ----

using Field = JsonField<SheetError>;

// The maximum is itself a 32-bit number, so the cast cannot cut a value that passed.
std::uint32_t Uint32Of(const json& value, const Field& field, std::uint32_t max) {
  return static_cast<std::uint32_t>(WholeNumberOf(value, field, max));
}

// A flag that other tools may set; only false is something we can take.
void RequireFalse(const json& frame, const Field& field, const char* key, const char* problem) {
  // A sheet without the flag is accepted as if it were false. A value such as 0 is refused,
  // because get<bool> would throw the library's own exception for it instead of a SheetError.
  const auto found = frame.find(key);
  if (found == frame.end()) return;
  if (!found->is_boolean()) field.Member(key).Fail("must be true or false");
  if (found->get<bool>()) field.Member(key).Fail(problem);
}

SheetRect RectOf(const json& value, const Field& field) {
  RequireObject(value, field);
  SheetRect r;
  // Each value may use the full 32 bits here, so x + w can exceed them. Code that adds the two has
  // to widen first, as Holds and CheckSheetFrames do.
  r.x = Uint32Of(MemberOf(value, field, "x"), field.Member("x"), UINT32_MAX);
  r.y = Uint32Of(MemberOf(value, field, "y"), field.Member("y"), UINT32_MAX);
  r.w = Uint32Of(MemberOf(value, field, "w"), field.Member("w"), UINT32_MAX);
  r.h = Uint32Of(MemberOf(value, field, "h"), field.Member("h"), UINT32_MAX);
  if (r.w == 0 || r.h == 0) field.Fail("has no pixels (w or h is 0)");
  return r;
}

SheetFrame FrameOf(const json& value, const Field& at, const std::string& name) {
  const Field field = at.Named(name);
  RequireObject(value, field);
  if (!ParseSheetFrameName(name))
    field.Fail("\"" + name + "\" is not a graphic's name (Im_ID_<ID>, or Im_ID_<ID>_<n> for a shared ID)");
  RequireFalse(value, field, "rotated", "rotated frames cannot be taken back: export the sheet without rotation");
  RequireFalse(value, field, "trimmed", "trimmed frames cannot be taken back: export the sheet without trimming");
  // The graphic and its hash start out empty. ReadVelmorant fills them in for the frames that the
  // sheet's own section lists.
  return {name, RectOf(MemberOf(value, field, "frame"), field.Member("frame")), std::nullopt, ""};
}

std::vector<SheetFrame> ReadFrames(const json& root, const Field& top) {
  const Field frames = top.Member("frames");
  const json& value = MemberOf(root, top, "frames");
  // Both common forms are taken: a list whose items carry a "filename", and an object whose keys
  // are the names. The list keeps its order, while this json type sorts object keys as text, so
  // there Im_ID_10 comes before Im_ID_2.
  if (!value.is_array() && !value.is_object()) frames.Fail("must be a list or an object");
  if (value.size() > kMaxSheetFrames)
    frames.Fail("has " + std::to_string(value.size()) + " frames, more than a script may hold (" +
                std::to_string(kMaxSheetFrames) + ")");
  std::vector<SheetFrame> list;
  std::set<std::string> names;
  std::size_t i = 0;
  for (auto item = value.begin(); item != value.end(); ++item, ++i) {
    // An object has no item numbers, so a place in it reads "frames (Im_ID_7)", where one in a
    // list reads "frames[3] (Im_ID_7)".
    const Field at = value.is_array() ? frames.Item(i) : frames;
    std::string name;
    if (value.is_array()) {
      RequireObject(*item, at);
      name = TextOf(MemberOf(*item, at, "filename"), at.Member("filename"));
    } else {
      name = item.key();
    }
    list.push_back(FrameOf(*item, at, name));
    // Only the list form can get here with a repeated name, as the keys of a parsed object are
    // unique. ReadVelmorant relies on this when it looks frames up by name.
    if (!names.insert(name).second) at.Named(name).Fail("the name is given to two frames");
  }
  return list;
}

SheetSize SizeOf(const json& meta, const Field& field) {
  const Field size = field.Member("size");
  const json& value = MemberOf(meta, field, "size");
  RequireObject(value, size);
  return {Uint32Of(MemberOf(value, size, "w"), size.Member("w"), UINT32_MAX),
          Uint32Of(MemberOf(value, size, "h"), size.Member("h"), UINT32_MAX)};
}

// Our own values: the palette, and each frame's graphic and pixel hash.
void ReadVelmorant(const json& meta, const Field& parent, SheetData& sheet) {
  // The section is optional, and without it sheet.velmorant stays empty and no frame gets a
  // graphic. Once present, it must be complete.
  const auto found = meta.find("velmorant");
  if (found == meta.end()) return;
  const Field field = parent.Member("velmorant");
  RequireObject(*found, field);
  SheetVelmorant v;
  v.source_file = TextOf(MemberOf(*found, field, "source_file"), field.Member("source_file"));
  const Field palette = field.Member("palette");
  const json& entries = MemberOf(*found, field, "palette");
  if (!entries.is_array() || entries.size() != v.palette.size()) palette.Fail("must be a list of 256 entries");
  for (std::size_t i = 0; i < v.palette.size(); ++i) v.palette[i] = EntryOf(entries[i], palette.Item(i));

  // These pointers go into sheet.frames, so ReadFrames must have run already, and nothing may be
  // added to or removed from the vector while the map is in use.
  std::map<std::string, SheetFrame*> by_name;
  for (SheetFrame& f : sheet.frames) by_name[f.name] = &f;
  const Field frames = field.Member("frames");
  const json& list = MemberOf(*found, field, "frames");
  if (!list.is_array()) frames.Fail("must be a list");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Field at = frames.Item(i);
    RequireObject(list[i], at);
    const std::string name = TextOf(MemberOf(list[i], at, "filename"), at.Member("filename"));
    const auto frame = by_name.find(name);
    if (frame == by_name.end()) at.Named(name).Fail("names no frame of the sheet");
    // A frame's graphic is set only in this loop, so a value already there means that an earlier
    // item named the same frame. Frames that no item names are allowed and keep an empty graphic.
    if (frame->second->graphic) at.Named(name).Fail("the frame is listed twice");
    const std::uint32_t graphic = Uint32Of(MemberOf(list[i], at, "graphic"), at.Member("graphic"), 65535);
    // Zero passes the range check above and is refused here, with a message that gives the true
    // lower limit.
    if (graphic == 0) at.Member("graphic").Fail("must be a number from 1 to 65535");
    frame->second->graphic = graphic;
    frame->second->pixels_sha256 = Sha256Of(MemberOf(list[i], at, "pixels_sha256"), at.Member("pixels_sha256"));
  }
  sheet.velmorant = std::move(v);
}

std::string FrameWhere(std::size_t i, const SheetFrame& f) {
  return "frames[" + std::to_string(i) + "] (" + f.name + ")";
}

std::string RectText(const SheetRect& r) {
  return "x " + std::to_string(r.x) + ", y " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " +
         std::to_string(r.h);
}

// The right and bottom edges are outside: with x 10 and w 5, the columns held are 10 to 14. The
// sums are made in 64 bits, so a frame at the end of the 32-bit range does not wrap around.
bool Holds(const SheetRect& r, std::uint64_t x, std::uint64_t y) {
  return x >= r.x && x < std::uint64_t{r.x} + r.w && y >= r.y && y < std::uint64_t{r.y} + r.h;
}

// Frame i covers (x, y), which a frame before it holds.
[[noreturn]] void FailOverlap(const SheetData& sheet, std::size_t i, std::uint64_t x, std::uint64_t y,
                              const std::string& file) {
  // Names the first earlier frame that holds the pixel. The caller must be sure there is one, or
  // the search ends at i and the message names the frame itself.
  std::size_t other = 0;
  while (other < i && !Holds(sheet.frames[other].rect, x, y)) ++other;
  throw SheetError(file, FrameWhere(i, sheet.frames[i]),
                   "the frame (" + RectText(sheet.frames[i].rect) + ") overlaps frame " + sheet.frames[other].name +
                       " (" + RectText(sheet.frames[other].rect) + ")");
}

// ---- report ----

std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined with "and", the others with commas: "A and B", "A, B and C".
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}


}  // namespace

SheetLayout LayOutSheet(const std::vector<SheetSize>& sizes, unsigned columns, unsigned padding) {
  SheetLayout layout;
  // Without this, a given column count would be cut to 0 on the next line and GridOf would divide
  // by it.
  if (sizes.empty()) return layout;
  layout.columns = columns == 0 ? SquarestColumns(sizes, padding)
                                : static_cast<unsigned>(std::min<std::size_t>(columns, sizes.size()));
  const Grid grid = GridOf(sizes, layout.columns);
  std::vector<std::uint64_t> xs(grid.widths.size()), ys(grid.heights.size());
  // Each column starts after the one before and its padding: widths 10, 20 and 5 with padding 2
  // start at 0, 12 and 34.
  for (std::size_t c = 1; c < xs.size(); ++c) xs[c] = xs[c - 1] + grid.widths[c - 1] + padding;
  for (std::size_t r = 1; r < ys.size(); ++r) ys[r] = ys[r - 1] + grid.heights[r - 1] + padding;
  const std::uint64_t width = GridSize(grid.widths, padding), height = GridSize(grid.heights, padding);
  // Must come before the casts below. The starts in xs and ys are no larger than the total width
  // and height, so once those fit in 32 bits the places do too.
  if (width > UINT32_MAX || height > UINT32_MAX)
    throw std::runtime_error("The sheet would be " + WithThousands(width) + " x " + WithThousands(height) +
                             " pixels, too large for a picture.");
  layout.size = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  for (std::size_t i = 0; i < sizes.size(); ++i)
    layout.places.push_back({static_cast<std::uint32_t>(xs[i % layout.columns]),
                             static_cast<std::uint32_t>(ys[i / layout.columns]), sizes[i].width, sizes[i].height});
  return layout;
}

std::string SheetDataPathFor(const std::string& png_path) {
  const std::size_t slash = png_path.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = png_path.rfind('.');
  // A dot counts as the start of an extension only after the first character of the file name.
  // "a/b.png" gives "a/b.json", but "out.d/sheet" gives "out.d/sheet.json" and "a/.png" gives
  // "a/.png.json".
  if (dot == std::string::npos || dot <= name) return png_path + ".json";
  return png_path.substr(0, dot) + ".json";
}

std::string SheetFrameName(std::uint32_t id, unsigned occurrence) {
  std::string name = kNamePrefix + std::to_string(id);
  // The first graphic with an ID gets the bare name and the second ends in _2, so ID 7 gives
  // Im_ID_7, then Im_ID_7_2.
  if (occurrence > 1) name += "_" + std::to_string(occurrence);
  return name;
}

std::optional<SheetFrameKey> ParseSheetFrameName(const std::string& name) {
  if (name.rfind(kNamePrefix, 0) != 0) return std::nullopt;
  // Plain decimal digits, no sign, no leading zero: each name has one form.
  const auto number = [](const char* first, const char* last, std::uint32_t& value) -> const char* {
    if (first == last || *first < '0' || *first > '9') return nullptr;
    // "0" alone is a number, but "07" is refused.
    if (*first == '0' && last - first > 1 && first[1] >= '0' && first[1] <= '9') return nullptr;
    // Returns where the digits end, so the caller can see what follows them. A number too large
    // for 32 bits, such as 4294967296, gives nullptr like any other failure.
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() ? end : nullptr;
  };
  const char* const last = name.data() + name.size();
  SheetFrameKey key;
  const char* at = number(name.data() + 6, last, key.id);
  if (at == nullptr) return std::nullopt;
  if (at == last) return key;
  std::uint32_t occurrence = 0;
  if (*at != '_') return std::nullopt;
  at = number(at + 1, last, occurrence);
  // A failed number gives nullptr, which differs from `last`, so this one test covers both a bad
  // number and text after it. Im_ID_7_1 is refused because SheetFrameName writes the first
  // occurrence without a suffix; accepting it would give one graphic two names.
  if (at != last || occurrence < 2 || occurrence > kMaxSheetFrames) return std::nullopt;
  key.occurrence = occurrence;
  return key;
}

SheetError::SheetError(const std::string& file, const std::string& where, const std::string& problem)
    : std::runtime_error(file + ": " + (where.empty() ? "" : where + ": ") + EscapedForMessage(problem)) {}

std::string WriteSheetData(const SheetData& sheet, const std::string& version) {
  ordered frames = ordered::array();
  for (const SheetFrame& f : sheet.frames) {
    const SheetRect& r = f.rect;
    // The frames go out as a list, so their order survives reading. Each picture is whole and
    // upright in its cell, so spriteSourceSize starts at 0, 0 with the frame's own size, and both
    // flags have the value that RequireFalse accepts.
    frames.push_back({{"filename", f.name},
                      {"frame", {{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}}},
                      {"rotated", false},
                      {"trimmed", false},
                      {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", r.w}, {"h", r.h}}},
                      {"sourceSize", {{"w", r.w}, {"h", r.h}}},
                      {"duration", kFrameDuration}});
  }
  ordered meta;
  meta["app"] = kSheetApp;
  meta["version"] = version;
  meta["image"] = sheet.image;
  meta["format"] = "I8";
  meta["size"] = {{"w", sheet.size.width}, {"h", sheet.size.height}};
  meta["scale"] = "1";
  if (const auto& v = sheet.velmorant) {
    ordered palette = ordered::array();
    for (const std::uint32_t entry : v->palette) palette.push_back(EntryText(entry));
    ordered ours = ordered::array();
    // Frames without a graphic are left out, since ReadVelmorant requires a graphic and a hash in
    // each item of this list.
    for (const SheetFrame& f : sheet.frames)
      if (f.graphic) ours.push_back({{"filename", f.name}, {"graphic", *f.graphic}, {"pixels_sha256", f.pixels_sha256}});
    meta["velmorant"] = {{"source_file", v->source_file}, {"palette", std::move(palette)}, {"frames", std::move(ours)}};
  }
  ordered root;
  root["frames"] = std::move(frames);
  root["meta"] = std::move(meta);
  // A file name that is not UTF-8 keeps its other characters.
  return root.dump(1, ' ', false, ordered::error_handler_t::replace) + "\n";
}

SheetData ReadSheetData(const std::string& text, const std::string& file) {
  const json root = ParseBoundedJson<SheetError>(text, file, {kMaxSheetDepth, kMaxSheetValues});
  const Field top{file, ""};
  if (!root.is_object()) top.Fail("must hold one JSON object");
  SheetData sheet;
  // Must come before ReadVelmorant, which looks up these frames by name and completes them.
  sheet.frames = ReadFrames(root, top);
  const Field meta_field = top.Member("meta");
  const json& meta = MemberOf(root, top, "meta");
  RequireObject(meta, meta_field);
  sheet.size = SizeOf(meta, meta_field);
  // The image name may be missing and then stays as SheetData sets it, but if present it must be a
  // text.
  if (const auto image = meta.find("image"); image != meta.end())
    sheet.image = TextOf(*image, meta_field.Member("image"));
  ReadVelmorant(meta, meta_field, sheet);
  return sheet;
}

void CheckSheetFrames(const SheetData& sheet, const std::string& file) {
  // Held in 64 bits, so the product of two 32-bit sizes cannot overflow in the limit check. That
  // check comes before `taken` is allocated and so bounds its size too.
  const std::uint64_t width = sheet.size.width, height = sheet.size.height;
  if (width * height > kMaxSheetPixels)
    throw SheetError(file, "meta.size", "the sheet is " + WithThousands(width) + " x " + WithThousands(height) +
                                            " pixels, more than " + WithThousands(kMaxSheetPixels) +
                                            " pixels in all");
  for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
    const SheetRect& r = sheet.frames[i].rect;
    // Widened before adding: in 32 bits, x 4294967295 with w 1 would wrap to 0 and pass as inside.
    if (std::uint64_t{r.x} + r.w > width || std::uint64_t{r.y} + r.h > height)
      throw SheetError(file, FrameWhere(i, sheet.frames[i]),
                       "the frame (" + RectText(r) + ") reaches outside the " + std::to_string(width) + " x " +
                           std::to_string(height) + " sheet");
  }
  // Each pixel of the sheet belongs to one frame at most. Frames lie inside,
  // so marking them costs no more than the sheet's pixels before the first
  // overlap stops it; only then are the frames before searched for the other.
  std::vector<bool> taken(static_cast<std::size_t>(width * height));
  // Needs the loop above to have finished for all frames, as only that keeps the index below
  // within `taken`.
  for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
    const SheetRect& r = sheet.frames[i].rect;
    for (std::uint64_t y = r.y; y < std::uint64_t{r.y} + r.h; ++y) {
      for (std::uint64_t x = r.x; x < std::uint64_t{r.x} + r.w; ++x) {
        // Pixels are numbered row by row: in a sheet 100 wide, x 5 and y 2 is 2 * 100 + 5 = 205.
        const std::size_t at = static_cast<std::size_t>(y * width + x);
        // A frame visits each of its pixels once, so a mark found here was left by an earlier
        // frame, as FailOverlap requires.
        if (taken[at]) FailOverlap(sheet, i, x, y, file);
        taken[at] = true;
      }
    }
  }
}

std::string SheetReportText(const SheetReport& r) {
  std::string out = Counted(r.changed.size(), "graphic", "graphics") + " changed, " +
                    WithThousands(r.unchanged.size()) + " unchanged";
  // Graphics of another size count as skipped only when they were not applied. Either way their
  // names follow below, under a heading that says which it was.
  if (!r.resized.empty() && !r.resized_applied) out += ", " + WithThousands(r.resized.size()) + " skipped";
  out += "\n";
  if (!r.changed.empty()) out += "Changed: " + NameList(r.changed) + "\n";
  if (!r.resized.empty())
    out += (r.resized_applied ? "Replaced at the sheet's size: " : "Skipped, another size than in the file: ") +
           NameList(r.resized) + "\n";
  if (!r.without_graphic.empty()) out += "No graphic of that name in the file: " + NameList(r.without_graphic) + "\n";
  if (r.not_in_sheet > 0)
    out += Counted(r.not_in_sheet, "graphic", "graphics") + " of the file not in the sheet: kept\n";
  return out;
}

std::string SheetReportSummary(const SheetReport& r) {
  // One line without names or a line break, unlike SheetReportText. It leaves out the graphics
  // missing from the sheet, and mentions resized ones only if they were skipped.
  std::string out = "Sheet: " + Counted(r.changed.size(), "graphic", "graphics") + " changed, " +
                    WithThousands(r.unchanged.size()) + " unchanged";
  if (!r.resized.empty() && !r.resized_applied) out += ", " + WithThousands(r.resized.size()) + " skipped";
  if (!r.without_graphic.empty())
    out += ", " + Counted(r.without_graphic.size(), "frame", "frames") + " without a graphic";
  return out;
}

}  // namespace velmorant
