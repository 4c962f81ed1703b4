// The overview window on the headless backend: its cells against the
// graphics, the graphic a click or a key shows, which cells an edit, an
// undo or a recolour draws again, the marks, a picture dropped on a cell,
// and the sort and the filter.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/text.h"
#include "editor_fixture.h"
#include "script/colour.h"
#include "workbench/zoom.h"
#include "workbench/overview_window.h"

namespace velmorant::testing {
namespace {

// One row of the scale table: a graphic's size and a zoom go in, the whole factors up and down
// come out. The name becomes the test's suffix, so it must be unique and hold only letters, digits
// or underscores.
struct ScaleCase {
  const char* name;
  std::uint16_t width;
  std::uint16_t height;
  OverviewZoom zoom;
  CellScale scale;
};

class OverviewScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(OverviewScaleTest, WholeFactorsOnly) {
  const ScaleCase& c = GetParam();
  // Only the size is set and the pixel array is left alone, so the scale has to follow from width
  // and height without reading a pixel.
  TGFX g;
  g.Width = c.width;
  g.Height = c.height;
  EXPECT_EQ(ScaleOf(g, c.zoom), c.scale);
}

// The fit rows work on a 64-pixel box: 16 x 8 goes up by 64 / 16 = 4, 30 x 30 by 2 because 3 would
// give 90, and 200 x 50 goes down by 4 because 200 / 3 is still over 64. A fixed zoom gives way
// for large graphics: 300 x 100 at 4x is drawn 1:1, and 1000 x 10 is halved even at 1x. A graphic
// without pixels keeps the zoom's own factor, so its zero size must not be divided by.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverviewScaleTest,
    ::testing::Values(ScaleCase{"TwoX", 64, 64, OverviewZoom::Two, {2, 1}},
                      ScaleCase{"FourX", 20, 10, OverviewZoom::Four, {4, 1}},
                      ScaleCase{"FitExact", 64, 64, OverviewZoom::Fit, {1, 1}},
                      ScaleCase{"FitUpByTheLongerSide", 16, 8, OverviewZoom::Fit, {4, 1}},
                      ScaleCase{"FitUpNotPastTheBox", 30, 30, OverviewZoom::Fit, {2, 1}},
                      ScaleCase{"FitDownByAWholeFactor", 200, 50, OverviewZoom::Fit, {1, 4}},
                      ScaleCase{"FixedZoomStaysWithinTheLargestSide", 300, 100, OverviewZoom::Four, {1, 1}},
                      ScaleCase{"FixedZoomOfAHugePictureGoesDown", 1000, 10, OverviewZoom::One, {1, 2}},
                      ScaleCase{"NoPixels", 0, 0, OverviewZoom::Two, {2, 1}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(OverviewPicture, ScalesWithoutDistortionAndChecksTheHiddenIndex) {
  // The indexes are 9, 21, 22 in the first row and 23, 24, 25 in the second, all different, so a
  // swapped or shifted pixel shows up as a wrong grey.
  const TGFX g = MakeGraphic(1, 3, 2, [](int x, int y) { return std::uint8_t(x == 0 && y == 0 ? 9 : 20 + x + 3 * y); });
  std::array<std::uint32_t, 256> palette{};
  for (std::uint32_t i = 0; i < 256; ++i) palette[i] = Grey(i);
  const ui::Bitmap up = CellPicture(g, palette, 9, {2, 1});
  ASSERT_EQ(up.Width(), 6);
  ASSERT_EQ(up.Height(), 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Source pixel (0, 0) holds the hidden index 9 and covers this 2 x 2 block. Either checker
      // colour passes here; where the pattern starts is tested with the transparent index further
      // down.
      if (x < 2 && y < 2) {
        EXPECT_TRUE(up.Pixel(x, y) == kCheckerLight || up.Pixel(x, y) == kCheckerDark);
      } else {
        // Integer division leads back to the source pixel: (5, 3) comes from (2, 1), which holds
        // 20 + 2 + 3 = 25.
        EXPECT_EQ(up.Pixel(x, y), Grey(20 + x / 2 + 3 * (y / 2))) << x << ", " << y;
      }
    }
  }
  // Down by 2: every other pixel, rounded up at the edge.
  const ui::Bitmap down = CellPicture(g, palette, -1, {1, 2});
  // Three columns halved round up to 2, and two rows give 1. Output (1, 0) is source (2, 0), index
  // 22. With -1 no index is hidden, so the corner shows grey 9 and not the checkerboard.
  ASSERT_EQ(down.Width(), 2);
  ASSERT_EQ(down.Height(), 1);
  EXPECT_EQ(down.Pixel(0, 0), Grey(9));
  EXPECT_EQ(down.Pixel(1, 0), Grey(22));
}

TEST(OverviewPicture, AShortPixelArrayShowsTheBackground) {
  TGFX g = MakeGraphic(1, 4, 4, [](int, int) { return std::uint8_t(7); });
  // Sixteen pixels are needed and six are left: the first row and two of the second. (1, 1) is
  // offset 5, the last one present; (3, 3) is offset 15, past the end, and must come out as
  // background, not as a read beyond the array.
  g.Pixels.resize(6);
  std::array<std::uint32_t, 256> palette{};
  palette[7] = kRed;
  const ui::Bitmap picture = CellPicture(g, palette, -1, {1, 1});
  EXPECT_EQ(picture.Pixel(1, 1), kRed);
  EXPECT_EQ(picture.Pixel(3, 3), kZoomBackground);
}

TEST(OverviewFilter, MatchesTheIdAsWrittenInHex) {
  struct Case {
    std::uint32_t id;
    const char* filter;
    bool matches;
  };
  // Case, spaces and a leading # or 0x don't count, and the digits may match anywhere in the ID,
  // as 345 does inside 12345678. An empty filter lets every ID through, while text that isn't hex
  // matches none.
  for (const Case& c : {Case{0x1A, "", true}, Case{0x1A, "1a", true}, Case{0x1A, "#00001A", true},
                        Case{0x1A, "0x1A", true}, Case{0x1A, " 1 A ", true}, Case{0x1A, "1B", false},
                        Case{0x12345678, "345", true}, Case{0x1A, "zz", false}})
    EXPECT_EQ(IdMatches(c.id, c.filter), c.matches) << c.id << " \"" << c.filter << '"';
}

class OverviewTest : public EditorTest {
 protected:
  // Graphics: 0 (ID 0x10, 8 x 8) uses 20 and 21; 1 (ID 0x1A, 16 x 4) uses
  // 30; 2 (ID 0x2B, 4 x 4) uses 20 and 31.
  void OpenThree() {
    OpenBytes("three.GUI",
              MakeScript({MakeGraphic(0x10, 8, 8, [](int x, int) { return std::uint8_t(x < 4 ? 20 : 21); }),
                          MakeGraphic(0x1A, 16, 4, [](int, int) { return std::uint8_t(30); }),
                          MakeGraphic(0x2B, 4, 4, [](int x, int) { return std::uint8_t(x == 0 ? 20 : 31); })},
                         GreyPalette()));
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void OpenOverview() {
    ASSERT_TRUE(backend.PressShortcut(form.Form(), "Ctrl+G"));
    ASSERT_TRUE(Overview().IsOpen());
  }
  TformOverview& Overview() { return form.Overview(); }
  ui::CellGrid& Grid() { return *Overview().grdGraphics; }
  void ClickCell(int cell) {
    const ui::Rect box = Grid().CellBox(cell);
    // CellBox is measured in the scrolled content and a click in the visible part, so the scroll
    // offset is taken off.
    app.Dispatch([&] { Grid().UserClick(box.left + 2, box.top + 2 - Grid().ScrollY()); });
  }
  // The cell's picture as drawn from graphic i, by the graphic's pixels.
  void ExpectCellShows(std::size_t i) {
    const TGFX& g = state.Graphics[i];
    const ui::Bitmap& picture = Grid().Cell(i).picture;
    const CellScale s = ScaleOf(g, Overview().Zoom());
    // The loop below finds the source pixel by dividing by the factor up, which holds only for a
    // picture that isn't reduced.
    ASSERT_EQ(s.down, 1);
    ASSERT_EQ(picture.Width(), g.Width * s.up);
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x)
        ASSERT_EQ(picture.Pixel(x, y), state.DisplayPalette[*IndexAt(g, {x / s.up, y / s.up})]) << i;
  }
  // The colour is queued before the swatch is pressed, because the press is what asks for it.
  void Recolour(int entry, ui::Colour colour) {
    form.mnuChecksharedcolor->SetChecked(false);
    backend.QueueColour(colour);
    backend.MouseDown(*state.Swatches[entry], ui::kLeft);
  }
};

TEST_F(OverviewTest, Ctrl_G_OpensAWindowOfEveryGraphicInTableOrder) {
  OpenThree();
  OpenOverview();
  EXPECT_EQ(backend.ShownForms().back(), "formOverview");
  const auto& items = form.mnuGFX->Items();
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& item) { return item->Name() == "mnuGFXOverview"; }));
  ASSERT_EQ(Grid().CellCount(), 3u);
  EXPECT_EQ(Grid().Order(), (std::vector<int>{0, 1, 2}));
  // The caption counts from one, so graphic 1 reads 2, and the ID is padded to six hex digits.
  EXPECT_EQ(Grid().Cell(1).lines, (std::vector<std::string>{"2   #00001A", "16 \u00D7 4", Counted(state.Graphics[1].EncodedSize, "byte", "bytes")}));
  for (std::size_t i = 0; i < 3; ++i) ExpectCellShows(i);
  EXPECT_EQ(Grid().Current(), form.ListGraphics->ItemIndex());
  EXPECT_EQ(Overview().lblCount->Caption(), "3 graphics");
}

TEST_F(OverviewTest, AClickOrAKeyShowsTheGraphicInTheMainWindowAndTheZoom) {
  OpenThree();
  // The zoom window is opened first so that the click has to update it as well as the main list.
  form.mnuGFXZoomClick();
  OpenOverview();
  ClickCell(2);
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 2);
  EXPECT_EQ(form.Zoom().Shown(), 2);
  EXPECT_EQ(Grid().Current(), 2);
  EXPECT_EQ(form.lblID->Caption(), "ID: #0000002B");
  ASSERT_TRUE(backend.PressKey(Overview().Form(), "Left"));
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 1);
  ASSERT_TRUE(backend.PressKey(Overview().Form(), "Home"));
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 0);
  ASSERT_TRUE(backend.PressKey(Overview().Form(), "End"));
  EXPECT_EQ(Grid().Current(), 2);
  // Ends stay where they are.
  ASSERT_TRUE(backend.PressKey(Overview().Form(), "Right"));
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 2);
  // The main window's shortcuts work from here too.
  EXPECT_TRUE(backend.PressKey(Overview().Form(), "Ctrl+M"));
}

TEST_F(OverviewTest, UpAndDownGoToTheNearestCellOfTheNextRow) {
  OpenThree();
  OpenOverview();
  // Room for two columns: graphics 0 and 1 share the first row and graphic 2 falls under graphic
  // 0. The assertion after it checks this layout, since Down and Up mean nothing in a single row.
  backend.Resize(Overview().Form(), 2 * (ui::CellGrid::kMinTextWidth + 3 * ui::CellGrid::kCellPad), 400);
  ASSERT_EQ(Grid().CellBox(2).top, Grid().CellBox(0).top + Grid().CellBox(0).height + ui::CellGrid::kCellPad);
  ClickCell(0);
  ASSERT_TRUE(backend.PressKey(Overview().Form(), "Down"));
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 2);
  ASSERT_TRUE(backend.PressKey(Overview().Form(), "Up"));
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 0);
}

TEST_F(OverviewTest, AnEditAndItsUndoDrawOnlyTheGraphicsCell) {
  OpenThree();
  OpenOverview();
  ClickCell(1);
  // The picture has graphic 1's own 16 x 4 size; a different size raises a question, as the drop
  // test shows.
  LoadPicture(WritePicture("red.bmp", ui::Bitmap(16, 4, Grey(31))));
  const std::size_t before = Overview().CellsDrawn();
  backend.Click(*form.cmdGFXReplace);
  EXPECT_EQ(Overview().CellsDrawn() - before, 1u);
  ExpectCellShows(1);
  EXPECT_EQ(Grid().Cell(1).picture.Pixel(0, 0), Grey(31));
  EXPECT_EQ(Grid().Cell(1).marks & ui::kCellChanged, ui::kCellChanged);
  EXPECT_EQ(Grid().Cell(0).marks & ui::kCellChanged, 0u);

  // A new baseline keeps the undo's redraw apart from the edit's.
  const std::size_t undone = Overview().CellsDrawn();
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(Overview().CellsDrawn() - undone, 1u);
  ExpectCellShows(1);
  EXPECT_EQ(Grid().Cell(1).marks & ui::kCellChanged, 0u);
}

TEST_F(OverviewTest, ARecolourDrawsTheCellsThatUseTheEntry) {
  OpenThree();
  OpenOverview();
  const std::size_t before = Overview().CellsDrawn();
  Recolour(20, kRed);
  // Entry 20 is used by graphics 0 and 2 but not by 1, hence two redraws.
  EXPECT_EQ(Overview().CellsDrawn() - before, 2u);
  // The expected colour makes the same trip into a palette entry and back as the chosen one, so
  // any rounding in the stored form is allowed for.
  const ui::Colour red = EntryToDisplay(DisplayToEntry(kRed, state.PaletteEntries[20]));  // as stored
  EXPECT_EQ(Grid().Cell(0).picture.Pixel(0, 0), red);
  EXPECT_EQ(Grid().Cell(2).picture.Pixel(0, 0), red);
  for (std::size_t i = 0; i < 3; ++i) ExpectCellShows(i);
  // A palette edit changes no graphic: no cell is marked changed.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Grid().Cell(i).marks & ui::kCellChanged, 0u);
}

TEST_F(OverviewTest, TheTransparentIndexIsACheckerboardWhileItIsUsed) {
  PaletteEntries palette = GreyPalette();
  palette[30] = GreyEntry(30, 0);
  OpenBytes("t.GUI", MakeScript({MakeGraphic(1, 8, 8, [](int, int) { return std::uint8_t(30); }),
                                 MakeGraphic(2, 8, 8, [](int, int) { return std::uint8_t(40); })},
                                palette));
  ASSERT_TRUE(form.chkUseTranColor->Checked());
  OpenOverview();
  EXPECT_EQ(Grid().Cell(0).picture.Pixel(0, 0), kCheckerLight);
  EXPECT_EQ(Grid().Cell(0).picture.Pixel(kCheckerCell, 0), kCheckerDark);
  const std::size_t before = Overview().CellsDrawn();
  backend.Click(*form.chkUseTranColor);
  // Only graphic 0 uses entry 30; graphic 1 is all 40 and keeps its picture.
  EXPECT_EQ(Overview().CellsDrawn() - before, 1u);
  ExpectCellShows(0);
}

TEST_F(OverviewTest, TheUsageWindowsEntryMarksTheCellsThatUseIt) {
  OpenThree();
  OpenOverview();
  form.mnuPLTUsageClick();
  backend.Select(*form.Usage().lvEntries, 20);
  EXPECT_EQ(Grid().Cell(0).marks & ui::kCellUsesEntry, ui::kCellUsesEntry);
  EXPECT_EQ(Grid().Cell(1).marks & ui::kCellUsesEntry, 0u);
  EXPECT_EQ(Grid().Cell(2).marks & ui::kCellUsesEntry, ui::kCellUsesEntry);
  backend.Select(*form.Usage().lvEntries, 30);
  // Marks follow the current selection: choosing entry 30 takes the mark off cell 0 instead of
  // adding to it.
  EXPECT_EQ(Grid().Cell(0).marks & ui::kCellUsesEntry, 0u);
  EXPECT_EQ(Grid().Cell(1).marks & ui::kCellUsesEntry, ui::kCellUsesEntry);
}

TEST_F(OverviewTest, APictureDroppedOnACellReplacesThatGraphicInOneStep) {
  OpenThree();
  OpenOverview();
  const TGFX old = state.Graphics[2];
  const std::string path = WritePicture("drop.bmp", ui::Bitmap(5, 3, Grey(40)));
  backend.ClearLogs();
  // The answer has to be waiting before the drop, because the question comes up while the drop is
  // handled.
  backend.QueueAnswer(ui::MsgAnswer::Yes);  // the size question
  const ui::Rect box = Grid().CellBox(2);
  app.Dispatch([&] { Grid().UserDropFile(box.left + 1, box.top + 1, path); });
  ASSERT_EQ(backend.Messages().size(), 1u);
  EXPECT_EQ(backend.Messages()[0].text, "The graphics has not the same size! Do you want to continue?");
  EXPECT_EQ(state.Graphics[2].Width, 5);
  EXPECT_EQ(Grid().Cell(2).lines[1], "5 \u00D7 3");
  // Nothing was clicked before, so it is the drop itself that selects the graphic.
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 2);
  ExpectCellShows(2);
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(state.Graphics[2].Pixels, old.Pixels);
  EXPECT_EQ(Grid().Cell(2).lines[1], "4 \u00D7 4");
  // One undo empties the history, which shows that the new size and the new pixels were recorded
  // as a single step.
  EXPECT_FALSE(form.CanUndo());
}

TEST_F(OverviewTest, SortAndFilter) {
  OpenThree();
  OpenOverview();
  backend.Select(*Overview().cmbSort, 1);  // size, the largest first
  // Graphics 0 and 1 both have 64 pixels (8 x 8 and 16 x 4), so the tie keeps them in table order
  // ahead of the 16 pixels of graphic 2.
  EXPECT_EQ(Grid().Order(), (std::vector<int>{0, 1, 2}));
  backend.Select(*Overview().cmbSort, 2);  // coded bytes
  // The coded sizes depend on the encoder, so the expected order is worked out from them, with a
  // stable sort to keep ties in table order.
  std::vector<int> by_bytes{0, 1, 2};
  std::stable_sort(by_bytes.begin(), by_bytes.end(),
                   [&](int a, int b) { return state.Graphics[a].EncodedSize > state.Graphics[b].EncodedSize; });
  EXPECT_EQ(Grid().Order(), by_bytes);
  backend.Select(*Overview().cmbSort, 0);
  app.Dispatch([&] { Overview().edtFilter->UserType("1"); });
  // The digit 1 occurs in 10 and 1A but not in 2B.
  EXPECT_EQ(Grid().Order(), (std::vector<int>{0, 1}));
  EXPECT_EQ(Overview().lblCount->Caption(), "2 of 3 graphics");
  app.Dispatch([&] { Overview().edtFilter->UserType("#2b"); });
  EXPECT_EQ(Grid().Order(), (std::vector<int>{2}));
  // Keys go through the cells shown only.
  ASSERT_TRUE(backend.PressKey(Overview().Form(), "Home"));
  // Home goes to the first cell shown, graphic 2, and not to graphic 0, which the filter hides.
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 2);
}

TEST_F(OverviewTest, AnotherFileDrawsEveryCellAgain) {
  OpenThree();
  OpenOverview();
  OpenBytes("one.GUI", MakeScript({MakeGraphic(0x99, 2, 2, [](int, int) { return std::uint8_t(50); })}, GreyPalette()));
  ASSERT_EQ(Grid().CellCount(), 1u);
  ExpectCellShows(0);
  EXPECT_EQ(Grid().Cell(0).marks, 0u);
}

TEST_F(OverviewTest, AZoomChangeDrawsAtTheNewScale) {
  OpenThree();
  OpenOverview();
  backend.Select(*Overview().cmbZoom, 2);  // 4x
  // Graphic 0 is 8 wide, so 4x gives 32.
  EXPECT_EQ(Grid().Cell(0).picture.Width(), 32);
  ExpectCellShows(0);
  backend.Select(*Overview().cmbZoom, 3);  // fit
  // Fit takes 8 x 8 up by 8 to 64, and 16 x 4 up by 4 to 64 x 16: the longer side sets the factor
  // and the shape is kept.
  EXPECT_EQ(Grid().Cell(0).picture.Width(), 64);
  EXPECT_EQ(Grid().Cell(1).picture.Width(), 64);
  EXPECT_EQ(Grid().Cell(1).picture.Height(), 16);
}

}  // namespace
}  // namespace velmorant::testing
