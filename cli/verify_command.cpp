// velmorant-cli verify FILE...
#include <iostream>

#include "block/gui_block.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/headless_editor.h"
#include "cli/describe.h"
#include "script/chunks.h"
#include "script/rle.h"

namespace velmorant::cli {
namespace {

// Checks files without changing them and prints one verdict for each check. VerifyFile opens a
// path in a windowless editor and passes the result through a fixed row of checks, from finding
// the block, through its header fields and payload, to the graphics. The last check assembles the
// script again and parses it in a second editor. A check that does not apply gives Skip, which
// does not count as a failure. RunVerify goes through all the files and joins their results into
// one exit code.
constexpr const char* kVerifyUsage =
    "Usage: velmorant-cli verify FILE...\n"
    "Checks each FILE: the GUI block's CRC and size field, that its script inflates and parses,\n"
    "that every graphic decodes to its pixel size, and that the script assembled again from what\n"
    "was read gives the same graphics and palette. Prints PASS, FAIL or SKIP (not applicable)\n"
    "for each check. Exit code 0 when nothing failed in any FILE, 1 otherwise.\n";

// Skip is kept apart from Pass so that a bare script does not seem to have a good CRC. For the
// exit code only Fail matters.
enum class Verdict { Pass, Fail, Skip };

struct Check {
  std::string name;
  Verdict verdict;
  std::string detail;
};

// True for the kinds that have a block header. The CRC, size and payload checks ask this first,
// because a bare script has none of those fields.
bool IsBlock(const OpenedFile& file) { return file.kind == FileKind::Firmware || file.kind == FileKind::Block; }

// The switch names each kind and has no default, so a compiler can warn when a new kind is added.
// None leaves it by the break and ends in the failure below.
Check FoundCheck(const OpenedFile& file) {
  switch (file.kind) {
    case FileKind::Firmware: return {"found", Verdict::Pass, "GUI block at " + Hex32(file.block_offset)};
    case FileKind::Block: return {"found", Verdict::Pass, "the file is a GUI block"};
    case FileKind::Script: return {"found", Verdict::Pass, "the file is a bare script"};
    case FileKind::None: break;
  }
  return {"found", Verdict::Fail, "no GUI block signature and no script tag"};
}

Check CrcCheck(const OpenedFile& file) {
  if (!IsBlock(file)) return {"crc", Verdict::Skip, "no GUI block"};
  const BlockCrc& crc = file.crc;
  return {"crc", crc.Ok() ? Verdict::Pass : Verdict::Fail,
          "stored " + Hex32(crc.stored) + ", computed " + Hex32(crc.computed)};
}

// The size field counts the bytes from offset 16 to the payload's end: at
// least the 112 bytes of the fixed fields, and no more than the file holds.
Check SizeCheck(const OpenedFile& file) {
  if (!IsBlock(file)) return {"size", Verdict::Skip, "no GUI block"};
  const std::uint32_t size = file.size_field;
  // Counted from the block's start and not from the file's, as a block inside an image has other
  // data before it.
  const std::uint64_t available = file.size - file.block_offset;
  std::string detail = "size field " + std::to_string(size) + ", " + std::to_string(available) +
                       " bytes from the signature to the end of the file";
  // The limits are tried in turn and the first one broken is reported. A size field of 112 passes
  // this one and then needs 128 bytes from the signature on, because the field leaves out the
  // first 16.
  if (size < 112) return {"size", Verdict::Fail, detail + "; less than the 112 bytes of the header fields"};
  // The sum is made in 64 bits. In 32 bits a size field of 0xFFFFFFFF plus 16 would wrap round to
  // 15 and seem to fit.
  if (16 + std::uint64_t{size} > available) return {"size", Verdict::Fail, detail + "; the block runs past the end"};
  // 65535 is the largest value that passes. A larger field fails even when the file is long enough
  // to hold the block.
  if (size > 0xFFFF) return {"size", Verdict::Fail, detail + "; more than the 16 bits that are read"};
  return {"size", Verdict::Pass, detail};
}

Check PayloadCheck(const OpenedFile& file, const EditorState& state) {
  if (!IsBlock(file)) return {"payload", Verdict::Skip, "no GUI block"};
  if (!file.compressed) return {"payload", Verdict::Pass, "plain script, nothing to inflate"};
  // Opening the file already tried to inflate the payload, so this check reads the recorded error
  // instead of inflating again. It matters only for a compressed block; a plain one has returned
  // above.
  if (!file.open_error.empty()) return {"payload", Verdict::Fail, file.open_error};
  return {"payload", Verdict::Pass, "inflates to " + std::to_string(state.Script.size()) + " bytes"};
}

// Reads the parser's result from the window's menu: the palette item is enabled when a palette was
// found, the script menu when there is something to work on. The palette is asked first, so a
// script lacking both reports "no palette".
Check ScriptCheck(const OpenedFile& file, HeadlessEditor& editor) {
  if (!file.script_found) return {"script", Verdict::Skip, "no script"};
  TformVelmorantEditor& window = editor.Window();
  if (!window.mnuPLTExtract->Enabled()) return {"script", Verdict::Fail, "no palette"};
  if (!window.mnuScript->Enabled()) return {"script", Verdict::Fail, "no graphics"};
  return {"script", Verdict::Pass,
          "palette and " + std::to_string(editor.State().GraphicCount) + " graphics"};
}

Check DecodeCheck(const OpenedFile& file, const EditorState& state) {
  if (!file.script_found || state.GraphicCount == 0) return {"graphics", Verdict::Skip, "no graphics"};
  // Gathers all the graphics that fail into one detail text, separated by commas, so a damaged
  // file can be judged from a single run.
  std::string bad;
  for (std::uint32_t i = 0; i < state.GraphicCount && i < state.Graphics.size(); ++i) {
    const TGFX& g = state.Graphics[i];
    if (DecodesWhole(g)) continue;
    bad += (bad.empty() ? "" : ", ") + Hex32(g.ID) + " gives " +
           std::to_string(RleDescribedLength(g.Encoded, g.EncodedSize)) + " of " + std::to_string(g.PixelSize) +
           " bytes";
  }
  if (!bad.empty()) return {"graphics", Verdict::Fail, "do not decode: " + bad};
  return {"graphics", Verdict::Pass, std::to_string(state.GraphicCount) + " decode to their pixel size"};
}

// What differs between the graphics and palette of two parses, or "".
std::string Difference(const EditorState& first, const EditorState& second) {
  // Compared first because the loop below uses one index for both tables, which makes sense only
  // when the counts agree.
  if (first.GraphicCount != second.GraphicCount)
    return std::to_string(second.GraphicCount) + " graphics instead of " + std::to_string(first.GraphicCount);
  for (std::uint32_t i = 0; i < first.GraphicCount; ++i) {
    const TGFX& a = first.Graphics[i];
    const TGFX& b = second.Graphics[i];
    // The encoded bytes are not compared. An assembler may pack the same pixels in another way,
    // and the result still counts as the same graphic.
    if (a.ID != b.ID || a.Width != b.Width || a.Height != b.Height || a.RowPad != b.RowPad ||
        a.PixelSize != b.PixelSize || a.Pixels != b.Pixels)
      return "graphic " + std::to_string(i + 1) + " (ID " + Hex32(a.ID) + ") differs";
  }
  // All 256 entries count, whether a graphic uses them or not. The number in the message starts at
  // 0, while a graphic is numbered from 1 next to its ID.
  for (int i = 0; i < 256; ++i)
    if (first.PaletteEntries[i] != second.PaletteEntries[i]) return "palette entry " + std::to_string(i) + " differs";
  return "";
}

// The window's assembler, then its parser on a second window.
Check RoundTripCheck(const OpenedFile& file, HeadlessEditor& editor) {
  if (!file.script_found || !editor.Window().mnuScript->Enabled())
    return {"round trip", Verdict::Skip, "no script with a palette and graphics"};
  Bytes assembled;
  editor.Run([&] { assembled = editor.Window().AssembleScript(); });
  // A fresh editor, so that what the second parse finds cannot be mixed with what the first one
  // left in the state.
  HeadlessEditor again;
  again.Run([&] { again.Window().ParseScript(assembled); });
  // The boxes are counted here and not reported, since they concern the assembled script and not
  // the user's file. They become part of the verdict instead.
  const std::size_t boxes = again.Backend().Messages().size() + again.Backend().ErrorBoxes().size();
  std::string difference = Difference(editor.State(), again.State());
  // A concrete difference says more than the fact that a message appeared, so the message is named
  // only when both parses agree.
  if (difference.empty() && boxes > 0) difference = "parsing the assembled script showed a message";
  if (!difference.empty()) return {"round trip", Verdict::Fail, difference};
  return {"round trip", Verdict::Pass, "the assembled script (" + std::to_string(assembled.size()) +
                                           " bytes) gives the same graphics and palette"};
}

const char* VerdictText(Verdict v) { return v == Verdict::Pass ? "PASS" : v == Verdict::Fail ? "FAIL" : "SKIP"; }

// Prints the checks of one file; true when none failed.
bool VerifyFile(const std::string& path, bool labelled) {
  // With several files the path goes in front of the editor's messages and above the verdicts, so
  // that both can be matched to their file. A single file needs no label.
  HeadlessEditor editor(labelled ? path + ": " : "");
  if (labelled) std::cout << path << '\n';
  const std::optional<OpenedFile> file = OpenInWindow(editor, path);
  if (!file) {
    std::cout << "FAIL  read: the file cannot be read\n";
    return false;
  }
  // The checks are evaluated in the order listed, and each decides for itself whether it applies.
  // All of them run even after a failure, so the output has the same lines for each file that
  // could be read.
  const Check checks[] = {FoundCheck(*file),
                          CrcCheck(*file),
                          SizeCheck(*file),
                          PayloadCheck(*file, editor.State()),
                          ScriptCheck(*file, editor),
                          DecodeCheck(*file, editor.State()),
                          RoundTripCheck(*file, editor)};
  bool passed = true;
  for (const Check& c : checks) {
    std::cout << VerdictText(c.verdict) << "  " << c.name << ": " << c.detail << '\n';
    passed = passed && c.verdict != Verdict::Fail;
  }
  return passed;
}

}  // namespace

int RunVerify(const Arguments& args) {
  const CommandLine line = ParseCommandLine(args, {"--help"}, {});
  if (line.Has("--help")) {
    std::cout << kVerifyUsage;
    return kExitOk;
  }
  if (line.files.empty()) throw UsageError("verify needs at least one FILE");
  bool all_passed = true;
  for (std::size_t i = 0; i < line.files.size(); ++i) {
    if (i > 0) std::cout << '\n';
    // VerifyFile stands on the left of the && on purpose: the other way round, the first failure
    // would keep the remaining files from being checked.
    all_passed = VerifyFile(line.files[i], line.files.size() > 1) && all_passed;
  }
  std::cout.flush();
  return all_passed ? kExitOk : kExitFailed;
}

}  // namespace velmorant::cli
