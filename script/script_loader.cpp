// Loading a script into the editor, and assembling one from it.
#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "script/chunks.h"

namespace velmorant {
namespace {

// "001 - ID :  : 0000012C": the number at least 3 digits, the ID in hex.
std::string ListEntry(std::uint32_t number, std::uint32_t id) {
  // The longest text is 10 digits, 11 fixed characters, 8 hex digits and the final zero, 30 bytes
  // in all, so 48 is enough.
  char text[48];
  std::snprintf(text, sizeof text, "%03u - ID :  : %08X", number, id);
  return text;
}

// The first index of the run of equal colours that ends the palette.
std::int32_t TrailingRunStart(const std::array<std::uint32_t, 256>& colours) {
  // If only entries 200 to 255 share a colour, the result is 200; with all 256 equal it is 0, and
  // with a distinct last entry 255.
  std::int32_t top = 255;
  while (top > 0 && colours[top] == colours[top - 1]) --top;
  return top;
}

// Pairs i < j <= top of equal colours.
unsigned SameColourPairs(const std::array<std::uint32_t, 256>& colours, std::int32_t top) {
  if (top <= 0) return 0;
  // Sorted, each run of k equal colours makes k (k - 1) / 2 pairs.
  std::array<std::uint32_t, 256> sorted = colours;
  // The end iterator lies one past `top`, as `top` itself takes part. Given TrailingRunStart's
  // result, just one colour of the trailing run is counted, so the filler adds no pairs of its
  // own.
  const auto end = sorted.begin() + std::min<std::int32_t>(top, 255) + 1;
  std::sort(sorted.begin(), end);
  unsigned pairs = 0;
  for (auto run = sorted.begin(); run != end;) {
    const auto next = std::upper_bound(run, end, *run);
    const auto k = static_cast<unsigned>(next - run);
    // Three equal colours give 3 * 2 / 2 = 3 pairs, a single colour gives 0.
    pairs += k * (k - 1) / 2;
    run = next;
  }
  return pairs;
}

std::string TooManyGraphicsText(std::uint32_t read) {
  return "Too many graphics: only the first " + std::to_string(read) +
         " were read. A script may hold at most " + std::to_string(kMaxGraphics) + " graphics, " +
         std::to_string(kMaxGraphicsBytes >> 20) + " MiB of pixels, and no more code than its own size.";
}

}  // namespace

void TformVelmorantEditor::ParseScript(const Bytes& script) {
  // Disabled before anything is read, so that an early return below leaves the commands it did not
  // reach switched off.
  for (ui::MenuItem* item : {mnuGFX, mnuPLTExtract, mnuPLTReset, mnuPLTSaveFile, mnuPLTLoadFile, mnuScript,
                             mnuScriptInsert, mnuCreateGUIfile, mnuCopyGraphic, mnuPasteGraphic})
    item->SetEnabled(false);
  state_.Script = script;
  state_.GraphicCount = 0;
  StartNewHistory();
  palette_open_ = false;
  SelectEntries({}, -1);

  const std::optional<PaletteEntries> palette = ReadPalette(state_.Script);
  if (!palette) {
    Ask(ui::MsgKind::Error, "No palette!", ui::MsgButtons::Yes);
    lblPLTNumColor->SetCaption("Palette : 0 colours");
    return;
  }
  LoadPaletteEntries(*palette);
  // Must follow LoadPaletteEntries, which puts the index of a transparent entry into this tag.
  zoom_.StartIndices(static_cast<int>(shpTranColor->Tag()));
  mnuPLTExtract->SetEnabled(true);
  mnuPLTReset->SetEnabled(true);
  mnuPLTSaveFile->SetEnabled(true);
  mnuPLTLoadFile->SetEnabled(true);
  mnuPLTUsage->SetEnabled(true);
  mnuPLTEditEntry->SetEnabled(true);
  palette_open_ = true;
  // Needs the DisplayPalette just filled. The index of the trailing run is also the number of
  // colours before it: 200 means entries 0 to 199.
  state_.PaletteTop = TrailingRunStart(state_.DisplayPalette);
  lblPLTNumColor->SetCaption("palette : " + std::to_string(state_.PaletteTop) + " colours");
  lblSameColourInPLT->SetCaption("Same colours in the palette: " +
                                 std::to_string(SameColourPairs(state_.DisplayPalette, state_.PaletteTop)));
  ListGraphics->ClearItems();

  // Without graphics the palette stays loaded and its commands stay enabled; only the graphics
  // part is skipped.
  if (FindTag(state_.Script, kXfgTag) == kNotFound) {
    Ask(ui::MsgKind::Error, "No graphics!", ui::MsgButtons::Yes);
    lblGFXNum->SetCaption("Graphics : 0 items");
    return;
  }
  GraphicsScan scan = ScanGraphics(state_.Script);
  if (!scan.graphics.empty()) state_.Graphics.clear();
  for (ReadGraphic& read : scan.graphics) {
    ++state_.GraphicCount;
    // Asked before the move below takes the graphic out of `read`. A graphic that fails to decode
    // is still kept, and is listed once the message is answered.
    const bool ok = read.DecodedOk();
    state_.Graphics.push_back(std::move(read.graphic));
    // If another script was loaded while the message was open, state_ belongs to that load, and
    // going on would mix this scan's graphics into it.
    if (!ok && !AskAndStillLoaded(ui::MsgKind::Plain, "Erreur de décompression", ui::MsgButtons::Ok)) return;
    ListGraphics->AddItem(ListEntry(state_.GraphicCount, state_.Graphics.back().ID));
  }
  if (scan.over_limit &&
      !AskAndStillLoaded(ui::MsgKind::Error, TooManyGraphicsText(state_.GraphicCount), ui::MsgButtons::Yes))
    return;

  ListGraphics->SetItemIndex(0);
  // Called directly so that the first graphic is handled as if it had been clicked in the list.
  ListGraphicsClick();
  if (tsGraphix->Showing()) ListGraphics->SetFocus();
  lblGFXNum->SetCaption("Graphics : " + std::to_string(state_.GraphicCount) + " items");
  // Graphics commands come on last, after every return above.
  chkUseTranColor->SetEnabled(true);
  mnuGFX->SetEnabled(true);
  mnuCopyGraphic->SetEnabled(true);
  mnuPasteGraphic->SetEnabled(true);
  mnuScript->SetEnabled(true);
}

std::int32_t TformVelmorantEditor::PaletteTopOf(const std::array<std::uint32_t, 256>& colours) {
  return TrailingRunStart(colours);
}

// Compares LoadRevision before and after the message. On false the caller must stop without
// touching state_ again.
bool TformVelmorantEditor::AskAndStillLoaded(ui::MsgKind kind, const std::string& text, ui::MsgButtons buttons) {
  const std::uint64_t loaded = state_.LoadRevision;
  Ask(kind, text, buttons);
  return state_.LoadRevision == loaded;
}

Bytes TformVelmorantEditor::AssembleScript() {
  // GraphicCount is passed beside the vector because ParseScript resets the count at once but
  // clears Graphics only when a scan finds some.
  return velmorant::AssembleScript(state_.Graphics, state_.GraphicCount, state_.PaletteEntries, state_.Script);
}

}  // namespace velmorant
