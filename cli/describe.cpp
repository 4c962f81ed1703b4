#include "cli/describe.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "block/gui_block.h"
#include "core/text.h"
#include "script/chunks.h"
#include "ui/colour.h"

namespace velmorant::cli {
namespace {

using nlohmann::json;

std::string Hex8(std::uint32_t value) { return ui::HexColour(value); }

// Nettle's SHA-256 uses the processor's SHA instructions where it has them,
// and costs nothing to set up: a run of one small file pays no library
// start-up for it.
std::string Sha256Hex(const Bytes& bytes) {
  std::uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  sha256_digest(&context, sizeof digest, digest);
  std::string hex;
  hex.reserve(2 * sizeof digest);
  for (unsigned char b : digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// The number at the end of a label such as "Same colours in the palette: 3".
long NumberAtEnd(const std::string& caption) {
  const std::size_t colon = caption.rfind(':');
  return colon == std::string::npos ? 0 : std::strtol(caption.c_str() + colon + 1, nullptr, 10);
}

json HeaderOf(const OpenedFile& file) {
  const GuiBlockView& view = file.header;
  return {{"name", Latin1ToUtf8(view.name)},
          {"version", Latin1ToUtf8(view.version)},
          {"date", Latin1ToUtf8(view.date)},
          {"size", view.size}};
}

json CrcOf(const OpenedFile& file) {
  const BlockCrc& crc = file.crc;
  return {{"stored", Hex32(crc.stored)}, {"computed", Hex32(crc.computed)}, {"ok", crc.Ok()}};
}

// The palette that the parse loaded, with the statistics the window shows.
json PaletteOf(TformVelmorantEditor& window) {
  const EditorState& state = window.State();
  json entries = json::array();
  json display = json::array();
  for (int i = 0; i < 256; ++i) {
    entries.push_back(Hex8(state.PaletteEntries[i]));
    display.push_back(Hex8(state.DisplayPalette[i]));
  }
  return {{"top", state.PaletteTop},
          {"same_colours", NumberAtEnd(window.lblSameColourInPLT->Caption())},
          {"entries", std::move(entries)},
          {"display", std::move(display)}};
}

json GraphicsOf(const EditorState& state) {
  json list = json::array();
  for (std::uint32_t i = 0; i < state.GraphicCount && i < state.Graphics.size(); ++i) {
    const TGFX& g = state.Graphics[i];
    list.push_back({{"id", g.ID},
                    {"width", g.Width},
                    {"height", g.Height},
                    {"row_pad", g.RowPad},
                    {"pixel_size", g.PixelSize},
                    {"encoded_size", g.EncodedSize},
                    {"decoded_ok", DecodesWhole(g)},
                    {"pixels_sha256", Sha256Hex(g.Pixels)}});
  }
  return list;
}

json TableOf(const Bytes& script) {
  const Bytes table = CopyTableChunk(script);
  if (table.empty()) return nullptr;
  return {{"entries", ReadLE16(table, 6)}};
}

// The window's own budget of the script it opened: the block its compile
// would build, compressed as it would choose without asking.
json BudgetOf(TformVelmorantEditor& window) {
  const std::optional<BlockBudget>& budget = window.Budget();
  if (!budget) return nullptr;
  const BlockBudget& b = *budget;
  return {{"block_bytes", b.block_bytes}, {"slot", b.slot}, {"fits", b.Fits()}};
}

void AddScript(json& facts, const OpenedFile& file, HeadlessEditor& editor) {
  TformVelmorantEditor& window = editor.Window();
  const EditorState& state = editor.State();
  const bool has_palette = file.script_found && window.mnuPLTExtract->Enabled();
  facts["script_size"] = file.script_found ? json(state.Script.size()) : json(nullptr);
  facts["palette"] = has_palette ? PaletteOf(window) : json(nullptr);
  facts["graphics"] = file.script_found ? GraphicsOf(state) : json::array();
  facts["table"] = file.script_found ? TableOf(state.Script) : json(nullptr);
  facts["budget"] = file.script_found ? BudgetOf(window) : json(nullptr);
}

std::string YesNo(bool value) { return value ? "yes" : "no"; }

void TextHeader(std::ostream& out, const json& facts) {
  const json& h = facts["header"];
  out << "GUI block:   at offset " << facts["block_offset"].get<std::size_t>() << " ("
      << Hex32(facts["block_offset"].get<std::uint32_t>()) << ")\n"
      << "Name:        " << h["name"].get<std::string>() << '\n'
      << "Version:     " << h["version"].get<std::string>() << '\n'
      << "Date:        " << h["date"].get<std::string>() << '\n'
      << "Size:        " << h["size"].get<unsigned>() << " bytes\n"
      << "Compressed:  " << YesNo(facts["compressed"].get<bool>()) << '\n'
      << "CRC:         stored " << facts["crc"]["stored"].get<std::string>() << ", computed "
      << facts["crc"]["computed"].get<std::string>() << (facts["crc"]["ok"].get<bool>() ? " (ok)" : " (MISMATCH)")
      << '\n';
}

void TextPalette(std::ostream& out, const json& palette) {
  if (palette.is_null()) {
    out << "Palette:     none\n";
    return;
  }
  out << "Palette:     top " << palette["top"].get<int>() << ", " << palette["same_colours"].get<long>()
      << " same colours\n";
  for (int row = 0; row < 16; ++row) {
    out << "  " << std::setw(3) << 16 * row << ':';
    for (int c = 0; c < 16; ++c) out << ' ' << palette["display"][16 * row + c].get<std::string>();
    out << '\n';
  }
}

void TextGraphics(std::ostream& out, const json& graphics) {
  out << "Graphics:    " << graphics.size() << '\n';
  for (const json& g : graphics) {
    out << "  ID " << Hex32(g["id"].get<std::uint32_t>()) << " (" << g["id"].get<std::uint32_t>() << "): "
        << g["width"].get<unsigned>() << " x " << g["height"].get<unsigned>() << ", row pad "
        << g["row_pad"].get<unsigned>() << ", " << g["pixel_size"].get<std::uint32_t>() << " pixel bytes, "
        << g["encoded_size"].get<std::uint32_t>() << " coded bytes, "
        << (g["decoded_ok"].get<bool>() ? "decodes" : "DOES NOT DECODE") << ", sha256 "
        << g["pixels_sha256"].get<std::string>() << '\n';
  }
}

}  // namespace

std::string Hex32(std::uint32_t value) { return "0x" + Hex8(value); }

json Describe(const OpenedFile& file, HeadlessEditor& editor) {
  const bool block = file.kind == FileKind::Firmware || file.kind == FileKind::Block;
  json facts;
  facts["file"] = file.path;
  facts["kind"] = KindName(file.kind);
  facts["block_offset"] = block ? json(file.block_offset) : json(nullptr);
  facts["header"] = block ? HeaderOf(file) : json(nullptr);
  facts["compressed"] = file.compressed;
  facts["crc"] = block ? CrcOf(file) : json(nullptr);
  AddScript(facts, file, editor);
  return facts;
}

std::string DescribeAsText(const json& facts) {
  std::ostringstream out;
  out << "File:        " << facts["file"].get<std::string>() << '\n'
      << "Kind:        " << facts["kind"].get<std::string>() << '\n';
  if (!facts["header"].is_null()) TextHeader(out, facts);
  if (facts["script_size"].is_null()) {
    out << "Script:      none\n";
    return out.str();
  }
  out << "Script:      " << facts["script_size"].get<std::size_t>() << " bytes\n";
  TextPalette(out, facts["palette"]);
  const json& table = facts["table"];
  out << "Table:       " << (table.is_null() ? std::string("none") : std::to_string(table["entries"].get<unsigned>()) + " entries") << '\n';
  TextGraphics(out, facts["graphics"]);
  if (const json& budget = facts["budget"]; !budget.is_null()) {
    const auto bytes = budget["block_bytes"].get<std::size_t>();
    const auto slot = budget["slot"].get<std::size_t>();
    out << "Budget:      " << bytes << " of " << slot << " bytes for the compiled block"
        << (budget["fits"].get<bool>() ? "" : ", " + std::to_string(bytes - slot) + " over: it does not fit") << '\n';
  }
  return out.str();
}

std::string JsonLine(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace velmorant::cli
