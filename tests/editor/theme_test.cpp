// The theme commands of the window: export beside the opened file, apply as
// one undo step with its report in a box and on the status line, graphics
// the theme leaves as they are told apart from those it replaces, one
// question for all resized graphics, and a malformed manifest that changes
// nothing.
#include <gmock/gmock.h>

#include <algorithm>

#include "editor_fixture.h"
#include "core/text.h"
#include "theme/pixel_hash.h"
#include "ui/file_system.h"

namespace velmorant::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Fills the graphic with the five indices from `first` to `first` + 4 in a diagonal pattern. With
// `first` 20, pixel (3, 2) gets 20 + (3 + 4) % 5 = 22. Two graphics of one size whose `first`
// values lie at least five apart therefore differ in every pixel.
TGFX Graphic(std::uint32_t id, std::uint16_t width, std::uint16_t height, int first) {
  return MakeGraphic(id, width, height, [first](int x, int y) { return std::uint8_t(first + (x + 2 * y) % 5); });
}

// Entry i keeps i in its low byte under three fixed bytes, so entry 5 is 0xFF987005 and no two
// entries are equal.
PaletteEntries WarmPalette() {
  PaletteEntries palette{};
  for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i | 0x70u << 8 | 0x98u << 16 | 0xFFu << 24;
  return palette;
}

class ThemeWindowTest : public EditorTest {
 protected:
  // temp/theme/ holds the theme of a warm script of 0x101 (6 x 4) and 0x202
  // (5 x 3); then `firmware` is opened, with `palette`.
  void ExportThenOpen(const std::vector<TGFX>& firmware, const PaletteEntries& palette = GreyPalette()) {
    // The theme is exported from this script, so it has to be opened before the firmware takes its
    // place in `state`.
    OpenBytes("warm.GUI", MakeScript({Graphic(0x101, 6, 4, 20), Graphic(0x202, 5, 3, 40)}, WarmPalette()));
    ui::CreateFolder(temp / "theme");
    app.Dispatch([&] { form.ExportTheme(temp / "theme"); });
    ASSERT_TRUE(temp.Exists("theme/theme.json"));
    // Copied before the next open replaces state.Graphics; the tests compare against it once the
    // theme is applied.
    themed = state.Graphics;
    OpenBytes("fw.bin", MakeFirmware(MakeScript(firmware, palette), true));
    // Drops what the export and the two opens reported, so that a test reads the messages of its
    // own apply.
    TakeMessages();
  }
  // The answer is queued first because the menu command asks for the file while it runs. The theme
  // is chosen by its manifest, not by its folder.
  void ApplyFromMenu() {
    backend.QueueFile(temp / "theme/theme.json");
    backend.Choose(*form.mnuThemeApply);
  }
  // The theme's graphics in script order: [0] is 0x101 and [1] is 0x202.
  TTGFX themed;
};

TEST_F(ThemeWindowTest, ApplyIsOneUndoStepAndReportsInABoxAndOnTheStatusLine) {
  // 0x101 and 0x202 have the theme's sizes but other indices, so they are replaced without a
  // question. 0x303 has no counterpart in the theme and has to stay as it is.
  ExportThenOpen({Graphic(0x101, 6, 4, 1), Graphic(0x202, 5, 3, 2), Graphic(0x303, 2, 2, 3)});
  const PaletteEntries entries = state.PaletteEntries;
  const TTGFX graphics = state.Graphics;
  ApplyFromMenu();
  EXPECT_EQ(backend.FileDialogs().back().title, kApplyThemeTitle);
  EXPECT_EQ(state.PaletteEntries, WarmPalette());
  EXPECT_EQ(state.Graphics[0].Pixels, themed[0].Pixels);
  EXPECT_EQ(state.Graphics[1].Pixels, themed[1].Pixels);
  EXPECT_EQ(state.Graphics[2].Pixels, graphics[2].Pixels);
  EXPECT_EQ(form.StatusBar1->Text(), "Theme applied: 2 graphics replaced, 0 unchanged, 256 palette entries changed, 1 not matched");
  // The box names graphics by decimal id: 771 is 0x303. The block size is read from the form's
  // budget, so the expected text follows the encoder's result.
  EXPECT_THAT(TakeMessages(), ElementsAre("Theme theme/ applied:\nPalette: 256 entries changed\nGraphics: 2 replaced, 0 unchanged\n"
                                          "Kept, not in the theme: 771\nBlock: " +
                                          WithThousands(form.Budget()->block_bytes) + " of 65,536 bytes\n"));
  EXPECT_EQ(form.Form().Caption().front(), '*');

  // The palette and two graphics changed, yet a single undo has to bring all of it back.
  ASSERT_EQ(form.History().Count(), 1u);
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(state.PaletteEntries, entries);
  for (std::size_t i = 0; i < graphics.size(); ++i) EXPECT_TRUE(SameGraphic(state.Graphics[i], graphics[i])) << i;
  EXPECT_NE(form.Form().Caption().front(), '*');
  backend.Choose(*form.mnuRedo);
  EXPECT_EQ(state.PaletteEntries, WarmPalette());
  EXPECT_EQ(state.Graphics[1].Pixels, themed[1].Pixels);
}

// One firmware to apply the theme to, with the counts both reports must show and whether the apply
// counts as an edit.
struct UnchangedCase {
  const char* name;
  std::vector<TGFX> firmware;  // opened with the theme's palette
  bool picture_edited;         // the manifest's hash of 0x101 no longer matches its picture
  const char* summary;         // the status line
  const char* counts;          // the box's line of graphics
  bool edits;                  // marks the file edited, as one undo step
};

class ThemeUnchangedTest : public ThemeWindowTest, public ::testing::WithParamInterface<UnchangedCase> {};

// A graphic whose picture brings the size and indices it already holds is
// counted as unchanged, not replaced; an apply that changes nothing leaves
// the file unedited and adds no undo step.
TEST_P(ThemeUnchangedTest, GraphicsAlreadyLikeTheThemeAreCountedUnchanged) {
  const UnchangedCase& c = GetParam();
  ExportThenOpen(c.firmware, WarmPalette());
  if (c.picture_edited) {
    std::string text;
    for (const std::uint8_t b : temp.Read("theme/theme.json")) text += static_cast<char>(b);
    // The hash is computed from the exported graphic to find its place in the manifest. If it were
    // not there, find would return npos and replace would throw. The substitute has the same
    // length, so the rest of the text stays as it was.
    const std::string hash = Sha256Hex(PixelIndices(themed[0]));
    text.replace(text.find(hash), hash.size(), std::string(hash.size(), '0'));
    temp.Write("theme/theme.json", Bytes(text.begin(), text.end()));
  }
  const TTGFX before = state.Graphics;
  ApplyFromMenu();
  EXPECT_EQ(form.StatusBar1->Text(), std::string("Theme applied: ") + c.summary);
  const std::vector<std::string> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  // The line breaks on both sides make the counts match a whole line of the box, not a part of a
  // longer one.
  EXPECT_THAT(messages[0], HasSubstr(std::string("\nGraphics: ") + c.counts + "\n"));
  if (c.picture_edited) {
    // 257 is 0x101, the graphic whose hash was overwritten.
    EXPECT_THAT(messages[0], HasSubstr("\nEdited pictures, imported as pictures: 257\n"));
  }
  EXPECT_EQ(state.PaletteEntries, WarmPalette());
  for (std::size_t i = 0; i < state.Graphics.size(); ++i) {
    // Graphics are paired by id, not by position. One with the theme's id must now hold the
    // theme's indices, and one without a partner those it had before. In SomeChanged, 0x202 goes
    // from 2..6 to 40..44.
    const auto theirs = std::find_if(themed.begin(), themed.end(), [&](const TGFX& g) { return g.ID == before[i].ID; });
    EXPECT_EQ(PixelIndices(state.Graphics[i]), PixelIndices(theirs == themed.end() ? before[i] : *theirs)) << i;
  }
  EXPECT_EQ(form.Form().Caption().front() == '*', c.edits);
  EXPECT_EQ(form.History().Count(), c.edits ? 1u : 0u);
  // Without an edit there is no step to take back.
  if (!c.edits) return;
  backend.Choose(*form.mnuUndo);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SameGraphic(state.Graphics[i], before[i])) << i;
  EXPECT_NE(form.Form().Caption().front(), '*');
}

// Unmatched graphics are counted on both sides: in NoneMatching the theme's 0x101 and 0x202 and
// the file's 0x303 and 0x404 make 4. EditedPictureLikeTheGraphic shows that a picture with a stale
// hash still counts as unchanged when its indices equal the graphic's.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeUnchangedTest,
    ::testing::Values(
        UnchangedCase{"AllUnchanged", {Graphic(0x101, 6, 4, 20), Graphic(0x202, 5, 3, 40)}, false,
                      "0 graphics replaced, 2 unchanged, 0 palette entries changed", "0 replaced, 2 unchanged", false},
        UnchangedCase{"EditedPictureLikeTheGraphic", {Graphic(0x101, 6, 4, 20), Graphic(0x202, 5, 3, 40)}, true,
                      "0 graphics replaced, 2 unchanged, 0 palette entries changed", "0 replaced, 2 unchanged", false},
        UnchangedCase{"SomeChanged", {Graphic(0x101, 6, 4, 20), Graphic(0x202, 5, 3, 2)}, false,
                      "1 graphic replaced, 1 unchanged, 0 palette entries changed", "1 replaced, 1 unchanged", true},
        UnchangedCase{"NoneMatching", {Graphic(0x303, 6, 4, 20), Graphic(0x404, 5, 3, 40)}, false,
                      "0 graphics replaced, 0 unchanged, 0 palette entries changed, 4 not matched",
                      "0 replaced, 0 unchanged", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThemeWindowTest, ResizedGraphicsAreAskedAboutOnceForAll) {
  // One graphic differs in width (7 against 6) and the other in height (2 against 3), so both
  // belong in the one question.
  ExportThenOpen({Graphic(0x101, 7, 4, 1), Graphic(0x202, 5, 2, 2)});
  backend.QueueAnswer(ui::MsgAnswer::No);
  ApplyFromMenu();
  ASSERT_GE(backend.Messages().size(), 1u);
  EXPECT_EQ(backend.Messages()[0].text,
            "2 graphics of the theme have another size than in this file (257, 514). "
            "Do you want to replace them at the theme's size?");
  EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::YesNo);
  EXPECT_EQ(backend.Messages().size(), 2u);  // the question and the report
  // No keeps the graphics at the file's size, but the palette of the theme is applied all the
  // same.
  EXPECT_EQ(state.Graphics[0].Width, 7);
  EXPECT_EQ(state.PaletteEntries, WarmPalette());

  backend.Choose(*form.mnuUndo);
  // The log still holds the first question and report; without clearing it, the count below would
  // be 4.
  backend.ClearLogs();
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  ApplyFromMenu();
  EXPECT_EQ(backend.Messages().size(), 2u);
  EXPECT_EQ(state.Graphics[0].Width, 6);
  EXPECT_EQ(state.Graphics[1].Pixels, themed[1].Pixels);
}

TEST_F(ThemeWindowTest, AMalformedManifestChangesNothing) {
  ExportThenOpen({Graphic(0x101, 6, 4, 1)});
  std::string text;
  for (const std::uint8_t b : temp.Read("theme/theme.json")) text += static_cast<char>(b);
  // The 19 characters replaced are the key with its value `false`. The result is still well-formed
  // JSON, but with a number where a boolean is required, so the type check has to catch it.
  text.replace(text.find("\"compressed\": false"), 19, "\"compressed\": 0");
  temp.Write("theme/theme.json", Bytes(text.begin(), text.end()));
  const PaletteEntries entries = state.PaletteEntries;
  ApplyFromMenu();
  EXPECT_THAT(TakeMessages(),
              ElementsAre("error box: " + temp / "theme/theme.json" + ": compressed: must be true or false"));
  EXPECT_EQ(state.PaletteEntries, entries);
  // A refused theme leaves no undo step either; the status line and the error box are its trace.
  EXPECT_FALSE(form.CanUndo());
  EXPECT_EQ(form.StatusBar1->Text(), "Theme not applied: theme/theme.json");
}

TEST_F(ThemeWindowTest, ExportWritesTheThemeFolderBesideTheOpenedImage) {
  OpenBytes("fw.bin", MakeFirmware(MakeScript({Graphic(0x101, 6, 4, 1), Graphic(0x202, 5, 3, 2)}, GreyPalette()),
                                   true));
  backend.Choose(*form.mnuThemeExport);
  // The folder takes its name from the opened file, fw.bin becoming fw.theme, and the pictures
  // carry decimal ids: 0x101 is 257 and 0x202 is 514.
  EXPECT_EQ(form.StatusBar1->Text(), "Exported the theme (2 pictures) to Velmorant/fw.theme/");
  for (const char* name : {"Im_ID_257.png", "Im_ID_514.png", "palette.gpl", "theme.json"})
    EXPECT_TRUE(temp.Exists(std::string("Velmorant/fw.theme/") + name)) << name;
  // Exporting writes files but edits nothing, so there is nothing to undo.
  EXPECT_FALSE(form.CanUndo());
}

}  // namespace
}  // namespace velmorant::testing
