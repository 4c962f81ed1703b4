// velmorant-cli diff A B [--json]: what differs between two firmware images,
// blocks or scripts, as the editor reads them.
#include <iostream>
#include <map>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/describe.h"
#include "cli/headless_editor.h"
#include "core/text.h"
#include "script/chunks.h"
#include "theme/pixel_hash.h"

namespace velmorant::cli {
namespace {

using nlohmann::json;

// These share their numbers with kExitFailed and kExitUsage but not their meaning: here 1 is a
// comparison that worked and found differences, so a file that can't be read has to give 2.
constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 2;

constexpr const char* kDiffUsage =
    "Usage: velmorant-cli diff A B [--json]\n"
    "Compares two firmware images, blocks or scripts as the editor reads them: the block header\n"
    "fields, the compression, each palette entry, the table, and the graphics by ID (only in A,\n"
    "only in B, another size, or how many pixels differ).\n"
    "  --json   one JSON object\n"
    "Exit codes: 0 the same, 1 they differ, 2 a usage error or a file without a script.\n";

// One side, as the open command left it.
struct Side {
  std::string path;
  FileKind kind = FileKind::None;
  // Empty for a bare script, which has no block header.
  std::optional<std::array<std::string, 3>> header;  // name, version, date
  bool compressed = false;
  std::optional<PaletteEntries> palette;
  // Owned by the side, because the editor they come from is gone when ReadSide returns.
  // GraphicDifference points into this list.
  TTGFX graphics;
  Bytes table;
};

std::optional<Side> ReadSide(const std::string& path) {
  HeadlessEditor editor(path + ": ");
  const std::optional<OpenedFile> file = OpenInWindow(editor, path);
  // Both a failed open and a file without a script end as "no side", which RunDiff turns into exit
  // code 2.
  if (!file || !file->script_found) return std::nullopt;
  Side side;
  side.path = path;
  side.kind = file->kind;
  if (file->kind == FileKind::Firmware || file->kind == FileKind::Block) {
    const GuiBlockView& h = file->header;
    side.header = {Latin1ToUtf8(h.name), Latin1ToUtf8(h.version), Latin1ToUtf8(h.date)};
  }
  side.compressed = file->compressed;
  EditorState& state = editor.State();
  if (editor.Window().mnuPLTExtract->Enabled()) side.palette = state.PaletteEntries;
  // Cuts the list to the graphics that count, so the comparisons can walk all of it. The minimum
  // keeps resize from adding empty graphics when GraphicCount is larger than the list.
  state.Graphics.resize(std::min<std::size_t>(state.GraphicCount, state.Graphics.size()));
  // Moved to spare a copy of the pixels; the editor's list is not used after this.
  side.graphics = std::move(state.Graphics);
  side.table = CopyTableChunk(state.Script);
  return side;
}

// One pair with the same ID that is not equal. a and b point into the graphics of the two sides,
// so both sides must outlive it. An empty `pixels` means that the sizes differ.
struct GraphicDifference {
  std::uint32_t id = 0;
  const TGFX* a = nullptr;
  const TGFX* b = nullptr;
  std::optional<std::size_t> pixels;  // differing pixels, when the sizes agree
};

struct Differences {
  // Just the fields that differ, each with A's and B's value; null stands for a side without a
  // header.
  std::vector<std::pair<const char*, std::array<json, 2>>> header;
  bool compression = false;
  // The entry's index, then its colour in A and in B.
  std::vector<std::pair<int, std::array<std::uint32_t, 2>>> palette;
  bool palette_presence = false;  // one side has no palette
  bool table = false;
  std::vector<std::uint32_t> only_in_a;
  std::vector<std::uint32_t> only_in_b;
  std::vector<GraphicDifference> graphics;

  // Decides the exit code, "same" in the JSON and the last line of the text. A new kind of
  // difference must be added here too, or files that differ only in it would count as the same.
  bool Any() const {
    return !header.empty() || compression || !palette.empty() || palette_presence || table || !only_in_a.empty() ||
           !only_in_b.empty() || !graphics.empty();
  }
};

// Precondition: equal width and height, which CompareGraphic checks first. The loop is bounded by
// x alone and uses the same index for y.
std::size_t DifferingPixels(const TGFX& a, const TGFX& b) {
  const Bytes x = PixelIndices(a);
  const Bytes y = PixelIndices(b);
  std::size_t n = 0;
  for (std::size_t i = 0; i < x.size(); ++i) n += x[i] != y[i];
  return n;
}

json HeaderField(const Side& side, std::size_t field) {
  return side.header ? json((*side.header)[field]) : json(nullptr);
}

void CompareHeaders(const Side& a, const Side& b, Differences& d) {
  static constexpr const char* kFields[] = {"name", "version", "date"};
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    const json x = HeaderField(a, i);
    const json y = HeaderField(b, i);
    // Two bare scripts compare null with null and report nothing. A script against a block reports
    // all three fields, even one that is empty in the block, since null is not equal to "".
    if (x != y) d.header.push_back({kFields[i], {x, y}});
  }
}

void ComparePalettes(const Side& a, const Side& b, Differences& d) {
  d.palette_presence = a.palette.has_value() != b.palette.has_value();
  // Entries can be compared only when both sides have them. A palette on one side alone is
  // reported once, through palette_presence, and not as 256 changed entries.
  if (!a.palette || !b.palette) return;
  for (int i = 0; i < 256; ++i)
    if ((*a.palette)[i] != (*b.palette)[i]) d.palette.push_back({i, {(*a.palette)[i], (*b.palette)[i]}});
}

void CompareGraphic(const TGFX& a, const TGFX& b, Differences& d) {
  // Pixels can't be matched up between different sizes, so the size alone is the difference and no
  // count is made.
  if (a.Width != b.Width || a.Height != b.Height) {
    d.graphics.push_back({a.ID, &a, &b, std::nullopt});
  } else if (const std::size_t n = DifferingPixels(a, b); n > 0) {
    d.graphics.push_back({a.ID, &a, &b, n});
  }
}

// Graphics by ID; graphics that share an ID pair up in table order.
void CompareGraphics(const Side& a, const Side& b, Differences& d) {
  std::map<std::uint32_t, std::vector<const TGFX*>> of_a;
  std::map<std::uint32_t, std::vector<const TGFX*>> of_b;
  for (const TGFX& g : a.graphics) of_a[g.ID].push_back(&g);
  for (const TGFX& g : b.graphics) of_b[g.ID].push_back(&g);
  // How many graphics with each ID the current pass has met; the number before the increment is
  // the graphic's place among those sharing its ID.
  std::map<std::uint32_t, std::size_t> seen;
  for (const TGFX& g : a.graphics) {
    const std::size_t k = seen[g.ID]++;
    // For an ID that B lacks, [] makes an empty list, so even k = 0 finds no match. With ID 5
    // twice in A and once in B, the first pair is compared and the second, k = 1, is only in A.
    const std::vector<const TGFX*>& matches = of_b[g.ID];
    if (k < matches.size()) {
      CompareGraphic(g, *matches[k], d);
    } else {
      d.only_in_a.push_back(g.ID);
    }
  }
  // B's pass counts from zero again. It adds just the surplus, as the pairs are already compared:
  // with ID 5 twice in A and three times in B, the third is only in B.
  seen.clear();
  for (const TGFX& g : b.graphics)
    if (seen[g.ID]++ >= of_a[g.ID].size()) d.only_in_b.push_back(g.ID);
}

// The result holds pointers into a and b, so it must not outlive them.
Differences Compare(const Side& a, const Side& b) {
  Differences d;
  CompareHeaders(a, b, d);
  d.compression = a.compressed != b.compressed;
  ComparePalettes(a, b, d);
  d.table = a.table != b.table;
  CompareGraphics(a, b, d);
  return d;
}

json SizeJson(const TGFX& g) { return {{"width", g.Width}, {"height", g.Height}}; }

json DiffJson(const Side& a, const Side& b, const Differences& d) {
  json header = json::object();
  for (const auto& [field, values] : d.header) header[field] = {{"a", values[0]}, {"b", values[1]}};
  json palette = json::array();
  // Hex8 is local to describe.cpp, so the digits come from Hex32 with its "0x" cut off.
  for (const auto& [index, values] : d.palette)
    palette.push_back({{"index", index}, {"a", Hex32(values[0]).substr(2)}, {"b", Hex32(values[1]).substr(2)}});
  json graphics = json::array();
  for (const GraphicDifference& g : d.graphics) {
    graphics.push_back({{"id", g.id}, {"a", SizeJson(*g.a)}, {"b", SizeJson(*g.b)}});
    // null says that the sizes differ; pairs of one size have a count of at least 1.
    graphics.back()["differing_pixels"] = g.pixels ? json(*g.pixels) : json(nullptr);
  }
  // palette_missing_in names the side without a palette: "b" when A has one. It is null when both
  // have one and also when neither has.
  return {{"a", {{"file", a.path}, {"kind", KindName(a.kind)}, {"compressed", a.compressed}}},
          {"b", {{"file", b.path}, {"kind", KindName(b.kind)}, {"compressed", b.compressed}}},
          {"same", !d.Any()},
          {"header", header},
          {"compression_differs", d.compression},
          {"palette_missing_in", d.palette_presence ? json(a.palette ? "b" : "a") : json(nullptr)},
          {"palette", palette},
          {"table_differs", d.table},
          {"only_in_a", d.only_in_a},
          {"only_in_b", d.only_in_b},
          {"graphics", graphics}};
}

std::string IdText(std::uint32_t id) { return Hex32(id) + " (" + std::to_string(id) + ")"; }

std::string SizeText(const TGFX& g) { return std::to_string(g.Width) + " \u00D7 " + std::to_string(g.Height); }

void TextIds(std::string& out, const char* what, const std::vector<std::uint32_t>& ids) {
  if (ids.empty()) return;
  out += std::string(what) + ": " + std::to_string(ids.size()) + '\n';
  for (const std::uint32_t id : ids) out += "  ID " + IdText(id) + '\n';
}

std::string DiffText(const Side& a, const Side& b, const Differences& d) {
  std::string out = "A: " + a.path + " (" + KindName(a.kind) + ")\nB: " + b.path + " (" + KindName(b.kind) + ")\n";
  // dump puts quotes around the text, which tells an empty field, "", from a missing header, none.
  // It needs valid UTF-8, which ReadSide's conversion provides.
  const auto shown = [](const json& text) { return text.is_null() ? std::string("none") : text.dump(); };
  for (const auto& [field, values] : d.header)
    out += std::string("Header ") + field + ": " + shown(values[0]) + " in A, " + shown(values[1]) + " in B\n";
  if (d.compression)
    out += std::string("Compressed: ") + (a.compressed ? "yes" : "no") + " in A, " + (b.compressed ? "yes" : "no") +
           " in B\n";
  if (d.palette_presence) out += std::string("Palette: none in ") + (a.palette ? "B" : "A") + '\n';
  if (!d.palette.empty()) out += "Palette: " + std::to_string(d.palette.size()) + " entries differ\n";
  for (const auto& [index, values] : d.palette)
    out += "  " + std::to_string(index) + ": " + Hex32(values[0]).substr(2) + " -> " + Hex32(values[1]).substr(2) + '\n';
  if (d.table) out += "Table: differs\n";
  TextIds(out, "Only in A", d.only_in_a);
  TextIds(out, "Only in B", d.only_in_b);
  if (!d.graphics.empty()) out += "Graphics that differ: " + std::to_string(d.graphics.size()) + '\n';
  for (const GraphicDifference& g : d.graphics) {
    out += "  ID " + IdText(g.id) + ": ";
    // A pixel count implies equal sizes, so A's size stands for both.
    out += g.pixels ? SizeText(*g.a) + ", " + std::to_string(*g.pixels) + " pixels differ\n"
                    : SizeText(*g.a) + " in A, " + SizeText(*g.b) + " in B\n";
  }
  out += d.Any() ? "They differ.\n" : "They are the same.\n";
  return out;
}

}  // namespace

int RunDiff(const Arguments& args) {
  const CommandLine line = ParseCommandLine(args, {"--help", "--json"}, {});
  if (line.Has("--help")) {
    std::cout << kDiffUsage;
    return kExitOk;
  }
  if (line.files.size() != 2) throw UsageError("diff needs two files, A and B");
  const std::optional<Side> a = ReadSide(line.files[0]);
  const std::optional<Side> b = ReadSide(line.files[1]);
  // Checked after both reads, so a problem in A does not keep B from being opened and its own
  // problems from being found.
  if (!a || !b) return kExitTrouble;
  const Differences d = Compare(*a, *b);
  if (line.Has("--json")) {
    std::cout << JsonLine(DiffJson(*a, *b, d)) << '\n';
  } else {
    std::cout << DiffText(*a, *b, d);
  }
  return d.Any() ? kExitDiffer : kExitOk;
}

}  // namespace velmorant::cli
