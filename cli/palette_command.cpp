// velmorant-cli palette export FILE --out P.gpl|P.pal|P.act
// velmorant-cli palette import FILE P.gpl|P.pal|P.act --out OUT [--compress | --no-compress]
// velmorant-cli palette usage FILE [--json]
// velmorant-cli palette swap|merge FILE A B --out OUT [--compress | --no-compress]
// velmorant-cli palette set FILE INDEX (--entry HHHHHHHH | --rgb RRGGBB) [--alpha A] --out OUT [...]
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/headless_editor.h"
#include "cli/outputs.h"
#include "cli/rebuild.h"
#include "core/text.h"
#include "script/palette_file.h"
#include "workbench/palette_usage.h"
#include "workbench/usage_window.h"

namespace velmorant::cli {
namespace {

constexpr const char* kPaletteUsage =
    "Usage: velmorant-cli palette export FILE --out PALETTE\n"
    "       velmorant-cli palette import FILE PALETTE --out OUT [--compress | --no-compress]\n"
    "       velmorant-cli palette usage FILE [--json]\n"
    "       velmorant-cli palette swap FILE A B --out OUT [--compress | --no-compress]\n"
    "       velmorant-cli palette merge FILE A B --out OUT [--compress | --no-compress]\n"
    "       velmorant-cli palette set FILE INDEX (--entry HHHHHHHH | --rgb RRGGBB) [--alpha A] --out OUT\n"
    "                                [--compress | --no-compress]\n"
    "PALETTE is a GIMP (.gpl), JASC (.pal) or Adobe (.act) palette file, told by its extension.\n"
    "export writes FILE's display palette, all 256 colours (an .act has the 772-byte form, with\n"
    "the transparent entry).\n"
    "import carries the file's colours into FILE's palette as the window's palette-file command\n"
    "does (entries the file does not change keep their stored bytes, alpha bytes are kept; a\n"
    "file of fewer than 256 colours changes only those), compiles and writes OUT as rebuild does.\n"
    "usage lists the 256 entries: the visible pixels of each (pad bytes not counted), the IDs\n"
    "of the graphics that use it, and its marks (unused, transparent, same colour as others).\n"
    "swap exchanges entries A and B and every pixel of A with B, so that every graphic looks\n"
    "the same; merge gives every pixel of A the index B (entry A stays, unused). Both run the\n"
    "usage window's buttons, then compile and write OUT as rebuild does.\n"
    "set gives entry INDEX (0-255) the stored bytes --entry HHHHHHHH (8 hex digits as info --json\n"
    "shows entries: alpha, Cr, Cb, Y from the left) or the entry the window stores for the colour\n"
    "--rgb RRGGBB (its alpha byte kept), and the alpha byte --alpha A (0-255) when given, through\n"
    "the window's entry editor; then compiles and writes OUT as rebuild does.\n";

// Hands back the very string it was given, so that a check can sit inside an expression. The
// result is a reference: the argument has to outlive it, which a temporary would not.
const std::string& PaletteFileArgument(const std::string& path) {
  if (!PaletteFormatOfName(path))
    throw UsageError("a palette file ends in .gpl, .pal or .act, not \"" + path + "\"");
  return path;
}

// Chooses one of the window's palette-file items, answering its dialog.
bool ChoosePaletteItem(HeadlessEditor& editor, ui::MenuItem& item, const std::string& path) {
  // Tested before the path is queued, so that no answer is left waiting in the backend for a
  // dialog that never opens.
  if (!item.Reachable()) {
    editor.Say("error", "the file has no palette");
    return false;
  }
  editor.Backend().QueueFile(path);
  editor.Choose(item);
  // The menu item returns no result of its own, so success is judged by the boxes: one error line
  // means failure, while notes and warnings are printed and let the command go on.
  return editor.ReportMessages() == 0;
}

int Export(const CommandLine& line) {
  // The subcommand itself is files[0], so the counts here and in the other subcommands are one
  // higher than the operands: "export FILE" makes two, and FILE is files[1].
  if (line.files.size() != 2) throw UsageError("palette export needs exactly one FILE");
  const std::optional<std::string> out = line.Value("--out");
  if (!out) throw UsageError("palette export needs --out PALETTE");
  // FILE is listed as an input here, so an export can't overwrite the file it reads. The extension
  // is checked first, because the arguments are evaluated before CheckOutput runs.
  CheckOutput(PaletteFileArgument(*out), {line.files[1]});
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  if (!ChoosePaletteItem(editor, *editor.Window().mnuPLTSaveFile, PaletteFileArgument(*out))) return kExitFailed;
  std::cout << *out << '\n';
  return kExitOk;
}

int Import(const CommandLine& line) {
  if (line.files.size() != 3) throw UsageError("palette import needs FILE and PALETTE");
  const std::optional<std::string> out = line.Value("--out");
  if (!out || out->empty()) throw UsageError("palette import needs --out OUT");
  if (line.Has("--compress") && line.Has("--no-compress"))
    throw UsageError("give either --compress or --no-compress");
  const std::string& palette = PaletteFileArgument(line.files[2]);
  // Only the palette file is listed as an input. FILE is left out on purpose of the rule in
  // CheckOutput, since OUT may replace it.
  CheckOutput(*out, {palette});
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  const bool compress = CompressChoice(line, *file, editor);
  // This changes the palette in the editor's memory only. OUT is written by CompileAndWrite, which
  // is not reached when loading the palette gave an error line.
  if (!ChoosePaletteItem(editor, *editor.Window().mnuPLTLoadFile, palette)) return kExitFailed;
  return CompileAndWrite(editor, *file, compress, *out) ? kExitOk : kExitFailed;
}

std::string IdText(std::uint32_t id) {
  char text[16];
  // Six digits is the least width, not a limit: 0x1234 becomes 0x001234, and a full 32-bit ID
  // takes eight digits. That is ten characters and the terminator at most, which fits the buffer.
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(id));
  return text;
}

int Usage(const CommandLine& line) {
  if (line.files.size() != 2) throw UsageError("palette usage needs exactly one FILE");
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  const EditorState& state = editor.State();
  const PaletteUsage usage = CountUsage(state.Graphics, state.GraphicCount);
  const int transparent = editor.Window().UsedTransparentIndex();
  nlohmann::json entries = nlohmann::json::array();
  for (int i = 0; i < 256; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const std::vector<int> same = SameColourEntries(state.DisplayPalette, i);
    std::vector<std::string> ids;
    // The result holds positions in state.Graphics, not IDs, so each one is looked up to get the
    // ID that is printed.
    for (const std::size_t g : GraphicsUsing(state.Graphics, state.GraphicCount, static_cast<std::uint8_t>(i)))
      ids.push_back(IdText(state.Graphics[g].ID));
    const ui::Colour c = state.DisplayPalette[at];
    // Six hex digits and the terminator need seven bytes.
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "%02X%02X%02X", ui::RedOf(c), ui::GreenOf(c), ui::BlueOf(c));
    if (line.Has("--json")) {
      // The colour comes from the display palette, but alpha is the top byte of the stored entry:
      // 0x80112233 gives 128. An entry counts as unused when no visible pixel has it.
      entries.push_back({{"index", i}, {"rgb", rgb}, {"alpha", state.PaletteEntries[at] >> 24},
                         {"pixels", usage[at].pixels}, {"graphics", ids}, {"same_colour", same},
                         {"unused", usage[at].pixels == 0}, {"transparent", i == transparent}});
      continue;
    }
    std::string graphics;
    for (const std::string& id : ids) graphics += (graphics.empty() ? "" : " ") + id;
    // Tabs separate the columns, and "-" stands in for an empty list of graphics so that this
    // column is never blank.
    std::cout << i << '\t' << rgb << '\t' << (state.PaletteEntries[at] >> 24) << '\t' << usage[at].pixels << '\t'
              << (graphics.empty() ? "-" : graphics) << '\t' << UsageMarks(usage[at], i == transparent, same) << '\n';
  }
  // JSON is printed once, after the loop, as a single object on one line that names the file and
  // holds all 256 entries.
  if (line.Has("--json")) std::cout << nlohmann::json{{"file", line.files[1]}, {"entries", entries}}.dump() << '\n';
  return kExitOk;
}

// Plain decimal digits only: stoi would also take a sign, leading blanks
// and trailing text that a typo leaves.
int EntryArgument(const std::string& text) {
  int value = 0;
  // Three characters at most keep stoi in range, as the largest value it can meet is 999. So "007"
  // gives 7, "256" fails on its value, and "0255" fails on its length although its value would
  // fit.
  const bool digits = !text.empty() && text.size() <= 3 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits) value = std::stoi(text);
  if (!digits || value > 255)
    throw UsageError("a palette entry is a number from 0 to 255, not \"" + EscapedForMessage(text) + "\"");
  return value;
}

// Swap or merge through the usage window: entry A chosen in its list, B in
// its box, the button pressed and its question answered Yes.
int SwapOrMerge(const CommandLine& line, bool swap) {
  const std::string name = swap ? "swap" : "merge";
  if (line.files.size() != 4) throw UsageError("palette " + name + " needs FILE, A and B");
  const std::optional<std::string> out = line.Value("--out");
  if (!out || out->empty()) throw UsageError("palette " + name + " needs --out OUT");
  if (line.Has("--compress") && line.Has("--no-compress"))
    throw UsageError("give either --compress or --no-compress");
  const int a = EntryArgument(line.files[2]);
  const int b = EntryArgument(line.files[3]);
  // Compared as numbers, so "7" and "007" count as the same entry. Like the other argument checks,
  // this comes before the file is opened.
  if (a == b) throw UsageError("A and B are the same entry");
  CheckOutput(*out);
  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  const bool compress = CompressChoice(line, *file, editor);
  TformVelmorantEditor& window = editor.Window();
  // Choose returns false without running anything when the menu can't be reached, which is
  // reported here as a missing palette. The usage window is used only after the item has run.
  if (!editor.Choose(*window.mnuPLTUsage)) {
    editor.Say("error", "the file has no palette");
    return kExitFailed;
  }
  TformUsage& usage = window.Usage();
  // Both entries have to be selected before the click, since the button acts on the current
  // selection. An entry's number serves directly as its position in the list and in the box.
  editor.Backend().Select(*usage.lvEntries, a);
  editor.Backend().Select(*usage.cmbOther, b);
  // Queued ahead of the click, because the question comes up while the click is being handled and
  // needs its answer ready by then.
  editor.Backend().QueueAnswer(ui::MsgAnswer::Yes);
  editor.Backend().Click(swap ? *usage.cmdSwap : *usage.cmdMerge);
  if (editor.ReportMessages() != 0) return kExitFailed;
  // The window's status text goes to stderr, so stdout is left to results.
  std::cerr << window.StatusBar1->Text() << '\n';
  return CompileAndWrite(editor, *file, compress, *out) ? kExitOk : kExitFailed;
}

// Exactly `digits` hexadecimal digits, else a UsageError naming the option.
std::uint32_t HexArgument(const std::string& option, std::string text, std::size_t digits) {
  // Takes the "#" of a web-style colour off before the digits are counted, so "#12AB34" and
  // "12AB34" are the same. Only --rgb allows it, and text is passed by value because it is altered
  // here.
  if (option == "--rgb" && !text.empty() && text.front() == '#') text.erase(0, 1);
  // Length and digits are both settled before stoul runs, which would otherwise accept a sign, a
  // "0x" prefix or trailing text. With eight digits at most the value can't exceed 0xFFFFFFFF, so
  // the cast loses nothing.
  const bool hex = text.size() == digits && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
  if (!hex) throw UsageError(option + " takes " + std::to_string(digits) + " hexadecimal digits, not \"" + text + "\"");
  return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

// Uses the count of characters that stoi consumed to detect trailing text: "12x" consumes two of
// three and is refused. "300" is consumed whole but fails the range test, and text without a
// number makes stoi throw, which ends in the same UsageError.
int ByteArgument(const std::string& option, const std::string& text) {
  std::size_t used = 0;
  int value = -1;
  try {
    value = std::stoi(text, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (text.empty() || used != text.size() || value < 0 || value > 255)
    throw UsageError(option + " takes a number from 0 to 255, not \"" + text + "\"");
  return value;
}

// The entry editor, answered as the user would: the stored bytes typed in,
// or the colour as hex, then the alpha byte; OK.
int Set(const CommandLine& line) {
  if (line.files.size() != 3) throw UsageError("palette set needs FILE and INDEX");
  const std::optional<std::string> out = line.Value("--out");
  if (!out || out->empty()) throw UsageError("palette set needs --out OUT");
  if (line.Has("--compress") && line.Has("--no-compress"))
    throw UsageError("give either --compress or --no-compress");
  const int index = EntryArgument(line.files[2]);
  const std::optional<std::string> entry_text = line.Value("--entry");
  const std::optional<std::string> rgb_text = line.Value("--rgb");
  // Equal means both options were given or neither was; exactly one has to be there. --alpha is
  // separate: it may go with either but can't stand alone.
  if (entry_text.has_value() == rgb_text.has_value()) throw UsageError("palette set needs either --entry or --rgb");
  // Converted here, not inside the dialog's callback, so that a bad number is a usage error before
  // any file is read.
  const std::optional<std::uint32_t> entry =
      entry_text ? std::optional<std::uint32_t>(HexArgument("--entry", *entry_text, 8)) : std::nullopt;
  const std::optional<std::uint32_t> rgb =
      rgb_text ? std::optional<std::uint32_t>(HexArgument("--rgb", *rgb_text, 6)) : std::nullopt;
  const std::optional<std::string> alpha_text = line.Value("--alpha");
  const std::optional<int> alpha = alpha_text ? std::optional<int>(ByteArgument("--alpha", *alpha_text)) : std::nullopt;

  HeadlessEditor editor;
  const std::optional<OpenedFile> file = OpenInWindow(editor, line.files[1]);
  if (!file || !file->script_found) return kExitFailed;
  const bool compress = CompressChoice(line, *file, editor);
  TformVelmorantEditor& window = editor.Window();
  if (!window.mnuPLTEditEntry->Reachable()) {
    editor.Say("error", "the file has no palette");
    return kExitFailed;
  }
  // The callback captures locals by reference, so it has to run before this function returns. It
  // is queued first and used when EditPaletteEntry below opens the editor.
  editor.Backend().QueueEntryEdit([&](ui::EntryEditorModel& model) {
    if (entry) {
      // The constants double as byte positions: 8 * byte is the shift that brings the wanted byte
      // to the bottom. With --entry 80102030, alpha gets 80, Cr 10, Cb 20 and Y 30.
      for (const auto byte : {ui::EntryEditorModel::kY, ui::EntryEditorModel::kCb, ui::EntryEditorModel::kCr,
                              ui::EntryEditorModel::kAlpha})
        model.SetByte(byte, static_cast<int>(*entry >> (8 * byte) & 0xFF));
    } else {
      // Splits RRGGBB from the top: 12AB34 gives red 0x12, green 0xAB and blue 0x34.
      model.SetColour(ui::Rgb(*rgb >> 16 & 0xFF, *rgb >> 8 & 0xFF, *rgb & 0xFF));
    }
    // Comes last so that --alpha wins over the alpha byte in --entry: 80102030 with --alpha 255
    // ends up as FF102030.
    if (alpha) model.SetByte(ui::EntryEditorModel::kAlpha, *alpha);
    return true;
  });
  // Called directly rather than through the menu, because the index is known here. Run turns an
  // exception from it into an error box, which the next line then counts as a failure.
  editor.Run([&] { window.EditPaletteEntry(index); });
  if (editor.ReportMessages() != 0) return kExitFailed;
  std::cerr << window.StatusBar1->Text() << '\n';
  return CompileAndWrite(editor, *file, compress, *out) ? kExitOk : kExitFailed;
}

}  // namespace

int RunPalette(const Arguments& args) {
  const CommandLine line = ParseCommandLine(args, {"--help", "--compress", "--no-compress", "--json"},
                                            {"--out", "--entry", "--rgb", "--alpha"});
  // Handled before the subcommand is looked at, so "palette --help" works with nothing else given.
  if (line.Has("--help")) {
    std::cout << kPaletteUsage;
    return kExitOk;
  }
  constexpr const char* kSubcommands = "export, import, usage, swap, merge or set";
  if (line.files.empty()) throw UsageError(std::string("palette needs ") + kSubcommands);
  const std::string& sub = line.files.front();
  // One option table serves all subcommands, so the parser accepts these three everywhere.
  // Refusing them here tells the user that, say, "palette swap" with --rgb would not have used the
  // colour.
  if (sub != "set")
    for (const char* option : {"--entry", "--rgb", "--alpha"})
      if (line.Value(option)) throw UsageError("palette " + sub + " takes no " + option);
  if (sub == "export") return Export(line);
  if (sub == "import") return Import(line);
  if (sub == "usage") return Usage(line);
  if (sub == "swap" || sub == "merge") return SwapOrMerge(line, sub == "swap");
  if (sub == "set") return Set(line);
  throw UsageError(std::string("palette needs ") + kSubcommands + ", not \"" + sub + "\"");
}

}  // namespace velmorant::cli
