// The theme commands of the window: export beside the opened file, apply as
// one undo step with its report in a box and on the status line, one
// question for all resized graphics, and a malformed manifest that changes
// nothing.
#include <gmock/gmock.h>

#include "editor_fixture.h"
#include "core/text.h"
#include "ui/file_system.h"

namespace velmorant::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TGFX Graphic(std::uint32_t id, std::uint16_t width, std::uint16_t height, int first) {
  return MakeGraphic(id, width, height, [first](int x, int y) { return std::uint8_t(first + (x + 2 * y) % 5); });
}

PaletteEntries WarmPalette() {
  PaletteEntries palette{};
  for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i | 0x70u << 8 | 0x98u << 16 | 0xFFu << 24;
  return palette;
}

class ThemeWindowTest : public EditorTest {
 protected:
  // temp/theme/ holds the theme of a warm script of 0x101 (6 x 4) and 0x202
  // (5 x 3); then `firmware` is opened.
  void ExportThenOpen(const std::vector<TGFX>& firmware) {
    OpenBytes("warm.GUI", MakeScript({Graphic(0x101, 6, 4, 20), Graphic(0x202, 5, 3, 40)}, WarmPalette()));
    ui::CreateFolder(temp / "theme");
    app.Dispatch([&] { form.ExportTheme(temp / "theme"); });
    ASSERT_TRUE(temp.Exists("theme/theme.json"));
    themed = state.Graphics;
    OpenBytes("fw.bin", MakeFirmware(MakeScript(firmware, GreyPalette()), true));
    TakeMessages();
  }
  void ApplyFromMenu() {
    backend.QueueFile(temp / "theme/theme.json");
    backend.Choose(*form.mnuThemeApply);
  }
  TTGFX themed;
};

TEST_F(ThemeWindowTest, ApplyIsOneUndoStepAndReportsInABoxAndOnTheStatusLine) {
  ExportThenOpen({Graphic(0x101, 6, 4, 1), Graphic(0x202, 5, 3, 2), Graphic(0x303, 2, 2, 3)});
  const PaletteEntries entries = state.PaletteEntries;
  const TTGFX graphics = state.Graphics;
  ApplyFromMenu();
  EXPECT_EQ(backend.FileDialogs().back().title, kApplyThemeTitle);
  EXPECT_EQ(state.PaletteEntries, WarmPalette());
  EXPECT_EQ(state.Graphics[0].Pixels, themed[0].Pixels);
  EXPECT_EQ(state.Graphics[1].Pixels, themed[1].Pixels);
  EXPECT_EQ(state.Graphics[2].Pixels, graphics[2].Pixels);
  EXPECT_EQ(form.StatusBar1->Text(), "Theme applied: 2 graphics replaced, 256 palette entries changed, 1 not matched");
  EXPECT_THAT(TakeMessages(), ElementsAre("Theme theme/ applied:\nPalette: 256 entries changed\nReplaced: 2 graphics\n"
                                          "Kept, not in the theme: 771\nBlock: " +
                                          WithThousands(form.Budget()->block_bytes) + " of 65,536 bytes\n"));
  EXPECT_EQ(form.Form().Caption().front(), '*');

  ASSERT_EQ(form.History().Count(), 1u);
  backend.Choose(*form.mnuUndo);
  EXPECT_EQ(state.PaletteEntries, entries);
  for (std::size_t i = 0; i < graphics.size(); ++i) EXPECT_TRUE(SameGraphic(state.Graphics[i], graphics[i])) << i;
  EXPECT_NE(form.Form().Caption().front(), '*');
  backend.Choose(*form.mnuRedo);
  EXPECT_EQ(state.PaletteEntries, WarmPalette());
  EXPECT_EQ(state.Graphics[1].Pixels, themed[1].Pixels);
}

TEST_F(ThemeWindowTest, ResizedGraphicsAreAskedAboutOnceForAll) {
  ExportThenOpen({Graphic(0x101, 7, 4, 1), Graphic(0x202, 5, 2, 2)});
  backend.QueueAnswer(ui::MsgAnswer::No);
  ApplyFromMenu();
  ASSERT_GE(backend.Messages().size(), 1u);
  EXPECT_EQ(backend.Messages()[0].text,
            "2 graphics of the theme have another size than in this file (257, 514). "
            "Do you want to replace them at the theme's size?");
  EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::YesNo);
  EXPECT_EQ(backend.Messages().size(), 2u);  // the question and the report
  EXPECT_EQ(state.Graphics[0].Width, 7);
  EXPECT_EQ(state.PaletteEntries, WarmPalette());

  backend.Choose(*form.mnuUndo);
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
  text.replace(text.find("\"compressed\": false"), 19, "\"compressed\": 0");
  temp.Write("theme/theme.json", Bytes(text.begin(), text.end()));
  const PaletteEntries entries = state.PaletteEntries;
  ApplyFromMenu();
  EXPECT_THAT(TakeMessages(),
              ElementsAre("error box: " + temp / "theme/theme.json" + ": compressed: must be true or false"));
  EXPECT_EQ(state.PaletteEntries, entries);
  EXPECT_FALSE(form.CanUndo());
  EXPECT_EQ(form.StatusBar1->Text(), "Theme not applied: theme/theme.json");
}

TEST_F(ThemeWindowTest, ExportWritesTheThemeFolderBesideTheOpenedImage) {
  OpenBytes("fw.bin", MakeFirmware(MakeScript({Graphic(0x101, 6, 4, 1), Graphic(0x202, 5, 3, 2)}, GreyPalette()),
                                   true));
  backend.Choose(*form.mnuThemeExport);
  EXPECT_EQ(form.StatusBar1->Text(), "Exported the theme (2 pictures) to Velmorant/fw.theme/");
  for (const char* name : {"Im_ID_257.png", "Im_ID_514.png", "palette.gpl", "theme.json"})
    EXPECT_TRUE(temp.Exists(std::string("Velmorant/fw.theme/") + name)) << name;
  EXPECT_FALSE(form.CanUndo());
}

}  // namespace
}  // namespace velmorant::testing
