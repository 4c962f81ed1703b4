// The colour usage window on the headless backend: its counts, sorting,
// the chosen entry's graphics and zoom marks, and swap and merge as undoable
// edits that leave the pictures as they were.
#include <gmock/gmock.h>

#include <algorithm>
#include <map>

#include "core/text.h"
#include "editor_fixture.h"
#include "workbench/palette_usage.h"
#include "workbench/usage_window.h"

namespace velmorant::testing {
namespace {

// Everything a swap, a merge, an undo or a redo may touch.
struct Snapshot {
  // The palette as the editor state keeps it in three arrays. A swap has to restore each of them,
  // so they are compared separately and not just the one on screen.
  std::array<std::uint32_t, 256> entries, loaded, display;
  // The encoded bytes are kept beside the raw indices, so an undo that restored the pixels but
  // left a stale encoding would still show as a difference.
  std::vector<Bytes> pixels, codes;
  std::vector<ui::Colour> fills;
  std::intptr_t transparent;
  std::int32_t top;
  std::string caption;
  bool operator==(const Snapshot&) const = default;
};

// The tests drive the window through the headless backend's controls and then read the editor
// state. Messages come from the backend's log, so a test that checks for silence clears that log
// first.
class UsageTest : public EditorTest {
 protected:
  TformUsage& Usage() { return form.Usage(); }
  // Two graphics over greys (entry 9 transparent): pad bytes hold 5, which
  // no visible pixel of the first graphic uses.
  void OpenTwoGraphics() {
    // Entries 101 and up repeat the grey of entry 100, which gives long lists of shared colours.
    // Alpha 0 makes entry 9 the transparent one.
    PaletteEntries palette = GreysUpTo(100);
    palette[9] = GreyEntry(9, 0);
    palette[12] = GreyEntry(3);  // the grey of entry 3
    // Rows are padded to four bytes, so the first graphic stores 5 visible bytes and 3 pad bytes
    // per row. Visible pixels: entry 3 has 2 x 3 = 6 here and 2 on the diagonal of the second
    // graphic, entry 9 has 3 x 3 = 9, entry 12 has 8 - 2 = 6.
    OpenBytes("u.GUI", MakeScript({MakeGraphic(1, 5, 3, [](int x, int) { return std::uint8_t(x < 2 ? 3 : 9); }, 5),
                                   MakeGraphic(2, 4, 2, [](int x, int y) { return std::uint8_t(x == y ? 3 : 12); })},
                                  palette));
    backend.Choose(*form.mnuPLTUsage);
    // Drops what opening logged, so later message counts start from zero.
    backend.ClearLogs();
  }
  Snapshot Take() {
    // The values follow the member order of Snapshot; the three empty braces are pixels, codes and
    // fills, which the loops below fill.
    Snapshot s{state.PaletteEntries, state.LoadedPalette, state.DisplayPalette, {}, {}, {},
               form.shpTranColor->Tag(), state.PaletteTop, form.Form().Caption()};
    for (const TGFX& g : state.Graphics) {
      s.pixels.push_back(g.Pixels);
      s.codes.push_back(g.Encoded);
    }
    for (const ui::Shape* swatch : state.Swatches) s.fills.push_back(swatch->BrushColour());
    return s;
  }
  // The colour each visible pixel of every graphic shows.
  std::vector<std::vector<ui::Colour>> Looks() {
    std::vector<std::vector<ui::Colour>> looks;
    for (std::uint32_t i = 0; i < state.GraphicCount; ++i) {
      const ui::IndexedPicture p = form.IndexedPictureOf(i);
      std::vector<ui::Colour> look;
      // Looks the index up in the palette and puts alpha in the top byte. An index that moves
      // together with its palette entry therefore compares equal, while a changed colour or alpha
      // does not.
      for (const std::uint8_t index : p.indices) look.push_back(p.colours[index] | ui::Colour{p.alpha[index]} << 24);
      looks.push_back(look);
    }
    return looks;
  }
  // In a merge, a is the entry given up and b the one that receives its pixels. The answer is
  // queued before the click because the question is asked while the click is being handled.
  void SwapOrMerge(int a, int b, bool swap, ui::MsgAnswer answer = ui::MsgAnswer::Yes) {
    backend.Select(*Usage().lvEntries, a);
    backend.Select(*Usage().cmbOther, b);
    backend.QueueAnswer(answer);
    backend.Click(swap ? *Usage().cmdSwap : *Usage().cmdMerge);
  }
  // Rows() is indexed by entry number; the order on screen after a sort is read from Order()
  // instead.
  const ui::ListRow& Row(int entry) { return Usage().lvEntries->Rows()[static_cast<std::size_t>(entry)]; }
};

// The counts agree with a count over the pictures the PNG export gives of
// the sample's graphics, which hold no pad bytes.
TEST_F(UsageTest, CountsAgreeWithTheExportedPixelsOfTheSample) {
  Open(std::string(VELMORANT_SAMPLES_DIR) + "/demo.bin");
  backend.Choose(*form.mnuPLTUsage);
  std::array<std::uint64_t, 256> pixels{};
  std::array<std::uint32_t, 256> graphics{};
  for (std::uint32_t i = 0; i < state.GraphicCount; ++i) {
    // Counting per graphic first lets each index add one to its graphics total, however many of
    // its pixels the graphic holds.
    std::map<std::uint8_t, int> seen;
    for (const std::uint8_t index : form.IndexedPictureOf(i).indices) ++seen[index];
    for (const auto& [index, n] : seen) {
      pixels[index] += static_cast<std::uint64_t>(n);
      ++graphics[index];
    }
  }
  // With no graphics open both sides would be zero and the comparison would pass without testing
  // anything.
  ASSERT_GT(state.GraphicCount, 20u);
  for (int e = 0; e < 256; ++e) {
    SCOPED_TRACE(e);
    EXPECT_EQ(Usage().Usage()[static_cast<std::size_t>(e)].pixels, pixels[static_cast<std::size_t>(e)]);
    EXPECT_EQ(Usage().Usage()[static_cast<std::size_t>(e)].graphics, graphics[static_cast<std::size_t>(e)]);
    EXPECT_EQ(Row(e).cells[kUsagePixels], WithThousands(pixels[static_cast<std::size_t>(e)]));
  }
}

TEST_F(UsageTest, RowsShowColourAlphaCountsAndMarksAndSortByAnyColumn) {
  OpenTwoGraphics();
  ui::ListView& list = *Usage().lvEntries;
  ASSERT_EQ(list.Rows().size(), 256u);
  // Entry 3: 6 + 2 pixels; entry 5 only in pad bytes; 9 transparent.
  EXPECT_EQ(Row(3).cells, (std::vector<std::string>{"3", "", "3, 3, 3", "255", "8", "2", "same colour as 12"}));
  EXPECT_EQ(Row(3).swatch, Grey(3));
  EXPECT_EQ(Row(5).cells[kUsageMarks], "unused");
  EXPECT_EQ(Row(9).cells[kUsageAlpha], "0");
  EXPECT_EQ(Row(9).cells[kUsageMarks], "transparent");
  EXPECT_EQ(Row(9).cells[kUsagePixels], "9");
  // Only the first 31 characters are compared, up to the blank after 101, because the list of
  // equal greys runs on.
  EXPECT_EQ(Row(150).cells[kUsageMarks].substr(0, 31), "unused, same colour as 100 101 ");

  backend.ClickHeading(list, kUsagePixels);
  EXPECT_EQ(list.Order().front(), 0) << "ascending: the unused first, by index";
  backend.ClickHeading(list, kUsagePixels);
  EXPECT_TRUE(list.SortDescending());
  // 9, 8 and 6 pixels, in falling order.
  EXPECT_EQ(std::vector<int>(list.Order().begin(), list.Order().begin() + 3), (std::vector<int>{9, 3, 12}));
  backend.ClickHeading(list, kUsageMarks);
  // A click on a different heading starts ascending again, although the previous column was
  // descending.
  EXPECT_FALSE(list.SortDescending());
  // As text, "same colour as 12" comes before the "same colour as 3" of entry 12, and before
  // "transparent" and "unused".
  EXPECT_EQ(list.Order().front(), 3) << "a shared colour, used";
  // Chosen while the list is in marks order, then sorted anew: 12 is an entry number, not a row
  // position.
  backend.Select(list, 12);
  backend.ClickHeading(list, kUsageIndex);
  EXPECT_EQ(list.Selected(), 12) << "the selection stays with its entry";
}

TEST_F(UsageTest, ChoosingAnEntryListsItsGraphicsMarksItsPixelsAndShowsTheFigures) {
  OpenTwoGraphics();
  backend.Choose(*form.mnuGFXZoom);
  backend.Select(*Usage().lvEntries, 12);
  EXPECT_EQ(Usage().GraphicsShown(), (std::vector<std::size_t>{1}));
  EXPECT_EQ(Usage().lstGraphics->Items(), (std::vector<std::string>{"2  #000002"}));
  EXPECT_EQ(form.Zoom().Look().marked, 12);
  EXPECT_EQ(form.StatusBar1->Text(),
            "Entry 12: RGB 3, 3, 3, alpha 255; 6 pixels in 1 graphic (same colour as 3)");
  // Row 0 of this list stands for graphic index 1, the only one using entry 12, so the row has to
  // be translated before the main list and the zoom window follow.
  backend.Select(*Usage().lstGraphics, 0);
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 1);
  EXPECT_EQ(form.Zoom().Shown(), 1);
  EXPECT_TRUE(backend.Messages().empty());
}

TEST_F(UsageTest, FollowsEveryEditAndUndo) {
  OpenTwoGraphics();
  backend.Choose(*form.mnuGFXZoom);
  form.Zoom().ChooseTool(DrawingTool::Fill);
  form.Zoom().StartIndices(9);  // left button: index 0
  backend.MouseDown(*form.Zoom().imgZoom, ui::kLeft | ui::kShift, 1, 1);  // every pixel of 3 in graphic 1
  // The 6 pixels of the first graphic went to index 0; the 2 in the second graphic stay.
  EXPECT_EQ(Row(3).cells[kUsagePixels], "2");
  EXPECT_EQ(Row(0).cells[kUsagePixels], "6");
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(Row(3).cells[kUsagePixels], "8");
  EXPECT_EQ(Row(0).cells[kUsageMarks], "unused");
}

TEST_F(UsageTest, SwapKeepsEveryPictureAndTwiceIsNoChange) {
  OpenTwoGraphics();
  const Snapshot opened = Take();
  const auto looks = Looks();
  SwapOrMerge(3, 9, true);
  ASSERT_EQ(backend.Messages().size(), 1u);
  EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::YesNoDefaultNo);
  EXPECT_THAT(backend.Messages()[0].text, ::testing::HasSubstr("fixed palette indices"));
  EXPECT_THAT(backend.Messages()[0].text, ::testing::HasSubstr("The transparent index moves with its entry, to 3."));
  EXPECT_EQ(Looks(), looks);
  EXPECT_EQ(state.DisplayPalette[9], Grey(3));
  EXPECT_EQ(form.shpTranColor->Tag(), 3);
  // The top-left pixel was 3. The pixel takes the new index while the palette entry moves the
  // other way, which is why the looks above are unchanged.
  EXPECT_EQ(state.Graphics[0].Pixels[0], 9);
  EXPECT_EQ(state.Graphics[0].Pixels[5], 5) << "pad bytes stay";
  EXPECT_EQ(form.Form().Caption().front(), '*');
  EXPECT_EQ(Row(9).cells[kUsagePixels], "8") << "the window follows";
  EXPECT_EQ(form.StatusBar1->Text(), "Swapped palette entries 3 and 9; 2 graphics changed");
  SwapOrMerge(3, 9, true);
  // The comparison includes the caption and the encoded bytes, so the asterisk is gone again even
  // though both swaps remain as steps in the history.
  EXPECT_EQ(Take(), opened);
  EXPECT_EQ(form.History().Count(), 2u);
}

TEST_F(UsageTest, NoToTheQuestionChangesNothing) {
  OpenTwoGraphics();
  const Snapshot opened = Take();
  // Swap and merge each ask their own question, so both refusals are tried.
  for (const bool swap : {true, false}) {
    SwapOrMerge(3, 12, swap, ui::MsgAnswer::No);
    EXPECT_EQ(Take(), opened);
  }
  EXPECT_FALSE(form.CanUndo());
}

TEST_F(UsageTest, MergeMovesThePixelsAndKeepsTheEntry) {
  OpenTwoGraphics();
  SwapOrMerge(12, 3, false);
  ASSERT_EQ(backend.Messages().size(), 1u);
  EXPECT_THAT(backend.Messages()[0].text, ::testing::HasSubstr("entry 12 stays in the palette, unused"));
  EXPECT_EQ(Row(12).cells[kUsageMarks], "unused, same colour as 3");
  // 8 pixels of its own plus the 6 taken from entry 12.
  EXPECT_EQ(Row(3).cells[kUsagePixels], "14");
  EXPECT_EQ(state.DisplayPalette[12], Grey(3));
  EXPECT_EQ(form.StatusBar1->Text(), "Merged palette entry 12 into 3: 6 pixels in 1 graphic");
  // Without this the first merge's question would still be in the log and the check for no message
  // would fail.
  backend.ClearLogs();
  SwapOrMerge(12, 3, false);  // unused now: no question, no step
  EXPECT_TRUE(backend.Messages().empty());
  EXPECT_EQ(form.History().Count(), 1u);
}

// Undo and redo from the menu, and with Ctrl+Z and Ctrl+Y while the usage
// window has the focus.
TEST_F(UsageTest, UndoAndRedoRestoreByteForByte) {
  OpenTwoGraphics();
  const Snapshot opened = Take();
  SwapOrMerge(3, 200, true);
  const Snapshot swapped = Take();
  // After the swap entry 3 holds the grey from 200, so this merge does alter the picture. That
  // keeps the three snapshots distinct, and an undo that went one step too far or too few would be
  // noticed.
  SwapOrMerge(9, 3, false);
  const Snapshot merged = Take();
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(Take(), swapped);
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(Take(), opened);
  backend.Choose(*form.mnuRedo);
  EXPECT_EQ(Take(), swapped);
  backend.Choose(*form.mnuRedo);
  EXPECT_EQ(Take(), merged);
  EXPECT_TRUE(backend.PressKey(Usage().Form(), "Ctrl+Z"));
  EXPECT_EQ(Take(), swapped);
  EXPECT_TRUE(backend.PressKey(Usage().Form(), "Ctrl+Y"));
  EXPECT_EQ(Take(), merged);
  // A key with no command in this window is reported as not handled.
  EXPECT_FALSE(backend.PressKey(Usage().Form(), "Q"));
}

// "B :" shows each entry's colour beside its number, as the palette is now.
TEST_F(UsageTest, OtherEntryListShowsEachEntrysSwatch) {
  OpenTwoGraphics();
  ASSERT_EQ(Usage().cmbOther->Swatches().size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Usage().cmbOther->Swatches()[static_cast<std::size_t>(i)], state.DisplayPalette[static_cast<std::size_t>(i)]) << i;
  SwapOrMerge(3, 200, true);
  EXPECT_EQ(Usage().cmbOther->Swatches()[3], state.DisplayPalette[3]);
  // Entry 200 now has the grey that entry 3 had, so the swatches must be refreshed after the swap
  // and not only when the window opens.
  EXPECT_EQ(Usage().cmbOther->Swatches()[200], Grey(3));
}

// The list takes what the window gains; the side column stays at the right.
TEST_F(UsageTest, ListGrowsWithTheWindowAboveItsMinimum) {
  OpenTwoGraphics();
  ui::Form& window = Usage().Form();
  EXPECT_TRUE(window.Resizable());
  // Copied as numbers before the resize, since window is a reference and its bounds change below.
  const int width = window.Bounds().width, height = window.Bounds().height;
  const ui::Rect list = Usage().lvEntries->Bounds();
  int columns = 0;
  for (const ui::ListColumn& c : Usage().lvEntries->Columns()) columns += c.width;
  // The columns fit side by side at the opening size.
  EXPECT_GE(list.width, columns);
  backend.Resize(window, width + 200, height + 100);
  EXPECT_EQ(Usage().lvEntries->Bounds().width, list.width + 200);
  EXPECT_EQ(Usage().lvEntries->Bounds().height, list.height + 100);
  // The button's right edge keeps 8 from the window's edge, so it moved right by the 200 gained.
  EXPECT_EQ(Usage().cmdMerge->Bounds().left + Usage().cmdMerge->Bounds().width + 8, width + 200);
  EXPECT_EQ(Usage().cmdMerge->Bounds().top + Usage().cmdMerge->Bounds().height,
            Usage().lvEntries->Bounds().top + Usage().lvEntries->Bounds().height - 25);
  EXPECT_GT(window.MinWidth(), 0);
  EXPECT_LE(window.MinWidth(), width);
  EXPECT_LE(window.MinHeight(), height);
}

TEST(PaletteUsageTest, SwapAndMergeTouchVisiblePixelsOnly) {
  TGFX g = MakeGraphic(1, 3, 2, [](int x, int) { return std::uint8_t(x); }, 1);  // rows 0 1 2 | 1
  EXPECT_TRUE(SwapPixelIndices(g, 1, 2));
  // The last byte of each row is padding. It holds 1 and stays 1, while the visible 1 and 2 trade
  // places.
  EXPECT_EQ(g.Pixels, (Bytes{0, 2, 1, 1, 0, 2, 1, 1}));
  // Neither index occurs, so the result is false: nothing changed.
  EXPECT_FALSE(SwapPixelIndices(g, 7, 8));
  EXPECT_TRUE(MergePixelIndex(g, 2, 0));
  EXPECT_EQ(g.Pixels, (Bytes{0, 0, 1, 1, 0, 0, 1, 1}));
  // A pixel array shorter than its rows: what is there counts.
  g.Pixels.resize(6);
  // Six bytes leave the first row whole and two pixels of the second: 0 0 1 | 1, then 0 0. That
  // makes four zeros and a single visible 1, the pad byte not being counted.
  EXPECT_EQ(CountUsage({g}, 1)[0].pixels, 4u);
  EXPECT_EQ(CountUsage({g}, 1)[1].pixels, 1u);
  EXPECT_EQ(CountUsage({g}, 0)[0].pixels, 0u) << "past the graphic count";
}

}  // namespace
}  // namespace velmorant::testing
