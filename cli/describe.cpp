/*
 * Gathers facts from an editor that has opened a file, and writes them as JSON or text. Describe
 * combines the OpenedFile with the window's state into one FileFacts; the two writers need just
 * that struct and the OpenedFile it points to, not the editor. A fact that is absent stays an
 * empty optional, which becomes null in JSON, and "none" or a left-out line in text.
 */
#include "cli/describe.h"

#include <algorithm>
#include <cstdio>

#include "block/gui_block.h"
#include "core/text.h"
#include "script/chunks.h"
#include "theme/pixel_hash.h"
#include "ui/colour.h"

namespace velmorant::cli {
namespace {

using nlohmann::json;

// Eight digits without a prefix; Hex32 puts "0x" before the same digits.
std::string Hex8(std::uint32_t value) { return ui::HexColour(value); }

// The number at the end of a label such as "Same colours in the palette: 3".
long NumberAtEnd(const std::string& caption) {
  // Searches from the end, so colons earlier in the caption do no harm. strtol skips the space
  // after the colon, and gives 0 when no number follows.
  const std::size_t colon = caption.rfind(':');
  return colon == std::string::npos ? 0 : std::strtol(caption.c_str() + colon + 1, nullptr, 10);
}

PaletteFacts PaletteOf(TformVelmorantEditor& window) {
  const EditorState& state = window.State();
  PaletteFacts palette;
  palette.top = state.PaletteTop;
  // The count is read back from the label, so the caption must keep its number after the last
  // colon.
  palette.same_colours = NumberAtEnd(window.lblSameColourInPLT->Caption());
  palette.entries = state.PaletteEntries;
  palette.display = state.DisplayPalette;
  return palette;
}

std::vector<GraphicFacts> GraphicsOf(const EditorState& state) {
  std::vector<GraphicFacts> list;
  // Stops at the smaller of the count and the list's size, so a count larger than the list can't
  // index past its end.
  for (std::uint32_t i = 0; i < state.GraphicCount && i < state.Graphics.size(); ++i) {
    const TGFX& g = state.Graphics[i];
    // Filled by position: the order here must match the fields of GraphicFacts, and several
    // neighbours are plain numbers that would swap without a compile error.
    list.push_back({g.ID, g.Width, g.Height, g.RowPad, g.PixelSize, g.EncodedSize, DecodesWhole(g),
                    Sha256Hex(g.Pixels)});
  }
  return list;
}

std::optional<unsigned> TableEntries(const Bytes& script) {
  const Bytes table = CopyTableChunk(script);
  // No table and a table with 0 entries are different facts: the first gives null in the JSON, the
  // second {"entries": 0}.
  if (table.empty()) return std::nullopt;
  return ReadLE16(table, 6);
}

json HexArray(const std::array<std::uint32_t, 256>& values) {
  json list = json::array();
  for (const std::uint32_t value : values) list.push_back(Hex8(value));
  return list;
}

json HeaderJson(const OpenedFile& file) {
  const GuiBlockView& view = file.header;
  // JSON text must be UTF-8. Without the conversion, JsonLine would turn a lone Latin-1 byte such
  // as 0xE9 into U+FFFD.
  return {{"name", Latin1ToUtf8(view.name)},
          {"version", Latin1ToUtf8(view.version)},
          {"date", Latin1ToUtf8(view.date)},
          {"size", view.size}};
}

json CrcJson(const BlockCrc& crc) {
  return {{"stored", Hex32(crc.stored)}, {"computed", Hex32(crc.computed)}, {"ok", crc.Ok()}};
}

json PaletteJson(const PaletteFacts& palette) {
  return {{"top", palette.top},
          {"same_colours", palette.same_colours},
          {"entries", HexArray(palette.entries)},
          {"display", HexArray(palette.display)}};
}

json GraphicsJson(const std::vector<GraphicFacts>& graphics) {
  // Starts as an array, so that a file without graphics gives [] and not null.
  json list = json::array();
  for (const GraphicFacts& g : graphics) {
    list.push_back({{"id", g.id},
                    {"width", g.width},
                    {"height", g.height},
                    {"row_pad", g.row_pad},
                    {"pixel_size", g.pixel_size},
                    {"encoded_size", g.encoded_size},
                    {"decoded_ok", g.decoded_ok},
                    {"pixels_sha256", g.pixels_sha256}});
  }
  return list;
}

json BudgetJson(const BlockBudget& b) {
  return {{"block_bytes", b.block_bytes}, {"slot", b.slot}, {"fits", b.Fits()}};
}

// nullptr where there is no value.
template <typename T, typename ToJson>
json OrNull(const std::optional<T>& value, ToJson to_json) {
  // to_json runs only when there is a value, so the converters take the plain type and need no
  // check of their own.
  return value ? to_json(*value) : json(nullptr);
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

void TextHeader(std::string& out, const OpenedFile& file) {
  const GuiBlockView& h = file.header;
  out += "GUI block:   at offset " + std::to_string(file.block_offset) + " (" +
         Hex32(static_cast<std::uint32_t>(file.block_offset)) + ")\n";
  out += "Name:        " + Latin1ToUtf8(h.name) + '\n';
  out += "Version:     " + Latin1ToUtf8(h.version) + '\n';
  out += "Date:        " + Latin1ToUtf8(h.date) + '\n';
  out += "Size:        " + std::to_string(h.size) + " bytes\n";
  out += std::string("Compressed:  ") + YesNo(file.compressed) + '\n';
  out += "CRC:         stored " + Hex32(file.crc.stored) + ", computed " + Hex32(file.crc.computed) +
         (file.crc.Ok() ? " (ok)" : " (MISMATCH)") + '\n';
}

void TextPalette(std::string& out, const std::optional<PaletteFacts>& palette) {
  if (!palette) {
    out += "Palette:     none\n";
    return;
  }
  out += "Palette:     top " + std::to_string(palette->top) + ", " + std::to_string(palette->same_colours) +
         " same colours\n";
  for (int row = 0; row < 16; ++row) {
    // Two spaces, three digits, a colon and the closing zero take 7 of the 8 bytes; the largest
    // row start is 16 * 15 = 240.
    char start[8];
    std::snprintf(start, sizeof start, "  %3d:", 16 * row);
    out += start;
    // Rows of 16: row 2, column 3 shows entry 35. The text has just the display colours, while the
    // JSON also lists the stored entries.
    for (int c = 0; c < 16; ++c) out += ' ' + Hex8(palette->display[16 * row + c]);
    out += '\n';
  }
}

void TextGraphics(std::string& out, const std::vector<GraphicFacts>& graphics) {
  out += "Graphics:    " + std::to_string(graphics.size()) + '\n';
  for (const GraphicFacts& g : graphics) {
    out += "  ID " + Hex32(g.id) + " (" + std::to_string(g.id) + "): " + std::to_string(g.width) + " \u00D7 " +
           std::to_string(g.height) + ", row pad " + std::to_string(g.row_pad) + ", " +
           std::to_string(g.pixel_size) + " pixel bytes, " + std::to_string(g.encoded_size) + " coded bytes, " +
           (g.decoded_ok ? "decodes" : "DOES NOT DECODE") + ", sha256 " + g.pixels_sha256 + '\n';
  }
}

void TextBudget(std::string& out, const BlockBudget& budget) {
  out += "Budget:      " + std::to_string(budget.block_bytes) + " of " + std::to_string(budget.slot) +
         " bytes for the compiled block";
  // Subtracts only once Fits() has said no. For example, 1,050 bytes that do not fit a slot of
  // 1,000 are reported as 50 over.
  if (!budget.Fits()) out += ", " + std::to_string(budget.block_bytes - budget.slot) + " over: it does not fit";
  out += '\n';
}

}  // namespace

std::string Hex32(std::uint32_t value) { return "0x" + Hex8(value); }

FileFacts Describe(const OpenedFile& file, HeadlessEditor& editor) {
  FileFacts facts;
  // Keeps a pointer, not a copy, so the path, header and CRC are read from the OpenedFile when the
  // facts are written.
  facts.file = &file;
  facts.block = file.kind == FileKind::Firmware || file.kind == FileKind::Block;
  // Without a script, the optionals and the graphics stay empty, and the window is not asked for
  // anything.
  if (!file.script_found) return facts;
  TformVelmorantEditor& window = editor.Window();
  // The budget first: the memory its compression takes is free again for
  // the rest.
  facts.budget = window.Budget();
  const EditorState& state = editor.State();
  facts.script_size = state.Script.size();
  // The palette export's menu item tells whether the script has a palette; ReadSide in the diff
  // command uses the same test, so the two commands agree.
  if (window.mnuPLTExtract->Enabled()) facts.palette = PaletteOf(window);
  facts.graphics = GraphicsOf(state);
  facts.table_entries = TableEntries(state.Script);
  return facts;
}

json DescribeAsJson(const FileFacts& facts) {
  const OpenedFile& file = *facts.file;
  json out;
  out["file"] = file.path;
  out["kind"] = KindName(file.kind);
  // Offset, header and CRC mean something just for a firmware image or a block. For other kinds
  // the keys remain, with null, so a reader finds the same keys for each file.
  out["block_offset"] = facts.block ? json(file.block_offset) : json(nullptr);
  out["header"] = facts.block ? HeaderJson(file) : json(nullptr);
  out["compressed"] = file.compressed;
  out["crc"] = facts.block ? CrcJson(file.crc) : json(nullptr);
  out["script_size"] = OrNull(facts.script_size, [](std::size_t size) { return json(size); });
  out["palette"] = OrNull(facts.palette, PaletteJson);
  out["graphics"] = GraphicsJson(facts.graphics);
  out["table"] = OrNull(facts.table_entries, [](unsigned entries) { return json{{"entries", entries}}; });
  out["budget"] = OrNull(facts.budget, BudgetJson);
  return out;
}

std::string DescribeAsText(const FileFacts& facts) {
  const OpenedFile& file = *facts.file;
  std::string out = "File:        " + file.path + "\nKind:        " + KindName(file.kind) + '\n';
  if (facts.block) TextHeader(out, file);
  // script_size is set exactly when a script was found, so it decides here whether the rest of the
  // text has anything to show.
  if (!facts.script_size) return out + "Script:      none\n";
  out += "Script:      " + std::to_string(*facts.script_size) + " bytes\n";
  TextPalette(out, facts.palette);
  out += "Table:       " + (facts.table_entries ? std::to_string(*facts.table_entries) + " entries" : "none") + '\n';
  TextGraphics(out, facts.graphics);
  if (facts.budget) TextBudget(out, *facts.budget);
  return out;
}

std::string JsonLine(const json& value) {
  // An indent of -1 keeps the object on one line, and false leaves non-ASCII characters unescaped.
  // The default error handler would throw on a byte that is not UTF-8, and a path is passed on as
  // it came.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace velmorant::cli
