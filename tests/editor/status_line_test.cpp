// The status line: what each writing command wrote and each open found, and
// the block budget at its right, checked against the block compile writes.
#include <filesystem>
#include <functional>
#include <random>

#include "block/gui_block.h"
#include "core/text.h"
#include "editor_fixture.h"

namespace velmorant::testing {
namespace {

std::uint32_t BE32At(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

Bytes TwoGraphics() {
  return MakeScript({MakeGraphic(0x101, 6, 4, [](int x, int y) { return 10 + x + 6 * y; }),
                     MakeGraphic(0x202, 5, 3, [](int x, int y) { return 60 + (x + y) % 3; })},
                    GreyPalette(), MakeTable(3));
}

// A graphic of noise: the run-length code cannot shorten it, nor zlib by
// much, so its script is about as long as its pixels.
Bytes NoiseScript(std::uint16_t width, std::uint16_t height) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> pixels(std::size_t{width} * height);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
  return MakeScript({MakeGraphic(0x303, width, height, [&](int x, int y) { return pixels[y * width + x]; })},
                    GreyPalette());
}

class StatusLineTest : public EditorTest {
 protected:
  const std::string& Status() const { return form.StatusBar1->Text(); }
  std::string FileSize(const std::string& name) const {
    return std::to_string(std::filesystem::file_size(temp / name));
  }
};

// What the user does: the window, its backend and the folder the image is in.
struct Act {
  ui::HeadlessBackend& backend;
  TformVelmorantEditor& form;
  const TempFolder& temp;
};

struct WriteCase {
  const char* name;
  std::function<void(const Act&)> command;
  std::string expected;
};

class WritingCommandTest : public StatusLineTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WritingCommandTest, NamesWhatWasWrittenRelativeToTheWorkFolder) {
  OpenBytes("fw.bin", MakeFirmware(TwoGraphics(), true));
  GetParam().command(Act{backend, form, temp});
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(Status(), GetParam().expected);
}

// The figures are the sizes of what the commands write for TwoGraphics():
// the script of 1,272 bytes, the 1 MiB image, a 256 x 256 palette picture
// and two small pictures.
INSTANTIATE_TEST_SUITE_P(
    Commands, WritingCommandTest,
    ::testing::Values(
        WriteCase{"Compile", [](const Act& t) { t.backend.Choose(*t.form.mnuScriptCompile); },
                  "Wrote VElmorant_TEST.GUI (1,272 bytes)"},
        WriteCase{"Insert",
                  [](const Act& t) {
                    t.backend.Choose(*t.form.mnuScriptCompile);
                    t.backend.QueueFile(t.temp / "fw.bin");
                    t.backend.Choose(*t.form.mnuScriptInsert);
                  },
                  "Wrote fw_NEW_GUI.bin (1,048,576 bytes)"},
        WriteCase{"CreateGuiFile",
                  [](const Act& t) {
                    t.backend.Choose(*t.form.mnuScriptCompile);
                    t.backend.Choose(*t.form.mnuCreateGUIfile);
                  },
                  "Wrote fw New VElmorant.GUI (1,272 bytes)"},
        WriteCase{"PaletteExport", [](const Act& t) { t.backend.Choose(*t.form.mnuPLTExtract); },
                  "Wrote Velmorant/Ressource/Pallete/palette.bmp (195,894 bytes)"},
        WriteCase{"GraphicsExport", [](const Act& t) { t.backend.Choose(*t.form.mnuGFXExtract); },
                  "Exported 2 pictures to Velmorant/Ressource/Picture/"},
        WriteCase{"ScriptExport", [](const Act& t) { t.backend.Choose(*t.form.ExtractVelmorant); },
                  "Wrote Velmorant/fw.GUI (1,272 bytes)"},
        WriteCase{"GraphicsExportAsPng", [](const Act& t) { t.backend.Choose(*t.form.mnuGFXExtractPng); },
                  "Exported 2 pictures to Velmorant/Ressource/Picture/"},
        WriteCase{"PaletteFileSave",
                  [](const Act& t) {
                    t.backend.QueueFile(t.temp / "colours.act");
                    t.backend.Choose(*t.form.mnuPLTSaveFile);
                  },
                  "Wrote colours.act (772 bytes)"},
        WriteCase{"PaletteFileLoad",
                  [](const Act& t) {
                    t.backend.QueueFile(t.temp / "colours.act");
                    t.backend.Choose(*t.form.mnuPLTSaveFile);
                    t.backend.QueueFile(t.temp / "colours.act");
                    t.backend.Choose(*t.form.mnuPLTLoadFile);
                  },
                  "Palette file colours.act: 0 colours changed"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(StatusLineTest, FiguresAreTheSizesOfTheFilesWritten) {
  OpenBytes("fw.bin", MakeFirmware(TwoGraphics(), true));
  backend.Choose(*form.mnuScriptCompile);
  EXPECT_EQ(FileSize("VElmorant_TEST.GUI"), "1272");
  backend.Choose(*form.mnuPLTExtract);
  EXPECT_EQ(FileSize("Velmorant/Ressource/Pallete/palette.bmp"), "195894");
}

TEST_F(StatusLineTest, FailedWritesAndRefusedInsertsSayNothingWasWritten) {
  OpenBytes("fw.bin", MakeFirmware(TwoGraphics(), true));
  // A folder where the test file should go: the write fails.
  std::filesystem::create_directory(temp / "VElmorant_TEST.GUI");
  backend.Choose(*form.mnuScriptCompile);
  EXPECT_EQ(backend.ErrorBoxes().size(), 1u);
  EXPECT_EQ(Status(), "Could not write VElmorant_TEST.GUI");

  std::filesystem::remove(temp / "VElmorant_TEST.GUI");
  backend.Choose(*form.mnuScriptCompile);
  temp.Write("plain.dat", Bytes(4096, 0x55));
  backend.QueueFile(temp / "plain.dat");
  backend.Choose(*form.mnuScriptInsert);
  EXPECT_EQ(Status(), "Nothing written: no GUI block in plain.dat");
  EXPECT_FALSE(temp.Exists("plain_NEW_GUI.bin"));
}

TEST_F(StatusLineTest, GraphicsExportStoppedByAnErrorSaysHowFarItGot) {
  OpenBytes("fw.bin", MakeFirmware(TwoGraphics(), true));
  std::filesystem::create_directories(temp / "Velmorant/Ressource/Picture/Im_ID_514.bmp");
  backend.Choose(*form.mnuGFXExtract);
  EXPECT_EQ(backend.ErrorBoxes().size(), 1u);
  EXPECT_EQ(Status(), "Exported 1 of 2 pictures to Velmorant/Ressource/Picture/, then stopped");
}

struct OpenCase {
  const char* name;
  const char* file;
  std::function<Bytes()> bytes;
  std::string expected;
};

class OpenStatusTest : public StatusLineTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenStatusTest, NamesTheKindFoundAndTheFile) {
  const OpenCase& c = GetParam();
  if (c.bytes) {
    OpenBytes(c.file, c.bytes());
  } else {
    Open(temp / c.file);
  }
  EXPECT_EQ(Status(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OpenStatusTest,
    ::testing::Values(
        OpenCase{"Firmware", "demo.bin", [] { return MakeFirmware(TwoGraphics(), true); },
                 "Firmware image, GUI block at 0x20000: demo.bin"},
        OpenCase{"FirmwareHexOffset", "fw.bin", [] { return MakeFirmware(TwoGraphics(), false, 0x1BC00, 0x40000); },
                 "Firmware image, GUI block at 0x1BC00: fw.bin"},
        OpenCase{"BareBlock", "box_GUI.bin", [] { return BuildGuiBlock(TwoGraphics()); }, "GUI block: box_GUI.bin"},
        OpenCase{"BareScript", "night.theme.GUI", [] { return TwoGraphics(); }, "Script: night.theme.GUI"},
        OpenCase{"NothingFound", "notes.txt", [] { return Bytes(100, 'x'); },
                 "No GUI block or script found: notes.txt"},
        OpenCase{"BrokenStream", "bad.bin",
                 [] {
                   Bytes block = BuildGuiBlock(Bytes(200, 0x78));  // no script tag: taken as zlib, and broken
                   return block;
                 },
                 "Could not open bad.bin"},
        OpenCase{"Missing", "missing.bin", nullptr, "Could not open missing.bin"}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// ---- the budget ----

enum class Opened { CompressedBlock, PlainBlock, BareScript };

struct BudgetCase {
  const char* name;
  Opened opened;
  std::function<Bytes()> script;
};

class BudgetTest : public StatusLineTest, public ::testing::WithParamInterface<BudgetCase> {
 protected:
  void OpenCase() {
    const BudgetCase& c = GetParam();
    if (c.opened == Opened::BareScript) {
      OpenBytes("s.GUI", c.script());
    } else {
      OpenBytes("fw.bin", MakeFirmware(c.script(), c.opened == Opened::CompressedBlock));
    }
    ASSERT_TRUE(form.mnuScriptCompile->Reachable()) << ::testing::PrintToString(TakeMessages());
  }
  // An edit that changes the block: the first graphic replaced by a larger
  // picture.
  void ReplaceFirstGraphic() {
    std::vector<std::vector<ui::Colour>> rows(40, std::vector<ui::Colour>(30));
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 30; ++x) rows[y][x] = ui::Rgb((x * 7 + y * 13) % 256, (x * 7 + y * 13) % 256, (x * 7 + y * 13) % 256);
    LoadPicture(WritePicture("p.bmp", MakePicture(rows)));
    backend.Select(*form.ListGraphics, 0);
    backend.QueueAnswer(ui::MsgAnswer::Yes);  // another size: go on
    backend.Click(*form.cmdGFXReplace);
    ASSERT_EQ(state.Graphics[0].Width, 30);
  }
  // Compile as a user would, answering its question with No (a plain block
  // or a bare script stays plain): the length of the block it builds.
  std::size_t CompiledLength() {
    if (!state.WasCompressed) backend.QueueAnswer(ui::MsgAnswer::No);
    backend.Choose(*form.mnuScriptCompile);
    EXPECT_TRUE(backend.ErrorBoxes().empty()) << backend.ErrorBoxes().front();
    if (state.CompiledBlock.size() < kGuiHeaderSize) return 0;
    return 16 + BE32At(state.CompiledBlock, 4);
  }
};

TEST_P(BudgetTest, IsTheLengthOfTheBlockCompileBuildsBeforeAndAfterAnEdit) {
  ASSERT_NO_FATAL_FAILURE(OpenCase());
  ASSERT_TRUE(state.Budget.has_value());
  EXPECT_EQ(state.Budget->slot, kGuiSlotSize);
  const std::size_t opened = state.Budget->block_bytes;
  EXPECT_EQ(CompiledLength(), opened);
  EXPECT_EQ(form.StatusBar1->RightText(), "Block: " + WithThousands(opened) + " / 65,536 bytes");
  EXPECT_FALSE(form.StatusBar1->RightAlert());

  ASSERT_NO_FATAL_FAILURE(ReplaceFirstGraphic());
  EXPECT_NE(state.Budget->block_bytes, opened);
  EXPECT_EQ(CompiledLength(), state.Budget->block_bytes);
}

// The command-line tool's window: nobody reads its status line, so the
// budget waits until asked for, and an edit makes it out of date again.
TEST_P(BudgetTest, UnattendedIsComputedWhenAskedFor) {
  form.SetUnattended(true);
  const std::string shown = form.StatusBar1->RightText();
  ASSERT_NO_FATAL_FAILURE(OpenCase());
  EXPECT_FALSE(state.Budget.has_value());
  EXPECT_EQ(form.StatusBar1->RightText(), shown);
  ASSERT_TRUE(form.Budget().has_value());
  const std::size_t opened = form.Budget()->block_bytes;
  EXPECT_EQ(CompiledLength(), opened);

  ASSERT_NO_FATAL_FAILURE(ReplaceFirstGraphic());
  ASSERT_TRUE(form.Budget().has_value());
  EXPECT_NE(form.Budget()->block_bytes, opened);
  EXPECT_EQ(CompiledLength(), form.Budget()->block_bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, BudgetTest,
    ::testing::Values(BudgetCase{"CompressedBlock", Opened::CompressedBlock, TwoGraphics},
                      BudgetCase{"PlainBlock", Opened::PlainBlock, TwoGraphics},
                      BudgetCase{"BareScript", Opened::BareScript, TwoGraphics},
                      BudgetCase{"CompressedLarger", Opened::CompressedBlock,
                                 [] {
                                   return MakeScript({MakeGraphic(0x303, 200, 150,
                                                                  [](int x, int y) { return (x / 3 + y * y / 7) % 256; })},
                                                     GreyPalette());
                                 }}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST_F(StatusLineTest, ScriptThatDoesNotFitShowsTheBytesOverInRed) {
  const Bytes script = NoiseScript(300, 250);  // 75,000 pixels of noise
  OpenBytes("s.GUI", script);
  ASSERT_TRUE(state.Budget.has_value());
  const std::size_t block = state.Budget->block_bytes;
  ASSERT_GT(block, kGuiSlotSize);
  EXPECT_FALSE(state.Budget->Fits());
  EXPECT_EQ(form.StatusBar1->RightText(), "Block: " + WithThousands(block) + " / 65,536 bytes, " +
                                              WithThousands(block - kGuiSlotSize) + " over");
  EXPECT_TRUE(form.StatusBar1->RightAlert());

  // An edit, then compile: it builds a block of just that length, says in
  // red by how much it is over, and keeps the mark of unsaved edits, for
  // insert refuses that block.
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(0x0000FF);
  backend.MouseDown(*state.Swatches[state.Graphics[0].Pixels[0]], ui::kLeft);
  ASSERT_TRUE(form.HasUnsavedEdits());
  const std::size_t edited = state.Budget->block_bytes;
  backend.QueueAnswer(ui::MsgAnswer::No);
  backend.Choose(*form.mnuScriptCompile);
  EXPECT_EQ(state.CompiledBlock.size(), edited);
  EXPECT_EQ(Status(), "Wrote VElmorant_TEST.GUI (" + WithThousands(state.CompiledScript.size()) +
                          " bytes); the GUI block does not fit its slot: " + WithThousands(edited - kGuiSlotSize) +
                          " bytes over");
  EXPECT_TRUE(form.StatusBar1->TextAlert());
  EXPECT_TRUE(form.HasUnsavedEdits());
  EXPECT_EQ(form.Form().Caption().front(), '*');
  // The next report is in the usual colour.
  backend.Choose(*form.mnuCreateGUIfile);
  EXPECT_FALSE(form.StatusBar1->TextAlert());
  backend.QueueAnswer(ui::MsgAnswer::Yes);  // lose the edits
  OpenBytes("fw.bin", MakeFirmware(TwoGraphics(), true));
  EXPECT_FALSE(form.StatusBar1->RightAlert());
}

TEST_F(StatusLineTest, NoBudgetBeforeAScriptIsLoaded) {
  EXPECT_FALSE(state.Budget.has_value());
  EXPECT_EQ(form.StatusBar1->RightText(), "Block: no script");
  EXPECT_EQ(Status(), "");
  OpenBytes("notes.txt", Bytes(10, 'x'));
  EXPECT_FALSE(state.Budget.has_value());
}

// A bare script opened after a compressed block keeps that block's state,
// so compile compresses it without asking: the budget counts it compressed.
// Opened first, it counts plain.
TEST_F(StatusLineTest, BareScriptIsBudgetedAsCompileWouldStoreIt) {
  const Bytes noise = NoiseScript(60, 40);
  OpenBytes("s.GUI", noise);
  EXPECT_EQ(state.Budget->block_bytes, kGuiHeaderSize + noise.size());
  OpenBytes("fw.bin", MakeFirmware(TwoGraphics(), true));
  OpenBytes("s.GUI", noise);
  ASSERT_TRUE(state.WasCompressed);
  EXPECT_LT(state.Budget->block_bytes, kGuiHeaderSize + noise.size());
  backend.Choose(*form.mnuScriptCompile);
  EXPECT_EQ(16 + BE32At(state.CompiledBlock, 4), state.Budget->block_bytes);
}

// The budget compiles a copy: what the window shows of the graphics (their
// coded size, which compile brings up to date) changes only by compile.
TEST_F(StatusLineTest, BudgetLeavesTheGraphicsAsTheyWere) {
  Bytes script = TwoGraphics();
  OpenBytes("s.GUI", script);
  const std::uint32_t coded = state.Graphics[0].EncodedSize;
  state.Graphics[0].EncodedSize = coded + 4;  // as a damaged file may claim
  form.ScriptEdited();
  EXPECT_EQ(state.Graphics[0].EncodedSize, coded + 4);
}

}  // namespace
}  // namespace velmorant::testing
