// The graphics view: placement, pixels, pad bytes, transparency, erasing,
// labels, stepping and re-entry.
#include "editor_fixture.h"
#include "script/colour.h"

namespace velmorant::testing {
namespace {

// The colour an entry shows once `asked` is stored in it.
ui::Colour Shown(ui::Colour asked) { return ShownColourFor(asked, 0xFF000000); }

using ViewerTest = EditorTest;

TEST_F(ViewerTest, GraphicIsCentredWithHalvesRoundedToEven) {
  struct Case { std::uint16_t width, height; int left, top; };
  const Case cases[] = {
      {100, 50, 58, 80},   // 58.5 -> 58, 79.5 -> 80
      {99, 51, 59, 79},
      {1, 1, 108, 104},
      {300, 250, -42, -20},  // wider and taller than the view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    OpenBytes("c.GUI", MakeScript({MakeGraphic(1, c.width, c.height, [](int x, int y) { return 1 + (x + y) % 7; })},
                                  GreyPalette()));
    EXPECT_EQ(state.DrawnLeft, c.left);
    EXPECT_EQ(state.DrawnTop, c.top);
    EXPECT_EQ(state.DrawnWidth, c.width);
    EXPECT_EQ(state.DrawnHeight, c.height);
    // Pixel (x, y) of the graphic lands at (x + left + 1, y + top + 1).
    const int x = std::min(c.width - 1, std::max(0, -c.left - 1) + 2);
    const int y = std::min(c.height - 1, std::max(0, -c.top - 1) + 3);
    EXPECT_EQ(ViewPixel(x + c.left + 1, y + c.top + 1), Grey(1 + (x + y) % 7));
  }
}

TEST_F(ViewerTest, GraphicLargerThanTheViewFillsItAndMarksColoursItHides) {
  // 300 x 250 lands at (-42, -20): index 200 only in the hidden top-left corner,
  // index 201 only in the hidden bottom-right one.
  OpenBytes("big.GUI", MakeScript({MakeGraphic(1, 300, 250,
                                               [](int x, int y) {
                                                 if (x < 10 && y < 10) return 200;
                                                 if (x > 290 && y > 240) return 201;
                                                 return 5 + (x + y) % 2;
                                               })},
                                  GreyPalette()));
  for (int i : {5, 6, 200, 201}) EXPECT_EQ(state.Swatches[i]->PenStyleOf(), ui::PenStyle::Solid) << i;
  const ui::Bitmap& view = form.ImageGFX->Canvas();
  const int last_x = view.Width() - 1, last_y = view.Height() - 1;
  for (auto [vx, vy] : {std::pair{0, 0}, {last_x, 0}, {0, last_y}, {last_x, last_y}}) {
    const int x = vx - state.DrawnLeft - 1, y = vy - state.DrawnTop - 1;
    EXPECT_EQ(ViewPixel(vx, vy), Grey(5 + (x + y) % 2)) << vx << "," << vy;
  }
}

TEST_F(ViewerTest, PadBytesAreNeitherDrawnNorMarked) {
  // 3 x 2 with RowPad 1: bytes 3 and 7 are pad bytes holding index 99.
  OpenBytes("p.GUI", MakeScript({MakeGraphic(1, 3, 2, [](int x, int) { return 20 + x; }, 99)}, GreyPalette()));
  EXPECT_EQ(state.Graphics[0].PixelSize, 8u);
  EXPECT_EQ(state.Swatches[99]->PenStyleOf(), ui::PenStyle::Clear);
  for (int i : {20, 21, 22}) EXPECT_EQ(state.Swatches[i]->PenStyleOf(), ui::PenStyle::Solid);
  EXPECT_EQ(state.Swatches[0]->PenStyleOf(), ui::PenStyle::Clear);
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  EXPECT_EQ(ViewPixel(left + 2, top + 1), Grey(22));
  EXPECT_EQ(ViewPixel(left + 3, top), ui::kBlack);  // the pad column stays black
  EXPECT_EQ(form.lblOffset->Caption(), "Offset: 1");
}

TEST_F(ViewerTest, LabelsDescribeTheGraphicShown) {
  OpenBytes("l.GUI", MakeScript({MakeGraphic(18, 6, 3, [](int, int) { return 5; })}, GreyPalette()));
  const TGFX& g = state.Graphics[0];
  EXPECT_EQ(form.lblDataSize->Caption(), "Data size : " + std::to_string(g.EncodedSize));
  EXPECT_EQ(form.lblUncompressedDataSize->Caption(), "Uncompressed Size: 24");
  EXPECT_EQ(form.lblHeight->Caption(), "Height: 3");
  EXPECT_EQ(form.lblWidth->Caption(), "Width: 6");
  EXPECT_EQ(form.lblOffset->Caption(), "Offset: 2");
  EXPECT_EQ(form.lblID->Caption(), "ID: #00000012");
  EXPECT_EQ(form.lblIndex->Caption(), "1/1");
}

TEST_F(ViewerTest, TransparentIndexIsLeftUndrawnWhileTheBoxIsChecked) {
  OpenBytes("t.GUI", MakeScript({MakeGraphic(1, 4, 1, [](int x, int) { return x == 1 ? 5 : 9; })}, GreyPalette()));
  backend.MouseDown(*state.Swatches[5], ui::kRight);  // index 5 becomes transparent
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  ASSERT_EQ(ViewPixel(left + 1, top), Grey(5));  // not checked yet: drawn

  backend.Click(*form.chkUseTranColor);
  EXPECT_EQ(ViewPixel(left + 1, top), ui::kBlack);
  EXPECT_EQ(ViewPixel(left, top), Grey(9));
  EXPECT_EQ(state.Swatches[5]->PenStyleOf(), ui::PenStyle::Solid);
  EXPECT_EQ(form.shpTranColor->PenStyleOf(), ui::PenStyle::Solid);

  backend.Click(*form.chkUseTranColor);
  EXPECT_EQ(ViewPixel(left + 1, top), Grey(5));
  EXPECT_EQ(form.shpTranColor->PenStyleOf(), ui::PenStyle::Clear);
}

TEST_F(ViewerTest, NextDrawingErasesExactlyTheLastOne) {
  OpenBytes("e.GUI", MakeScript({MakeGraphic(1, 200, 150, [](int, int) { return 7; }),
                                 MakeGraphic(2, 40, 40, [](int, int) { return 8; })},
                                GreyPalette()));
  backend.Click(*form.cmdAfter);
  const ui::Bitmap& view = form.ImageGFX->Canvas();
  int grey7 = 0, grey8 = 0;
  for (int y = 0; y < view.Height(); ++y)
    for (int x = 0; x < view.Width(); ++x) {
      grey7 += view.Pixel(x, y) == Grey(7);
      grey8 += view.Pixel(x, y) == Grey(8);
    }
  EXPECT_EQ(grey7, 0);
  EXPECT_EQ(grey8, 40 * 40);
}

TEST_F(ViewerTest, ButtonsStepThroughTheListAndStopAtItsEnds) {
  TTGFX graphics;
  for (std::uint32_t i = 0; i < 12; ++i) graphics.push_back(MakeGraphic(i, 2, 2, [](int, int) { return 1; }));
  OpenBytes("b.GUI", MakeScript(graphics, GreyPalette()));
  backend.Click(*form.cmdBefore);
  EXPECT_EQ(form.lblIndex->Caption(), "1/12");
  for (int i = 0; i < 11; ++i) backend.Click(*form.cmdAfter);
  EXPECT_EQ(form.lblIndex->Caption(), "12/12");
  EXPECT_EQ(form.ListGraphics->ItemIndex(), 11);
  backend.Click(*form.cmdAfter);
  EXPECT_EQ(state.CurrentIndex, 11u);
  backend.Click(*form.cmdBefore);
  EXPECT_EQ(form.lblIndex->Caption(), "11/12");
  backend.Select(*form.ListGraphics, 4);
  EXPECT_EQ(form.lblIndex->Caption(), "5/12");
}

TEST_F(ViewerTest, ARedrawRequestedDuringARedrawReturnsAtOnce) {
  OpenBytes("r.GUI", MakeScript({MakeGraphic(1, 10, 10, [](int, int) { return 1; }),
                                 MakeGraphic(2, 20, 20, [](int, int) { return 2; })},
                                GreyPalette()));
  int nested_calls = 0;
  backend.QueueEvent([&] {
    ++nested_calls;
    EXPECT_TRUE(state.Redrawing);
    form.ListGraphics->SetItemIndex(1);
    form.ListGraphicsClick();  // must return without drawing
  });
  backend.Select(*form.ListGraphics, 0);
  EXPECT_EQ(nested_calls, 1);
  EXPECT_FALSE(state.Redrawing);
  EXPECT_EQ(state.DrawnWidth, 10);  // the outer redraw kept the graphic it picked
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

TEST_F(ViewerTest, MalformedGraphicsDrawWhatTheyHold) {
  // A graphic claiming more pixels than its code gives, and one with no rows.
  Bytes script = MakeScript({MakeGraphic(1, 8, 8, [](int, int) { return 3; }),
                             MakeGraphic(2, 4, 1, [](int, int) { return 3; })},
                            GreyPalette());
  const std::size_t second = FindTag(script, kXfgTag) + ReadLE32(script, FindTag(script, kXfgTag) + 4);
  script[second + 20] = 0;  // height 0
  script[FindTag(script, kXfgTag) + 13] = 0x40;  // PixelSize far beyond the code
  OpenBytes("m.GUI", script);
  backend.Click(*form.cmdAfter);
  EXPECT_EQ(form.lblHeight->Caption(), "Height: 0");
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

bool AllBlack(const ui::Bitmap& view) {
  for (int y = 0; y < view.Height(); ++y)
    for (int x = 0; x < view.Width(); ++x)
      if (view.Pixel(x, y) != ui::kBlack) return false;
  return true;
}

// The command-line tool's window paints its view only when asked for, and
// then shows what the window on screen shows after the same commands: the
// last drawing, the erase of the one before, or the old drawing kept when
// a file without graphics was opened.
TEST_F(ViewerTest, UnattendedWindowPaintsWhenAskedWhatTheWindowShows) {
  temp.Write("two.GUI", MakeScript({MakeGraphic(1, 60, 30, [](int x, int y) { return x == y ? 5 : 9 + x % 3; }),
                                    MakeGraphic(2, 20, 50, [](int x, int) { return 5 + x % 2; })},
                                   GreyPalette()));
  temp.Write("none.GUI", MakeScript({}, GreyPalette()));
  using Window = EditorWindow<ui::HeadlessBackend>;
  using Step = std::function<void(Window&)>;
  const Step open = [&](Window& w) { w.form.OpenFile(temp / "two.GUI"); };
  const Step open_none = [&](Window& w) { w.form.OpenFile(temp / "none.GUI"); };
  const Step next = [](Window& w) { w.backend.Click(*w.form.cmdAfter); };
  const Step back = [](Window& w) { w.backend.Click(*w.form.cmdBefore); };
  const Step hide5 = [](Window& w) {
    w.backend.MouseDown(*w.state.Swatches[5], ui::kRight);
    w.backend.Click(*w.form.chkUseTranColor);
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"Opened", {open}},
      {"Next", {open, next}},
      {"NextAndBack", {open, next, back}},
      {"TransparentHidden", {open, next, hide5}},
      {"NoGraphicsOpenedAfter", {open, next, open_none}},
      {"OpenedAgain", {open, next, open}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window shown, unattended;
    unattended.form.SetUnattended(true);
    for (const Step& step : c.steps) {
      step(shown);
      step(unattended);
    }
    ASSERT_FALSE(AllBlack(shown.form.ImageGFX->Canvas()));
    EXPECT_TRUE(AllBlack(unattended.form.ImageGFX->Canvas()));
    EXPECT_TRUE(unattended.form.View() == shown.form.ImageGFX->Canvas());
    // Painted once, the view is the window's again: the next redraw erases
    // what was painted.
    next(shown);
    next(unattended);
    back(shown);
    back(unattended);
    EXPECT_TRUE(unattended.form.View() == shown.form.ImageGFX->Canvas());
  }
}

// A press on the view picks the colour painted there, also in a window that
// had not painted its view yet.
TEST_F(ViewerTest, UnattendedPressOnTheViewPicksThePaintedColour) {
  form.SetUnattended(true);
  OpenBytes("t.GUI", MakeScript({MakeGraphic(1, 4, 1, [](int x, int) { return 9 + x; })}, GreyPalette()));
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(kRed);
  backend.MouseDown(*form.ImageGFX, ui::kLeft, state.DrawnLeft + 3, state.DrawnTop + 1);
  ASSERT_EQ(backend.ColourDialogs().size(), 1u);
  EXPECT_EQ(backend.ColourDialogs()[0].initial, Grey(11));
  EXPECT_EQ(state.DisplayPalette[11], Shown(kRed));
}

}  // namespace
}  // namespace velmorant::testing
