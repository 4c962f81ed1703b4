/*
 * Shows how much each palette entry is used and lets two entries be swapped or one merged into
 * another. The form reads the shared editor state, recounts pixels only when the load or edit
 * revision has moved, and reports choices through callbacks. The main window's functions below
 * read the chosen entries, ask first, change the pixels and hand the earlier graphics on for undo
 * before they call ScriptEdited. Opened has to run before Refresh does anything, and the side
 * column shows the counts of the last Refresh.
 */
#include "workbench/usage_window.h"

#include <algorithm>
#include <cstdio>

#include "app/main_window.h"
#include "core/text.h"
#include "ui/colour.h"

namespace velmorant {
namespace {

// The list at its first width shows every column, Marks wide enough for
// "unused, same colour as 12 13"; it grows with the window, the column at its
// right keeps its width.
constexpr int kListWidth = 540;
constexpr int kSideWidth = 160;
constexpr int kMinListWidth = 300;
// The vertical positions in FormResize are written for this height; any other height shifts them
// by the difference.
constexpr int kHeight = 430;
constexpr int kMinHeight = 405;

// The order must match the cells and keys that ShowRows builds. The widths add up to 520, so they
// fit in kListWidth with 20 to spare.
std::vector<ui::ListColumn> UsageColumns() {
  return {{"Index", 44}, {"Colour", 50}, {"RGB", 84}, {"Alpha", 48}, {"Pixels", 62}, {"Graphics", 56}, {"Marks", 176}};
}

std::string RgbText(ui::Colour c) {
  return std::to_string(ui::RedOf(c)) + ", " + std::to_string(ui::GreenOf(c)) + ", " + std::to_string(ui::BlueOf(c));
}

// Puts red in the highest bits, so that keys order colours by red, then green, then blue: 1, 2, 3
// gives 65536 + 512 + 3 = 66051.
std::int64_t RgbKey(ui::Colour c) {
  return std::int64_t{ui::RedOf(c)} << 16 | std::int64_t{ui::GreenOf(c)} << 8 | ui::BlueOf(c);
}

}  // namespace

// Joins the marks that apply with ", " and gives "" when none does. An unused transparent entry
// that shares its colour with 12 and 13 gives "unused, transparent, same colour as 12 13". The
// list rows and the status line both use this text.
std::string UsageMarks(const EntryUsage& usage, bool transparent, const std::vector<int>& same_colour) {
  std::string marks;
  const auto add = [&marks](const std::string& mark) { marks += (marks.empty() ? "" : ", ") + mark; };
  if (usage.pixels == 0) add("unused");
  if (transparent) add("transparent");
  if (!same_colour.empty()) {
    std::string others;
    for (const int i : same_colour) others += (others.empty() ? "" : " ") + std::to_string(i);
    add("same colour as " + others);
  }
  return marks;
}

TformUsage::TformUsage(EditorState& state) : state_(state), form_("formUsage", "استخدام الالوان") {
  form_.SetBounds({866, 157, kListWidth + 16 + kSideWidth + 8, kHeight});
  form_.SetResizable(true);
  form_.SetMinimumSize(kMinListWidth + 16 + kSideWidth + 8, kMinHeight);
  lvEntries = &form_.Add<ui::ListView>("lvEntries");
  lvEntries->SetColumns(UsageColumns());
  lvEntries->SwatchColumn = kUsageSwatch;
  lvEntries->MultiSelect = true;
  lblEntry = &form_.Add<ui::Label>("lblEntry");
  lblEntry->AutoSize = false;
  lblEntry->SetCaption("A :");
  lblUsedBy = &form_.Add<ui::Label>("lblUsedBy");
  lblUsedBy->AutoSize = false;
  lblUsedBy->SetCaption("Used by");
  lstGraphics = &form_.Add<ui::ListBox>("lstGraphics");
  lblOther = &form_.Add<ui::Label>("lblOther");
  lblOther->SetCaption("B :");
  cmbOther = &form_.Add<ui::ComboBox>("cmbOther");
  // Items go in by index, so an item's position is its palette index; the swatches set in Refresh
  // follow the same order.
  for (int i = 0; i < 256; ++i) cmbOther->AddItem(std::to_string(i));
  cmbOther->SetItemIndex(0);
  cmdSwap = &form_.Add<ui::Button>("cmdSwap");
  cmdSwap->SetCaption("Swap A and B");
  cmdMerge = &form_.Add<ui::Button>("cmdMerge");
  cmdMerge->SetCaption("Merge A into B");
  // Without a chosen entry there is no A to work on; ShowChosen enables both buttons once there is
  // one.
  for (ui::Button* b : {cmdSwap, cmdMerge}) b->SetEnabled(false);
  // The first layout is called directly, because OnResize is set only after it and the controls
  // have no bounds yet.
  FormResize();
  form_.OnResize = [this] { FormResize(); };

  lvEntries->OnSelect = [this] { EntryChosen(); };
  lvEntries->OnActivate = [this] {
    if (OnEntryActivated && SelectedEntry() >= 0) OnEntryActivated(SelectedEntry());
  };
  lstGraphics->OnClick = [this] {
    const int i = lstGraphics->ItemIndex();
    // The list position is used as an index into graphics_, which ShowChosen fills in the same
    // order as the list.
    if (i >= 0 && static_cast<std::size_t>(i) < graphics_.size() && OnGraphicChosen)
      OnGraphicChosen(graphics_[static_cast<std::size_t>(i)]);
  };
  cmdSwap->OnClick = [this] {
    if (OnSwap) OnSwap();
  };
  cmdMerge->OnClick = [this] {
    if (OnMerge) OnMerge();
  };
}

// The list takes what the window gains; the column beside it keeps its
// size at the right, its graphics list growing downwards.
void TformUsage::FormResize() {
  const ui::Rect b = form_.Bounds();
  // At the first width of 724 the list gets 540, the side column starts at 556 and ends at 716,
  // which leaves a margin of 8.
  const int list_width = std::max(kMinListWidth, b.width - 16 - kSideWidth - 8);
  const int height = std::max(kMinHeight, b.height);
  const int side = 8 + list_width + 8;
  // Negative for a window lower than kHeight: at 405 it is -25, so the graphics list shrinks from
  // 250 to 225 and the controls below it move up.
  const int grown = height - kHeight;
  lvEntries->SetBounds({8, 8, list_width, height - 16});
  lblEntry->SetBounds({side, 8, kSideWidth, 13});
  lblUsedBy->SetBounds({side, 28, kSideWidth, 13});
  lstGraphics->SetBounds({side, 46, kSideWidth, 250 + grown});
  lblOther->SetBounds({side, 312 + grown, 24, 13});
  cmbOther->SetBounds({side + 28, 308 + grown, 72, 21});
  cmdSwap->SetBounds({side, 340 + grown, kSideWidth, 25});
  cmdMerge->SetBounds({side, 372 + grown, kSideWidth, 25});
}

void TformUsage::Opened() { opened_ = true; }

// Does nothing until Opened has run, so a window that was never opened costs no pixel count.
void TformUsage::Refresh(int transparent) {
  if (!opened_) return;
  transparent_ = transparent;
  const std::pair<std::uint64_t, std::uint64_t> revision{state_.LoadRevision, state_.EditRevision};
  // Counting goes through the pixels of the graphics, so it is repeated only for a new revision
  // pair. The rows are rebuilt in either case, because the transparent index can change without a
  // new count being due.
  if (counted_ != revision) {
    usage_ = CountUsage(state_.Graphics, state_.GraphicCount);
    counted_ = revision;
  }
  ShowRows();
  ShowChosen();
  cmbOther->SetSwatches({state_.DisplayPalette.begin(), state_.DisplayPalette.end()});
}

void TformUsage::ShowRows() {
  std::vector<ui::ListRow> rows;
  rows.reserve(256);
  for (int i = 0; i < 256; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const ui::Colour colour = state_.DisplayPalette[at];
    // The top byte of the stored entry is its alpha; the RGB text and the swatch come from the
    // display palette instead.
    const std::uint32_t alpha = state_.PaletteEntries[at] >> 24;
    const EntryUsage& u = usage_[at];
    const std::vector<int> same = SameColourEntries(state_.DisplayPalette, i);
    const bool transparent = i == transparent_;
    // One number for the Marks column, in which unused outweighs the other two together: unused
    // with a shared colour is 5, transparent with a shared colour is 3.
    const std::int64_t marks = (u.pixels == 0 ? 4 : 0) | (transparent ? 2 : 0) | (same.empty() ? 0 : 1);
    // The first list holds the text of the seven columns, the second a number for each of them.
    // The colour key stands there twice, for Colour and for RGB.
    rows.push_back({{std::to_string(i), "", RgbText(colour), std::to_string(alpha), WithThousands(u.pixels),
                     WithThousands(u.graphics), UsageMarks(u, transparent, same)},
                    {i, RgbKey(colour), RgbKey(colour), alpha, static_cast<std::int64_t>(u.pixels), u.graphics, marks},
                    colour});
  }
  lvEntries->SetRows(std::move(rows));
}

// Takes a selection made elsewhere. It updates the side column through ShowChosen rather than
// EntryChosen, so it does not itself report the choice back through OnEntryChosen.
void TformUsage::ShowSelection(const std::vector<int>& entries, int current) {
  const int chosen = SelectedEntry();
  lvEntries->SetSelectedRows(entries, current);
  if (SelectedEntry() != chosen) ShowChosen();
}

void TformUsage::EntryChosen() {
  ShowChosen();
  if (OnEntryChosen) OnEntryChosen(SelectedEntry());
}

void TformUsage::ShowChosen() {
  const int entry = SelectedEntry();
  cmdSwap->SetEnabled(entry >= 0);
  cmdMerge->SetEnabled(entry >= 0);
  // The list and graphics_ are emptied together, so that no list position can refer to a graphic
  // of the entry chosen before.
  if (entry < 0) {
    lblEntry->SetCaption("A :");
    graphics_.clear();
    lstGraphics->ClearItems();
    return;
  }
  const EntryUsage& u = usage_[static_cast<std::size_t>(entry)];
  lblEntry->SetCaption("A : " + std::to_string(entry) + "   " + Counted(u.pixels, "pixel", "pixels"));
  graphics_ = GraphicsUsing(state_.Graphics, state_.GraphicCount, static_cast<std::uint8_t>(entry));
  lstGraphics->ClearItems();
  for (const std::size_t g : graphics_) {
    // An unsigned of 32 bits takes at most 8 hex digits, so with "#" and the terminator 10 of the
    // 16 bytes are used.
    char id[16];
    std::snprintf(id, sizeof id, "#%06X", static_cast<unsigned>(state_.Graphics[g].ID));
    // The list numbers graphics from 1, while graphics_ keeps their positions from 0.
    lstGraphics->AddItem(std::to_string(g + 1) + "  " + id);
  }
}

// ---- the main window's side ----

namespace {

// `transparent` is -1 when no transparent index is in use; it then equals neither entry and the
// extra sentence is left out.
std::string SwapQuestion(int a, int b, int transparent) {
  std::string text = "Swap palette entries " + std::to_string(a) + " and " + std::to_string(b) +
                     "? Every graphic keeps its look, but firmware code that draws with fixed palette indices will "
                     "draw the other colour.";
  if (transparent == a || transparent == b) {
    const int moved_to = transparent == a ? b : a;
    text += " The transparent index moves with its entry, to " + std::to_string(moved_to) + ".";
  }
  return text + " Do you want to continue?";
}

// The callers' a and b differ, so at most one of the two warnings about the transparent index is
// added.
std::string MergeQuestion(int a, int b, int transparent) {
  std::string text = "Merge palette entry " + std::to_string(a) + " into entry " + std::to_string(b) +
                     "? Its pixels take index " + std::to_string(b) + " and its colour; entry " + std::to_string(a) +
                     " stays in the palette, unused. Firmware code that draws with fixed palette indices may still "
                     "use entry " + std::to_string(a) + ".";
  if (transparent == b) text += " Entry " + std::to_string(b) + " is the transparent index: those pixels become transparent.";
  if (transparent == a)
    text += " Entry " + std::to_string(a) + " is the transparent index and stays so: those pixels become visible.";
  return text + " Do you want to continue?";
}

}  // namespace

void TformVelmorantEditor::mnuPLTUsageClick() {
  // Opened comes first, since RefreshUsage would otherwise return without filling the list that
  // the selection is then made in. An entry already chosen is kept; without one the last swatch is
  // taken.
  usage_.Opened();
  RefreshUsage();
  ShowSelection(usage_.SelectedEntry() >= 0 ? usage_.SelectedEntry() : last_swatch_);
  app_.GetBackend().Show(usage_.Form());
}

// Gives -1 when the box is not checked or the tag lies outside 0 to 255.
int TformVelmorantEditor::UsedTransparentIndex() const {
  const std::intptr_t t = shpTranColor->Tag();
  return chkUseTranColor->Checked() && t >= 0 && t < 256 ? static_cast<int>(t) : -1;
}

void TformVelmorantEditor::RefreshUsage() { usage_.Refresh(UsedTransparentIndex()); }

void TformVelmorantEditor::UsageEntryChosen(int entry) {
  // Both views are updated before the check below, so they also learn that no entry is chosen.
  zoom_.MarkIndex(entry);
  RefreshOverview();
  if (entry < 0) return;
  const auto at = static_cast<std::size_t>(entry);
  const EntryUsage& u = usage_.Usage()[at];
  const ui::Colour c = state_.DisplayPalette[at];
  std::string text = "Entry " + std::to_string(entry) + ": RGB " + RgbText(c) + ", alpha " +
                     std::to_string(state_.PaletteEntries[at] >> 24) + "; " + Counted(u.pixels, "pixel", "pixels") +
                     " in " + Counted(u.graphics, "graphic", "graphics");
  const std::string marks = UsageMarks(u, entry == UsedTransparentIndex(), SameColourEntries(state_.DisplayPalette, entry));
  ReportStatus(marks.empty() ? text : text + " (" + marks + ")");
}

void TformVelmorantEditor::UsageGraphicChosen(std::size_t graphic) {
  // Both limits count: the position must lie below GraphicCount and inside the vector.
  if (graphic >= std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size())) return;
  PageControl1->SetActivePage(tsGraphix);
  // The selection has to be set before ListGraphicsClick. OverviewPictureDropped also relies on
  // it, because cmdGFXReplaceClick replaces whichever graphic is selected.
  ListGraphics->SetItemIndex(static_cast<int>(graphic));
  ListGraphicsClick();
}

void TformVelmorantEditor::UsageSwapClick() {
  const int a = usage_.SelectedEntry();
  const int b = usage_.OtherEntry();
  if (a < 0 || b < 0 || state_.Script.empty()) return;
  if (a == b) {
    ReportStatus("A and B are the same entry: nothing to swap");
    return;
  }
  // Another file can be opened while the question is up. The entries asked about then belong to a
  // palette that is gone, so even a Yes does nothing.
  const std::uint64_t loaded = state_.LoadRevision;
  if (Ask(ui::MsgKind::Confirmation, SwapQuestion(a, b, UsedTransparentIndex()), ui::MsgButtons::YesNoDefaultNo) !=
          ui::MsgAnswer::Yes ||
      state_.LoadRevision != loaded)
    return;
  // The count covers graphics only: swapping two entries that no pixel uses reports 0 graphics,
  // although the palette has changed.
  const std::size_t graphics = SwapPaletteEntries(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
  ReportStatus("Swapped palette entries " + std::to_string(a) + " and " + std::to_string(b) + "; " +
               Counted(graphics, "graphic", "graphics") + " changed");
}

void TformVelmorantEditor::UsageMergeClick() {
  const int a = usage_.SelectedEntry();
  const int b = usage_.OtherEntry();
  if (a < 0 || b < 0 || state_.Script.empty()) return;
  if (a == b) {
    ReportStatus("A and B are the same entry: nothing to merge");
    return;
  }
  // Counted afresh from the graphics instead of taken from the window, and before the merge,
  // because afterwards no visible pixel of a is left to report.
  const std::uint64_t pixels = CountUsage(state_.Graphics, state_.GraphicCount)[static_cast<std::size_t>(a)].pixels;
  if (pixels == 0) {
    ReportStatus("Entry " + std::to_string(a) + " is unused: nothing to merge");
    return;
  }
  const std::uint64_t loaded = state_.LoadRevision;
  if (Ask(ui::MsgKind::Confirmation, MergeQuestion(a, b, UsedTransparentIndex()), ui::MsgButtons::YesNoDefaultNo) !=
          ui::MsgAnswer::Yes ||
      state_.LoadRevision != loaded)
    return;
  const std::size_t graphics = MergePaletteEntry(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
  ReportStatus("Merged palette entry " + std::to_string(a) + " into " + std::to_string(b) + ": " +
               Counted(pixels, "pixel", "pixels") + " in " + Counted(graphics, "graphic", "graphics"));
}

// The graphics with a visible pixel of a or b, each handed to the undo step
// before `change` runs on it. Gives how many changed.
std::size_t TformVelmorantEditor::ChangeGraphicsUsing(std::uint8_t a, std::uint8_t b,
                                                      const std::function<bool(TGFX&)>& change) {
  std::vector<std::size_t> touched = GraphicsUsing(state_.Graphics, state_.GraphicCount, a);
  const std::vector<std::size_t> with_b = GraphicsUsing(state_.Graphics, state_.GraphicCount, b);
  touched.insert(touched.end(), with_b.begin(), with_b.end());
  std::sort(touched.begin(), touched.end());
  // A graphic that uses both entries is found twice. With a in graphics 0 and 2 and b in 2 and 5,
  // the result is 0, 2, 5; without this step a swap would run on graphic 2 twice and cancel
  // itself.
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  std::size_t changed = 0;
  for (const std::size_t i : touched) {
    // The copy has to be taken before `change` overwrites the pixels. It is handed on only if
    // `change` reports a difference, so an unchanged graphic adds nothing to the undo step.
    TGFX before = state_.Graphics[i];
    if (!change(state_.Graphics[i])) continue;
    KeepGraphicBefore(GraphicEdit{i, std::move(before)});
    ++changed;
  }
  return changed;
}

// Swaps the pixel indices and the palette entries alike, so each visible pixel finds its old
// colour at its new index. It goes on when no graphic changed, because the palette itself still
// does.
std::size_t TformVelmorantEditor::SwapPaletteEntries(std::uint8_t a, std::uint8_t b) {
  if (a == b) return 0;
  const std::size_t changed = ChangeGraphicsUsing(a, b, [a, b](TGFX& g) { return SwapPixelIndices(g, a, b); });
  std::swap(state_.PaletteEntries[a], state_.PaletteEntries[b]);
  std::swap(state_.LoadedPalette[a], state_.LoadedPalette[b]);
  std::swap(state_.DisplayPalette[a], state_.DisplayPalette[b]);
  PaintSwatch(a, state_.DisplayPalette[a]);
  PaintSwatch(b, state_.DisplayPalette[b]);
  // The transparent colour stays with its entry, so that every picture
  // looks as it did.
  const std::intptr_t t = shpTranColor->Tag();
  // The tag moves whether or not the transparent colour is in use, although SwapQuestion mentions
  // the move only when it is.
  if (t == a || t == b) shpTranColor->SetTag(t == a ? b : a);
  // A colour in use must not land where the next imported colour goes.
  const int last = std::max(a, b);
  // With PaletteTop at 10, swapping 3 and 200 raises it to 201; swapping 3 and 5 leaves it at 10.
  if (last >= state_.PaletteTop) state_.PaletteTop = last + 1;
  ScriptEdited();
  ListGraphicsClick();
  return changed;
}

// Changes pixels only: the palette, PaletteTop and the transparent index stay as they are, and
// `from` keeps its colour.
std::size_t TformVelmorantEditor::MergePaletteEntry(std::uint8_t from, std::uint8_t to) {
  if (from == to) return 0;
  const std::size_t changed =
      ChangeGraphicsUsing(from, from, [from, to](TGFX& g) { return MergePixelIndex(g, from, to); });
  // Without a changed graphic nothing at all was altered, so the script is not marked as edited.
  if (changed == 0) return 0;
  ScriptEdited();
  ListGraphicsClick();
  return changed;
}

}  // namespace velmorant
