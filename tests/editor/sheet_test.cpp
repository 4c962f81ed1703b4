// The sheet commands of the window: export beside the opened file, import as
// one undo step with its report on the status line, one question for all
// resized frames, and a bad sheet that changes nothing.
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "editor_fixture.h"
#include "ui/file_system.h"
#include "ui/picture.h"
#include "ui/png_file.h"

namespace velmorant::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using nlohmann::json;

// Exports a script of three small graphics as a sheet, then edits the PNG or its JSON on disk and
// imports it again, checking the graphics, the undo history, the messages and the status line.
// SetUp leaves a fresh export behind for every test. EditSheet changes a pixel in the PNG and
// WriteData changes the frame data, after which ImportFromMenu goes through the menu with the file
// dialog already answered. Tests that expect graphics to stay as they are compare them with a copy
// taken before the import.
TGFX Graphic(std::uint32_t id, std::uint16_t width, std::uint16_t height, int first) {
  return MakeGraphic(id, width, height, [first](int x, int y) { return std::uint8_t(first + (x + 2 * y) % 5); });
}

class SheetWindowTest : public EditorTest {
 protected:
  void SetUp() override {
    // The three graphics use separate index ranges, 1 to 5, 20 to 24 and 40 to 44, so pixels taken
    // from the wrong frame would show up as a difference.
    OpenBytes("fw.bin", MakeFirmware(MakeScript({Graphic(0x101, 6, 4, 1), Graphic(0x202, 5, 3, 20),
                                                 Graphic(0x303, 4, 4, 40)},
                                                GreyPalette()),
                                     true));
    backend.Choose(*form.mnuSheetExport);
    ASSERT_TRUE(temp.Exists("Velmorant/fw.sheet.png"));
    // Takes away what opening and exporting may have logged, so that a test sees only the messages
    // of its own import.
    TakeMessages();
  }
  std::string Png() { return temp / "Velmorant/fw.sheet.png"; }
  json Data() {
    const Bytes bytes = temp.Read("Velmorant/fw.sheet.json");
    return json::parse(std::string(bytes.begin(), bytes.end()));
  }
  void WriteData(const json& data) {
    const std::string text = data.dump();
    temp.Write("Velmorant/fw.sheet.json", Bytes(text.begin(), text.end()));
  }
  // Sets pixel (x, y) of the sheet to `index`, as a pixel editor's indexed mode would.
  void EditSheet(int x, int y, std::uint8_t index) {
    const ui::Picture sheet = ui::LoadPictureFile(Png());
    // Colours and alpha start zeroed and the size and indices come from the loaded sheet. The copy
    // below fills as many colours as the sheet's table has, and the rest stay zero.
    ui::IndexedPicture edited{sheet.bitmap.Width(), sheet.bitmap.Height(), {}, {}, sheet.indices};
    std::copy(sheet.colour_table.begin(), sheet.colour_table.end(), edited.colours.begin());
    edited.alpha.fill(255);
    // The sheet's indices have no padding between rows, so the stride is the plain width, unlike
    // in the Pixels of a graphic.
    edited.indices[static_cast<std::size_t>(y * sheet.bitmap.Width() + x)] = index;
    ui::SaveIndexedPng(edited, Png());
  }
  void ImportFromMenu() {
    // The answer must be queued before the menu item is chosen, because the dialog asks for it
    // while the command runs.
    backend.QueueFile(Png());
    backend.Choose(*form.mnuSheetImport);
  }
};

TEST_F(SheetWindowTest, ExportWritesTheSheetAndItsJsonBesideTheOtherExports) {
  EXPECT_EQ(form.StatusBar1->Text(), "Exported the sheet to Velmorant/fw.sheet.png and fw.sheet.json");
  EXPECT_EQ(Data()["frames"].size(), 3u);
  EXPECT_EQ(Data()["meta"]["image"], "fw.sheet.png");
  // An export only reads the graphics, so it must leave no undo step.
  EXPECT_FALSE(form.CanUndo());
  // The menu's items before them stay where they were.
  const auto& items = form.mnuScript->Items();
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[items.size() - 2]->Name(), "mnuSheetExport");
  EXPECT_EQ(items.back()->Name(), "mnuSheetImport");
  EXPECT_EQ(items[items.size() - 3]->Name(), "mnuThemeApply");
}

TEST_F(SheetWindowTest, ImportChangesTheEditedGraphicAsOneUndoStep) {
  const TTGFX before = state.Graphics;
  // The frame's place is read from the JSON, so the test holds however the sheet is laid out. The
  // offset (2,1) lies within the 5 x 3 graphic, and 99 is outside its range of 20 to 24.
  const json frame = Data()["frames"][1]["frame"];
  EditSheet(frame["x"].get<int>() + 2, frame["y"].get<int>() + 1, 99);
  ImportFromMenu();
  EXPECT_EQ(backend.FileDialogs().back().title, kImportSheetTitle);
  EXPECT_EQ(backend.FileDialogs().back().initial_folder, temp / "Velmorant/");
  EXPECT_EQ(form.StatusBar1->Text(), "Sheet: 1 graphic changed, 2 unchanged");
  EXPECT_THAT(TakeMessages(), ElementsAre());
  // Rows of this 5 pixel wide graphic take 8 bytes each, so pixel (2,1) is at 1 * 8 + 2 = 10.
  EXPECT_EQ(state.Graphics[1].Pixels[1 * 8 + 2], 99);
  EXPECT_TRUE(SameGraphic(state.Graphics[0], before[0]));
  EXPECT_TRUE(SameGraphic(state.Graphics[2], before[2]));
  // The leading asterisk marks changes not yet saved; the import of an unedited sheet below must
  // not set it.
  EXPECT_EQ(form.Form().Caption().front(), '*');

  // One step for the whole import, so that a single undo brings back all the graphics.
  ASSERT_EQ(form.History().Count(), 1u);
  backend.Choose(*form.mnuUndo);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SameGraphic(state.Graphics[i], before[i])) << i;
  backend.Choose(*form.mnuRedo);
  EXPECT_EQ(state.Graphics[1].Pixels[1 * 8 + 2], 99);
}

TEST_F(SheetWindowTest, AnUneditedSheetChangesNothing) {
  const TTGFX before = state.Graphics;
  ImportFromMenu();
  EXPECT_EQ(form.StatusBar1->Text(), "Sheet: 0 graphics changed, 3 unchanged");
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SameGraphic(state.Graphics[i], before[i])) << i;
  EXPECT_NE(form.Form().Caption().front(), '*');
}

TEST_F(SheetWindowTest, ResizedFramesAreAskedAboutOnceForAll) {
  json data = Data();
  // Both frames shrink, 6 to 5 in width and 4 to 3 in height, so they stay inside their old places
  // and can't run into a neighbour, which would be refused as an overlap.
  data["frames"][0]["frame"]["w"] = 5;
  data["frames"][2]["frame"]["h"] = 3;
  WriteData(data);
  backend.QueueAnswer(ui::MsgAnswer::No);
  ImportFromMenu();
  ASSERT_EQ(backend.Messages().size(), 1u);
  // The names carry the IDs in decimal: 0x101 is 257 and 0x303 is 771. Frame 1 keeps its size and
  // isn't listed.
  EXPECT_EQ(backend.Messages()[0].text,
            "2 frames of the sheet have another size than their graphics (Im_ID_257, Im_ID_771). "
            "Do you want to replace them at the sheet's size?");
  // No skips just the resized frames; the third is still compared and counted as unchanged.
  EXPECT_EQ(form.StatusBar1->Text(), "Sheet: 0 graphics changed, 1 unchanged, 2 skipped");
  EXPECT_EQ(state.Graphics[0].Width, 6);

  // Empties the log so that the second import's question is counted from zero. The files on disk
  // are the same as before, and only the answer differs.
  backend.ClearLogs();
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  ImportFromMenu();
  EXPECT_EQ(backend.Messages().size(), 1u);
  EXPECT_EQ(form.StatusBar1->Text(), "Sheet: 2 graphics changed, 1 unchanged");
  EXPECT_EQ(state.Graphics[0].Width, 5);
  EXPECT_EQ(state.Graphics[2].Height, 3);
}

TEST_F(SheetWindowTest, ABadSheetChangesNothing) {
  json data = Data();
  // Gives the second frame the first one's rectangle, so the two overlap completely.
  data["frames"][1]["frame"] = data["frames"][0]["frame"];
  WriteData(data);
  const TTGFX before = state.Graphics;
  ImportFromMenu();
  const std::vector<std::string> messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  // The error names the JSON file and the frame at fault, 0x202 being 514, while the status line
  // names the PNG that was chosen.
  EXPECT_THAT(messages[0], HasSubstr("error box: " + temp / "Velmorant/fw.sheet.json" +
                                     ": frames[1] (Im_ID_514): the frame (x 0, y 0, 6 × 4) overlaps frame Im_ID_257"));
  EXPECT_EQ(form.StatusBar1->Text(), "Sheet not imported: Velmorant/fw.sheet.png");
  EXPECT_FALSE(form.CanUndo());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SameGraphic(state.Graphics[i], before[i])) << i;
}

}  // namespace
}  // namespace velmorant::testing
