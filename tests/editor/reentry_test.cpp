// Another file opened while a handler waits on a question, a dialog or the
// pending events (a file dropped on the window while the box is up): the
// handler must not act on the graphics or palette it had before, which the
// open has replaced.
#include "editor_fixture.h"

namespace velmorant::testing {
namespace {

constexpr ui::Colour kPureRed = 0x0000FF;
const char* const kSizeQuestion = "The graphics has not the same size! Do you want to continue?";
const char* const kSharedQuestion = "Color Used in another graphics! Do you want to modify?";

// n graphics of 4 x 2, graphic i filled with index 10 + i, all sharing 5.
Bytes ScriptOf(int n) {
  TTGFX graphics;
  for (int i = 0; i < n; ++i)
    graphics.push_back(MakeGraphic(0x100 + i, 4, 2, [i](int x, int) { return x == 0 ? 5 : 10 + i; }));
  return MakeScript(graphics, GreyPalette());
}

class ReentryTest : public EditorTest {
 protected:
  // What the test checks is left after the nested open: the second file's
  // graphics and palette as loaded.
  void OpenSecondWhileShown(int graphics) {
    temp.Write("second.GUI", ScriptOf(graphics));
    backend.QueueWhileModal([this] { form.OpenFile(temp / "second.GUI"); });
  }
  void ExpectSecondUntouched(int graphics) {
    const PaletteEntries grey = GreyPalette();
    EXPECT_EQ(state.GraphicCount, static_cast<std::uint32_t>(graphics));
    ASSERT_EQ(state.Graphics.size(), static_cast<std::size_t>(graphics));
    const Bytes expected = ScriptOf(graphics);
    EXPECT_EQ(state.Script, expected);
    EXPECT_EQ(form.AssembleScript(), expected);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(state.PaletteEntries[i], grey[i]) << i;
    EXPECT_EQ(state.DisplayPalette[10], ui::Rgb(10, 10, 10));
    EXPECT_EQ(state.BaseName, "second");
    EXPECT_TRUE(backend.ErrorBoxes().empty());
  }
};

// The replace's size question: the selected graphic of the first file is
// gone or is another file's graphic once the answer comes.
TEST_F(ReentryTest, ReplaceStopsWhenAnotherFileCameInDuringItsQuestion) {
  for (const int second_count : {1, 2, 5}) {
    SCOPED_TRACE(second_count);
    OpenBytes("first.GUI", ScriptOf(3));
    LoadPicture(WritePicture("p.bmp", MakePicture({{0, 0, 0}})));  // 3 x 1: another size
    backend.Select(*form.ListGraphics, 1);
    const std::uint64_t edits = state.EditRevision;
    backend.ClearLogs();
    OpenSecondWhileShown(second_count);
    backend.QueueAnswer(ui::MsgAnswer::Yes);

    backend.Click(*form.cmdGFXReplace);

    ASSERT_FALSE(backend.Messages().empty());
    EXPECT_EQ(backend.Messages().back().text, kSizeQuestion);
    ExpectSecondUntouched(second_count);
    EXPECT_EQ(state.EditRevision, edits);
  }
}

// A pixel press asks about each qualifying swatch in turn; a swatch press
// asks once and then shows the colour dialog. Each wait may bring a file in.
TEST_F(ReentryTest, ColourEditStopsWhenAnotherFileCameInDuringTheQuestion) {
  OpenBytes("first.GUI", ScriptOf(3));
  backend.ClearLogs();
  OpenSecondWhileShown(3);
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.QueueColour(kPureRed);

  backend.MouseDown(*state.Swatches[5], ui::kLeft);

  ASSERT_FALSE(backend.Messages().empty());
  EXPECT_EQ(backend.Messages().back().text, kSharedQuestion);
  EXPECT_TRUE(backend.ColourDialogs().empty());
  ExpectSecondUntouched(3);
}

TEST_F(ReentryTest, ColourEditStopsWhenAnotherFileCameInDuringTheColourDialog) {
  OpenBytes("first.GUI", ScriptOf(3));
  form.mnuChecksharedcolor->SetChecked(false);
  const int left = state.DrawnLeft + 1, top = state.DrawnTop + 1;
  backend.ClearLogs();
  OpenSecondWhileShown(2);
  backend.QueueColour(kPureRed);

  backend.MouseDown(*form.ImageGFX, ui::kLeft, left + 1, top);

  EXPECT_EQ(backend.ColourDialogs().size(), 1u);
  ExpectSecondUntouched(2);
}

// Loading a script: a graphic that decodes wrong shows a box, and a file
// opened meanwhile is the one that stays loaded, whole.
TEST_F(ReentryTest, ParserStopsWhenAnotherFileCameInDuringADecodeMessage) {
  TTGFX graphics = {MakeGraphic(1, 4, 2, [](int, int) { return 1; }),
                    MakeGraphic(2, 4, 2, [](int, int) { return 2; })};
  Bytes bad = MakeScript(graphics, GreyPalette());
  bad[FindTag(bad, kXfgTag) + 12] = 9;  // the first claims more pixels than its code gives
  temp.Write("bad.GUI", bad);
  temp.Write("second.GUI", ScriptOf(3));
  backend.QueueWhileModal([] {});  // "True Velmorant" of the first file
  backend.QueueWhileModal([this] { form.OpenFile(temp / "second.GUI"); });

  app.Dispatch([this] { form.OpenFile(temp / "bad.GUI"); });

  ExpectSecondUntouched(3);
  EXPECT_EQ(backend.Messages().back().text, "Erreur de décompression");  // recorded once answered
  EXPECT_EQ(form.ListGraphics->Items().size(), 3u);
  EXPECT_EQ(form.lblGFXNum->Caption(), "Graphics : 3 items");
  EXPECT_EQ(form.lblIndex->Caption(), "1/3");
}

// The open's own box: the file that came in while it was up is opened
// later than this one and stays.
TEST_F(ReentryTest, OpenStopsWhenAnotherFileCameInDuringItsMessage) {
  temp.Write("first.GUI", ScriptOf(4));
  OpenSecondWhileShown(2);

  app.Dispatch([this] { form.OpenFile(temp / "first.GUI"); });

  ExpectSecondUntouched(2);
  EXPECT_EQ(form.ListGraphics->Items().size(), 2u);
}

// The redraw's pending events: the view shows the graphic of the file that
// came in, not the one picked before.
TEST_F(ReentryTest, RedrawDrawsTheNewFileWhenItCameInDuringPendingEvents) {
  OpenBytes("first.GUI", ScriptOf(3));
  temp.Write("second.GUI", MakeScript({MakeGraphic(9, 6, 4, [](int, int) { return 77; })}, GreyPalette()));
  backend.QueueEvent([this] { form.OpenFile(temp / "second.GUI"); });

  backend.Select(*form.ListGraphics, 2);

  EXPECT_EQ(state.GraphicCount, 1u);
  EXPECT_EQ(state.CurrentIndex, 0u);
  EXPECT_EQ(state.DrawnWidth, 6);
  EXPECT_EQ(form.lblIndex->Caption(), "1/1");
  EXPECT_EQ(ViewPixel(state.DrawnLeft + 1, state.DrawnTop + 1), ui::Rgb(77, 77, 77));
  EXPECT_TRUE(backend.ErrorBoxes().empty());
}

}  // namespace
}  // namespace velmorant::testing
