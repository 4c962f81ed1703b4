// The zoom window: which pixel lies under a point at each scale, the zoomed
// picture with its grid and checkerboard, and the window itself driven
// through the headless backend: it follows the view, and a press on a pixel
// edits what a press on the view edits.
#include <optional>

#include "editor_fixture.h"
#include "script/colour.h"
#include "workbench/zoom.h"
#include "workbench/zoom_window.h"

namespace velmorant::testing {
namespace {

// The colour an entry shows once `asked` is stored in it.
ui::Colour Shown(ui::Colour asked) { return ShownColourFor(asked, 0xFF000000); }

std::array<std::uint32_t, 256> GreyDisplay() {
  std::array<std::uint32_t, 256> palette{};
  for (unsigned i = 0; i < 256; ++i) palette[i] = Grey(i);
  return palette;
}

// 3 x 2, pad byte 99:  row 0: 10 11 12 | row 1: 20 21 22
TGFX Small() { return MakeGraphic(1, 3, 2, [](int x, int y) { return std::uint8_t(10 * (y + 1) + x); }, 99); }

struct UnderCase {
  int scale;
  bool grid;
  int x, y;
  std::optional<PixelSpot> spot;
};

TEST(ZoomGeometry, PixelUnderAPointAtEachScale) {
  const TGFX g = Small();
  const UnderCase cases[] = {
      {1, false, 0, 0, PixelSpot{0, 0}},  {1, false, 2, 1, PixelSpot{2, 1}},  {1, false, 3, 0, std::nullopt},
      {2, false, 3, 3, PixelSpot{1, 1}},  {4, false, 11, 7, PixelSpot{2, 1}}, {8, false, 7, 8, PixelSpot{0, 1}},
      {8, false, 24, 0, std::nullopt},    {8, false, 0, 16, std::nullopt},    {16, false, 47, 31, PixelSpot{2, 1}},
      {8, true, 8, 8, PixelSpot{1, 1}},   {8, true, 24, 0, std::nullopt},     {8, false, -1, 0, std::nullopt},
      {16, true, 0, -3, std::nullopt},
  };
  for (const UnderCase& c : cases) {
    EXPECT_EQ(PixelUnder(g, {c.scale, c.grid, -1}, c.x, c.y), c.spot) << c.scale << "x at " << c.x << "," << c.y;
  }
}

TEST(ZoomGeometry, SizeGrowsByTheClosingGridLineFromTheGridScaleOn) {
  const TGFX g = Small();
  EXPECT_EQ(ZoomedSize(g, {1, true, -1}), (ZoomSize{3, 2}));
  EXPECT_EQ(ZoomedSize(g, {2, true, -1}), (ZoomSize{6, 4}));
  EXPECT_EQ(ZoomedSize(g, {4, true, -1}), (ZoomSize{13, 9}));
  EXPECT_EQ(ZoomedSize(g, {16, false, -1}), (ZoomSize{48, 32}));
  const TGFX widest = MakeGraphic(1, 65535, 1, [](int, int) { return std::uint8_t(0); });
  EXPECT_EQ(ZoomedSize(widest, {16, true, -1}).width, 65535 * 16 + 1);
}

TEST(ZoomGeometry, PadBytesAndMissingPixelsHaveNoIndex) {
  TGFX g = Small();
  EXPECT_EQ(IndexAt(g, {2, 0}), std::optional<std::uint8_t>(12));
  EXPECT_EQ(IndexAt(g, {3, 0}), std::nullopt);  // the pad byte
  EXPECT_EQ(IndexAt(g, {0, 2}), std::nullopt);
  g.Pixels.resize(5);  // a malformed graphic: row 1 holds one pixel
  EXPECT_EQ(IndexAt(g, {0, 1}), std::optional<std::uint8_t>(20));
  EXPECT_EQ(IndexAt(g, {1, 1}), std::nullopt);
}

TEST(ZoomDrawing, EachPixelIsAScaleSquareAndTheRestIsBackground) {
  const TGFX g = Small();
  ui::Bitmap out(30, 20, ui::kWhite);
  DrawZoomed(g, GreyDisplay(), {8, false, -1}, 0, 0, out);
  EXPECT_EQ(out.Pixel(0, 0), Grey(10));
  EXPECT_EQ(out.Pixel(7, 7), Grey(10));
  EXPECT_EQ(out.Pixel(8, 0), Grey(11));
  EXPECT_EQ(out.Pixel(23, 15), Grey(22));
  EXPECT_EQ(out.Pixel(24, 0), kZoomBackground);  // right of the picture
  EXPECT_EQ(out.Pixel(0, 16), kZoomBackground);  // below it
  // From an origin inside the picture.
  DrawZoomed(g, GreyDisplay(), {8, false, -1}, 9, 8, out);
  EXPECT_EQ(out.Pixel(0, 0), Grey(21));
  EXPECT_EQ(out.Pixel(7, 0), Grey(22));
  EXPECT_EQ(out.Pixel(15, 0), kZoomBackground);
  EXPECT_EQ(out.Pixel(0, 8), kZoomBackground);
}

TEST(ZoomDrawing, GridLinesStandBetweenPixelsAndCloseThePicture) {
  const TGFX g = Small();
  ui::Bitmap out(26, 18);
  DrawZoomed(g, GreyDisplay(), {8, true, -1}, 0, 0, out);
  for (int y : {0, 8, 16}) EXPECT_EQ(out.Pixel(5, y), kGridColour) << y;
  for (int x : {0, 8, 16, 24}) EXPECT_EQ(out.Pixel(x, 5), kGridColour) << x;
  EXPECT_EQ(out.Pixel(1, 1), Grey(10));
  EXPECT_EQ(out.Pixel(7, 7), Grey(10));
  EXPECT_EQ(out.Pixel(9, 9), Grey(21));
  EXPECT_EQ(out.Pixel(25, 5), kZoomBackground);
  // Below the grid scale the check box asks for nothing.
  ui::Bitmap small(6, 4);
  DrawZoomed(g, GreyDisplay(), {2, true, -1}, 0, 0, small);
  EXPECT_EQ(small.Pixel(0, 0), Grey(10));
  EXPECT_EQ(small.Pixel(2, 2), Grey(21));
}

TEST(ZoomDrawing, HiddenIndexIsACheckerboardInScreenCells) {
  const TGFX g = MakeGraphic(1, 2, 1, [](int x, int) { return std::uint8_t(x == 0 ? 7 : 8); });
  ui::Bitmap out(32, 16);
  DrawZoomed(g, GreyDisplay(), {16, false, 7}, 0, 0, out);
  EXPECT_EQ(out.Pixel(0, 0), kCheckerLight);
  EXPECT_EQ(out.Pixel(kCheckerCell, 0), kCheckerDark);
  EXPECT_EQ(out.Pixel(0, kCheckerCell), kCheckerDark);
  EXPECT_EQ(out.Pixel(kCheckerCell, kCheckerCell), kCheckerLight);
  EXPECT_EQ(out.Pixel(16, 0), Grey(8));  // the other index keeps its colour
  // At 1x the pattern still shows across a run of hidden pixels.
  const TGFX row = MakeGraphic(1, 8, 1, [](int, int) { return std::uint8_t(7); });
  ui::Bitmap line(8, 1);
  DrawZoomed(row, GreyDisplay(), {1, false, 7}, 0, 0, line);
  EXPECT_EQ(line.Pixel(0, 0), kCheckerLight);
  EXPECT_EQ(line.Pixel(kCheckerCell, 0), kCheckerDark);
}

TEST(ZoomDrawing, AMalformedGraphicDrawsWhatItHolds) {
  TGFX g = Small();
  g.Pixels.resize(4);  // row 1 holds nothing
  ui::Bitmap out(24, 16);
  DrawZoomed(g, GreyDisplay(), {8, false, -1}, 0, 0, out);
  EXPECT_EQ(out.Pixel(20, 4), Grey(12));
  EXPECT_EQ(out.Pixel(4, 12), kZoomBackground);
}

// ---- the window ----

class ZoomWindowTest : public EditorTest {
 protected:
  // Graphic 0 (5 x 2) uses 10, 11, 20 and 50; graphic 1 (4 x 1) shares 20.
  //   row 0: 10 11 20 10 11
  //   row 1: 20 20 11 10 50
  static Bytes Script(const PaletteEntries& palette = GreyPalette()) {
    static const std::uint8_t kRows[2][5] = {{10, 11, 20, 10, 11}, {20, 20, 11, 10, 50}};
    return MakeScript({MakeGraphic(1, 5, 2, [](int x, int y) { return kRows[y][x]; }, 30),
                       MakeGraphic(2, 4, 1, [](int x, int) { return x == 0 ? 20 : 40; })},
                      palette);
  }
  void OpenZoom() {
    backend.Choose(*form.mnuGFXZoom);
    ASSERT_EQ(backend.ShownForms(), std::vector<std::string>{"formZoom"});
  }
  TformZoom& zoom() { return form.Zoom(); }
  ui::ScrollCanvas& canvas() { return *zoom().imgZoom; }
  // The zoom canvas at a point of the whole zoomed picture.
  ui::Colour ZoomPixel(int x, int y) {
    return canvas().Canvas().Pixel(x - canvas().OriginX(), y - canvas().OriginY());
  }
  void PickScale(int scale) {
    const auto at = std::find(kZoomScales.begin(), kZoomScales.end(), scale);
    backend.Select(*zoom().cmbScale, static_cast<int>(at - kZoomScales.begin()));
  }
};

TEST_F(ZoomWindowTest, OpensFromTheGraphicsMenuWithItsShortcut) {
  EXPECT_EQ(form.mnuGFXZoom->Parent(), form.mnuGFX);
  EXPECT_EQ(form.mnuGFXZoom->ShortCut(), "Ctrl+M");
  backend.Choose(*form.mnuGFXZoom);  // nothing open: the graphics menu is off
  EXPECT_TRUE(backend.ShownForms().empty());
  OpenBytes("z.GUI", Script());
  OpenZoom();
  EXPECT_TRUE(zoom().Form().Resizable());
  EXPECT_EQ(zoom().cmbScale->Items(), (std::vector<std::string>{"1x", "2x", "4x", "8x", "16x"}));
  EXPECT_EQ(zoom().Look().scale, 8);
  EXPECT_EQ(canvas().ContentWidth(), 40);
  EXPECT_EQ(canvas().ContentHeight(), 16);
  EXPECT_EQ(ZoomPixel(8, 0), Grey(11));
  EXPECT_EQ(ZoomPixel(39, 15), Grey(50));
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

TEST_F(ZoomWindowTest, ScaleAndGridChangeThePicture) {
  OpenBytes("z.GUI", Script());
  OpenZoom();
  const struct {
    int scale;
    bool grid;
    int width, height;
    bool grid_enabled;
  } cases[] = {{1, false, 5, 2, false}, {2, true, 10, 4, false}, {4, true, 21, 9, true},
               {16, false, 80, 32, true}, {16, true, 81, 33, true}};
  for (const auto& c : cases) {
    PickScale(c.scale);
    zoom().chkGrid->SetChecked(c.grid);
    EXPECT_EQ(canvas().ContentWidth(), c.width) << c.scale;
    EXPECT_EQ(canvas().ContentHeight(), c.height) << c.scale;
    EXPECT_EQ(zoom().chkGrid->Enabled(), c.grid_enabled) << c.scale;
    EXPECT_EQ(ZoomPixel(c.scale * 4 + c.scale - 1, c.scale + c.scale - 1), Grey(50)) << c.scale;
  }
  EXPECT_EQ(ZoomPixel(16, 5), kGridColour);
  EXPECT_EQ(ZoomPixel(17, 5), Grey(11));
}

TEST_F(ZoomWindowTest, TransparentColourIsACheckerboardWhileTheBoxIsChecked) {
  PaletteEntries palette = GreyPalette();
  palette[11] = GreyEntry(11, 0);
  OpenBytes("t.GUI", Script(palette));
  ASSERT_TRUE(form.chkUseTranColor->Checked());
  ASSERT_EQ(form.shpTranColor->Tag(), 11);
  OpenZoom();
  EXPECT_EQ(ZoomPixel(8, 0), kCheckerLight);  // pixel (1, 0) holds 11
  EXPECT_EQ(ZoomPixel(12, 0), kCheckerDark);
  EXPECT_EQ(ZoomPixel(0, 0), Grey(10));
  backend.Click(*form.chkUseTranColor);
  EXPECT_EQ(ZoomPixel(8, 0), Grey(11));
  EXPECT_EQ(ZoomPixel(12, 0), Grey(11));
}

TEST_F(ZoomWindowTest, FollowsTheSelectionAReplaceAndTheReset) {
  OpenBytes("f.GUI", Script());
  OpenZoom();
  backend.Select(*form.ListGraphics, 1);
  EXPECT_EQ(canvas().ContentWidth(), 32);
  EXPECT_EQ(canvas().ContentHeight(), 8);
  EXPECT_EQ(ZoomPixel(8, 0), Grey(40));

  std::vector<std::vector<ui::Colour>> rows(3, std::vector<ui::Colour>(6, Grey(200)));
  rows[2][5] = Grey(201);
  LoadPicture(WritePicture("six.bmp", MakePicture(rows)));
  backend.QueueAnswer(ui::MsgAnswer::Yes);  // another size
  backend.Click(*form.cmdGFXReplace);
  ASSERT_EQ(state.Graphics[1].Width, 6);
  EXPECT_EQ(canvas().ContentWidth(), 48);
  EXPECT_EQ(canvas().ContentHeight(), 24);
  EXPECT_EQ(ZoomPixel(47, 23), Grey(201));
  EXPECT_EQ(ZoomPixel(0, 0), Grey(200));

  // The reset puts the loaded palette back without redrawing the view; the
  // zoom shows it at once.
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(ui::kRed);
  backend.MouseDown(canvas(), ui::kLeft, 3, 3);
  EXPECT_EQ(ZoomPixel(0, 0), Shown(ui::kRed));
  backend.Choose(*form.mnuPLTReset);
  EXPECT_NE(ZoomPixel(0, 0), ui::kRed);
}

// A press at 8x on each pixel asks the same questions and opens the dialog
// for the same swatch as a press on that pixel in the view.
struct SamePressCase {
  const char* name;
  bool check_shared;
  std::vector<ui::MsgAnswer> answers;
};

class ZoomPressTest : public ZoomWindowTest, public ::testing::WithParamInterface<SamePressCase> {};

TEST_P(ZoomPressTest, EditsWhatAPressOnTheViewEdits) {
  const SamePressCase& c = GetParam();
  PaletteEntries palette = GreyPalette();
  palette[50] = palette[20];  // pixel (4, 1) holds 50, whose colour 20 has first
  OpenBytes("s.GUI", Script(palette));
  form.mnuChecksharedcolor->SetChecked(c.check_shared);
  OpenZoom();
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 5; ++x) {
      backend.ClearLogs();
      for (ui::MsgAnswer a : c.answers) backend.QueueAnswer(a);
      backend.QueueColour(std::nullopt);
      backend.MouseDown(*form.ImageGFX, ui::kLeft, left + x, top + y);
      const auto view_dialogs = backend.ColourDialogs();
      const auto view_messages = backend.Messages();

      backend.ClearLogs();
      for (ui::MsgAnswer a : c.answers) backend.QueueAnswer(a);
      backend.QueueColour(std::nullopt);
      backend.MouseDown(canvas(), ui::kLeft, x * 8 + 5, y * 8 + 2);
      ASSERT_EQ(backend.ColourDialogs().size(), view_dialogs.size()) << x << "," << y;
      for (std::size_t i = 0; i < view_dialogs.size(); ++i)
        EXPECT_EQ(backend.ColourDialogs()[i].initial, view_dialogs[i].initial) << x << "," << y;
      EXPECT_EQ(backend.Messages(), view_messages) << x << "," << y;
      EXPECT_TRUE(backend.ErrorBoxes().empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Guards, ZoomPressTest,
                         ::testing::Values(SamePressCase{"CheckOff", false, {}},
                                           SamePressCase{"SharedYes", true, {ui::MsgAnswer::Yes}},
                                           SamePressCase{"SharedNo", true, {ui::MsgAnswer::No, ui::MsgAnswer::No}}),
                         [](const ::testing::TestParamInfo<SamePressCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ZoomWindowTest, PressRecoloursTheFirstSwatchOfThePixelsColourAndRedraws) {
  PaletteEntries palette = GreyPalette();
  palette[50] = palette[20];
  OpenBytes("r.GUI", Script(palette));
  form.mnuChecksharedcolor->SetChecked(false);
  OpenZoom();
  backend.QueueColour(ui::kRed);
  backend.MouseDown(canvas(), ui::kLeft, 4 * 8 + 1, 8 + 1);  // pixel (4, 1): index 50
  EXPECT_EQ(state.DisplayPalette[20], Shown(ui::kRed));
  EXPECT_EQ(state.DisplayPalette[50], Grey(20));
  EXPECT_EQ(ZoomPixel(16, 0), Shown(ui::kRed));  // pixel (2, 0) holds 20
  EXPECT_EQ(ViewPixel(state.DrawnLeft + 3, state.DrawnTop + 1), Shown(ui::kRed));
  // Right presses, presses beyond the picture and presses on the closing
  // grid line do nothing.
  backend.ClearLogs();
  backend.MouseDown(canvas(), ui::kRight, 1, 1);
  backend.MouseDown(canvas(), ui::kLeft, 41, 1);
  zoom().chkGrid->SetChecked(true);
  backend.MouseDown(canvas(), ui::kLeft, 40, 1);
  EXPECT_TRUE(backend.ColourDialogs().empty());
}

TEST_F(ZoomWindowTest, ReachesPixelsOutsideTheViewByScrolling) {
  // 300 x 3: index 90 only at x = 250, where the view (215 wide) ends before.
  PaletteEntries palette = GreyPalette();
  OpenBytes("w.GUI", MakeScript({MakeGraphic(7, 300, 3, [](int x, int) { return std::uint8_t(x == 250 ? 90 : 5); })},
                                palette));
  form.mnuChecksharedcolor->SetChecked(false);
  OpenZoom();
  EXPECT_EQ(canvas().ContentWidth(), 2400);
  backend.Scroll(canvas(), 250 * 8, 0);
  EXPECT_EQ(canvas().OriginX(), 2000);
  EXPECT_EQ(canvas().Canvas().Pixel(0, 0), Grey(90));
  backend.Scroll(canvas(), 100000, 0);  // clamped to the end
  EXPECT_EQ(canvas().OriginX(), 2400 - canvas().ViewWidth());
  backend.Scroll(canvas(), 250 * 8, 0);
  backend.QueueColour(ui::kRed);
  backend.MouseDown(canvas(), ui::kLeft, 3, 3);
  ASSERT_EQ(backend.ColourDialogs().size(), 1u);
  EXPECT_EQ(backend.ColourDialogs()[0].initial, Grey(90));
  EXPECT_EQ(state.DisplayPalette[90], Shown(ui::kRed));
  // Another scale keeps the picture point in the middle of the view there.
  backend.Scroll(canvas(), 1000, 0);
  PickScale(16);
  EXPECT_EQ(canvas().OriginX(), (1000 + canvas().ViewWidth() / 2) * 2 - canvas().ViewWidth() / 2);
  PickScale(1);  // all 300 fit
  EXPECT_EQ(canvas().OriginX(), 0);
}

TEST_F(ZoomWindowTest, HoverNamesThePixelItsIndexAndColour) {
  OpenBytes("h.GUI", Script());
  OpenZoom();
  backend.MouseMove(canvas(), 8 + 4, 8 + 4);
  EXPECT_EQ(zoom().lblPixel->Caption(), "X: 1  Y: 1   Index: 20   RGB: 20, 20, 20");
  // The text follows a recolour of the pixel under the mouse.
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(ui::Rgb(1, 2, 3));
  backend.MouseDown(canvas(), ui::kLeft, 8 + 4, 8 + 4);
  EXPECT_EQ(zoom().lblPixel->Caption(), "X: 1  Y: 1   Index: 20   RGB: 1, 3, 2");
  backend.MouseMove(canvas(), 45, 4);
  EXPECT_EQ(zoom().lblPixel->Caption(), "");
  backend.MouseMove(canvas(), 0, 0);
  EXPECT_EQ(zoom().lblPixel->Caption(), "X: 0  Y: 0   Index: 10   RGB: 10, 10, 10");
  backend.MouseLeave(canvas());
  EXPECT_EQ(zoom().lblPixel->Caption(), "");
}

TEST_F(ZoomWindowTest, ResizingLaysTheCanvasOutUnderTheHeader) {
  OpenBytes("l.GUI", Script());
  OpenZoom();
  backend.Resize(zoom().Form(), 600, 500);
  EXPECT_EQ(zoom().Form().Bounds().width, 600);
  const int below = 500 - kZoomHeaderHeight;
  EXPECT_EQ(canvas().Bounds(), (ui::Rect{0, kZoomHeaderHeight, 600, below}));
  EXPECT_EQ(canvas().Canvas().Width(), 600);
  EXPECT_EQ(canvas().Canvas().Height(), below);
  EXPECT_EQ(ZoomPixel(0, 0), Grey(10));
  EXPECT_EQ(ZoomPixel(599, below - 1), kZoomBackground);
  backend.Resize(zoom().Form(), 10, 20);  // smaller than the header
  EXPECT_EQ(canvas().Bounds(), (ui::Rect{0, kZoomHeaderHeight, 10, 0}));
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

TEST_F(ZoomWindowTest, OpeningAnotherFileShowsItsFirstGraphic) {
  OpenBytes("a.GUI", Script());
  OpenZoom();
  backend.Select(*form.ListGraphics, 1);
  OpenBytes("b.GUI", MakeScript({MakeGraphic(3, 2, 2, [](int, int) { return std::uint8_t(77); })}, GreyPalette()));
  EXPECT_EQ(zoom().Shown(), 0);
  EXPECT_EQ(canvas().ContentWidth(), 16);
  EXPECT_EQ(ZoomPixel(15, 15), Grey(77));
}

}  // namespace
// From 1x to 16x the pixel in the middle of what shows stays there (the
// graphic is smaller than the view at 1x), or the one under the pointer.
TEST_F(ZoomWindowTest, ScaleKeepsTheMiddleOrThePointUnderThePointer) {
  OpenBytes("m.GUI", MakeScript({MakeGraphic(7, 148, 112, [](int x, int y) { return std::uint8_t(x + y); })},
                                GreyPalette()));
  OpenZoom();
  PickScale(1);
  ASSERT_EQ(canvas().OriginX(), 0);
  PickScale(16);
  EXPECT_EQ(canvas().OriginX(), 74 * 16 - 74);
  EXPECT_EQ(canvas().OriginY(), 56 * 16 - 56);
  PickScale(1);
  backend.MouseMove(canvas(), 20, 30);
  PickScale(16);
  EXPECT_EQ(canvas().OriginX(), 20 * 16 - 20);
  EXPECT_EQ(canvas().OriginY(), 30 * 16 - 30);
  backend.MouseMove(canvas(), 20, 30);  // the same place of the view: pixel (20, 30) still
  EXPECT_EQ(zoom().lblPixel->Caption().rfind("X: 20  Y: 30 ", 0), 0u);
}

// A stroke held past the canvas's edge scrolls it and draws on, again and
// again while it stays there; back inside, the scrolling stops.
TEST_F(ZoomWindowTest, StrokeHeldOutsideScrollsTheCanvas) {
  OpenBytes("s.GUI", MakeScript({MakeGraphic(7, 300, 3, [](int, int) { return std::uint8_t(5); })}, GreyPalette()));
  OpenZoom();
  backend.PressKey(zoom().Form(), "B");
  const int view = canvas().ViewWidth();
  backend.MouseDown(canvas(), ui::kLeft, view - 4, 4);
  backend.MouseMove(canvas(), view + 40, 4, ui::kLeft);
  EXPECT_EQ(canvas().OriginX(), 32);  // 41 beyond, at most 4 cells a step
  EXPECT_EQ(IndexAt(state.Graphics[0], {(view + 40 + 32) / 8, 0}), std::optional<std::uint8_t>(zoom().FirstIndex()));
  const std::size_t waiting = backend.LaterTasks().size();
  ASSERT_GE(waiting, 1u);
  backend.RunLaterTasks();
  EXPECT_EQ(canvas().OriginX(), 64);
  backend.MouseMove(canvas(), view - 10, 4, ui::kLeft);
  backend.RunLaterTasks();
  EXPECT_EQ(canvas().OriginX(), 64);
  backend.MouseUp(canvas(), ui::kLeft, view - 10, 4);
  EXPECT_EQ(form.History().Count(), 1u);
}

// The strip's cells are large enough to hit; the two current indices are
// marked on it, and the pointer over a cell names its index and colour.
TEST_F(ZoomWindowTest, PaletteStripMarksTheIndicesAndNamesTheCellUnderThePointer) {
  OpenBytes("p.GUI", Script());
  OpenZoom();
  EXPECT_GE(kStripCell, 10);
  backend.MouseDown(*zoom().imgPalette, ui::kLeft, 10 * kStripCell + 5, 1 * kStripCell + 5);   // 42
  backend.MouseDown(*zoom().imgPalette, ui::kRight, 3 * kStripCell + 5, 2 * kStripCell + 5);   // 67
  ASSERT_EQ(zoom().FirstIndex(), 42);
  ASSERT_EQ(zoom().SecondIndex(), 67);
  const ui::Bitmap& strip = zoom().imgPalette->Canvas();
  const auto cell = [&](int index, int dx, int dy) {
    return strip.Pixel(index % kStripColumns * kStripCell + dx, index / kStripColumns * kStripCell + dy);
  };
  EXPECT_EQ(cell(42, 0, 0), ui::kBlack);
  EXPECT_EQ(cell(42, 1, 1), ui::kWhite);
  EXPECT_EQ(cell(42, 5, 5), Grey(42));
  EXPECT_EQ(cell(67, 0, 0), ui::kBlack);
  EXPECT_EQ(cell(67, 2, 0), ui::kWhite);  // dashed
  EXPECT_EQ(cell(67, 5, 5), Grey(67));
  EXPECT_EQ(cell(43, 0, 0), Grey(43));  // unmarked
  backend.MouseMove(*zoom().imgPalette, 5 * kStripCell + 1, 3 * kStripCell + 1);
  EXPECT_EQ(zoom().lblPixel->Caption(), "Index: 101   RGB: 101, 101, 101");
  zoom().imgPalette->UserMouseLeave();
  EXPECT_EQ(zoom().lblPixel->Caption(), "");
}

TEST_F(ZoomWindowTest, HasAMinimumSizeThatKeepsTheHeaderWhole) {
  const ui::Form& f = zoom().Form();
  EXPECT_GE(f.MinWidth(), zoom().cmdTools.back()->Bounds().left + zoom().cmdTools.back()->Bounds().width);
  EXPECT_GE(f.MinWidth(), zoom().imgPalette->Bounds().left + zoom().imgPalette->Bounds().width);
  EXPECT_GT(f.MinHeight(), kZoomHeaderHeight + 32);
}

}  // namespace velmorant::testing
