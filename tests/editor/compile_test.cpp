// Compile, insert and create GUI file: the question, the block and its CRC,
// the files written, the round trip through a firmware image, and refusals.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "block/crc32_mpeg2.h"
#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "editor_fixture.h"

namespace velmorant::testing {
namespace {

// Runs the editor's compile, insert and create commands and checks what they leave behind in the
// shared state, the logged boxes and the files on disk. A test first opens bytes as a firmware
// image or a bare script, then queues the answers and file choices, and only then chooses the menu
// item, since the handler asks for them while it runs. A compile fills CompiledScript and
// CompiledBlock, and the later insert and create checks compare their files with those two. The
// logs pile up until they are cleared, so tests that count boxes clear them first. The helpers
// above the tests cut blocks into ranges and build the expected bytes.
const char* const kCompressQuestion = "Do you want to compress it?";

// Most significant byte first: 00 01 00 00 gives 65536. Each byte is widened before its shift,
// because a byte of 0x80 or more shifted by 24 would not fit a signed int. The caller makes sure
// that four bytes exist from `at` on.
std::uint32_t BE32At(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Nothing is checked here: from + count must not pass the end of b.
Bytes Slice(const Bytes& b, std::size_t from, std::size_t count) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// A 16-byte header text field: the text, a zero byte, then FF.
Bytes Field(const std::string& text) {
  // "Velmorant" gives its 9 letters, one zero and six FF. A text may have at most 15 characters,
  // or the resize would cut off the closing zero.
  Bytes field(text.begin(), text.end());
  field.push_back(0);
  field.resize(16, 0xFF);
  return field;
}

// The first graphic uses indices 10 to 33 and the second 60 to 62, so a recoloured entry 12
// belongs to a pixel of the first (x = 2, y = 0).
Bytes TestScript() {
  return MakeScript({MakeGraphic(0x101, 6, 4, [](int x, int y) { return 10 + x + 6 * y; }),
                     MakeGraphic(0x202, 5, 3, [](int x, int y) { return 60 + (x + y) % 3; })},
                    GreyPalette(), MakeTable(3));
}

// The files in a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // The iterator gives entries in no fixed order, hence the sort before lists are compared.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The block is 65536 bytes: header, fixed fields, the payload, zero padding;
// size and CRC cover bytes 16 to the payload's end.
void ExpectBlockAround(const Bytes& block, const Bytes& payload) {
  // An ASSERT here leaves only this helper; the calling test runs on.
  ASSERT_EQ(block.size(), kGuiSlotSize);
  EXPECT_EQ(Slice(block, 0, 4), (Bytes{0x0E, 0xF1, 0x01, 0x00}));
  const std::uint32_t size = BE32At(block, 4);
  // The 112 bytes are the fixed fields between byte 16 and the payload at byte 128: three texts of
  // 16 bytes and 64 bytes of FF.
  ASSERT_EQ(size, payload.size() + 112);
  // Keeps the CRC and the slices below inside the block.
  ASSERT_LE(16 + size, block.size());
  EXPECT_EQ(BE32At(block, 8), 65536u);
  // The sum starts after the 16 header bytes, which hold the sum itself.
  EXPECT_EQ(BE32At(block, 12), Crc32Mpeg2(block.data() + 16, size));
  EXPECT_EQ(Slice(block, 16, 16), Field("Velmorant"));
  EXPECT_EQ(Slice(block, 32, 16), Field("0.0.0"));
  EXPECT_EQ(Slice(block, 48, 16), Field("2007-07-09"));
  EXPECT_EQ(Slice(block, 64, 64), Bytes(64, 0xFF));
  EXPECT_EQ(Slice(block, 128, payload.size()), payload);
  // With a payload of 1000 bytes, size is 1112 and the zeros run from byte 1128 to the end, 64408
  // of them.
  EXPECT_EQ(Slice(block, 16 + size, block.size() - 16 - size), Bytes(block.size() - 16 - size, 0));
}

// The two block forms are opened inside a firmware image, the bare script as a .GUI file of its
// own.
enum class Opened { CompressedBlock, PlainBlock, BareScript };

struct CompileCase {
  const char* name;
  Opened opened;
  std::optional<ui::MsgAnswer> answer;  // none: no question
  bool compresses;
};

class CompileTest : public EditorTest, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(CompileTest, AsksUnlessTheBlockWasCompressedAndBuildsTheBlock) {
  const CompileCase& c = GetParam();
  const Bytes script = TestScript();
  if (c.opened == Opened::BareScript)
    OpenBytes("s.GUI", script);
  else
    OpenBytes("fw.bin", MakeFirmware(script, c.opened == Opened::CompressedBlock));
  // Drops whatever the opening logged, so the counts below are those of the compile alone.
  backend.ClearLogs();

  // Twice: the question comes each time, and the outputs are the same.
  std::optional<Bytes> first_block;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    if (c.answer) backend.QueueAnswer(*c.answer);
    backend.Choose(*form.mnuScriptCompile);
    EXPECT_TRUE(backend.ErrorBoxes().empty());
    // Stops the test here on a wrong count, because Messages()[0] is read next.
    ASSERT_EQ(backend.Messages().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(backend.Messages()[0].text, kCompressQuestion);
      EXPECT_EQ(backend.Messages()[0].kind, ui::MsgKind::Confirmation);
      EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::YesNo);
    }
    backend.ClearLogs();
    // Nothing was edited: the script comes back as it was opened.
    EXPECT_EQ(state.CompiledScript, script);
    EXPECT_EQ(temp.Read("VElmorant_TEST.GUI"), state.CompiledScript);
    const Bytes& block = state.CompiledBlock;
    ASSERT_EQ(block.size(), kGuiSlotSize);
    // The size field counts the 112 bytes of fixed fields too, so they are taken off to get the
    // payload's length.
    const Bytes payload = Slice(block, 128, BE32At(block, 4) - 112);
    ExpectBlockAround(block, payload);
    // A compressed payload must not show the script's tag anywhere and must inflate to the script;
    // a plain one is the script itself and starts with the tag.
    if (c.compresses) {
      EXPECT_EQ(FindTag(payload, kTmsTag), kNotFound);
      EXPECT_EQ(Inflate(payload), state.CompiledScript);
    } else {
      EXPECT_EQ(payload, state.CompiledScript);
      EXPECT_EQ(Slice(payload, 0, 4), Bytes(kTmsTag.begin(), kTmsTag.end()));
    }
    if (first_block) {
      EXPECT_EQ(block, *first_block);
    }
    first_block = block;
  }
  EXPECT_TRUE(form.mnuScriptInsert->Enabled());
  EXPECT_TRUE(form.mnuCreateGUIfile->Enabled());
  // This tells how the opened block was stored, not what the user answered: after PlainBlockYes it
  // is still false, which fits the question coming again in the second round.
  EXPECT_EQ(state.WasCompressed, c.opened == Opened::CompressedBlock);
}

// Closing the box counts as No. The case names become the ends of the test names, so they must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Questions, CompileTest,
    ::testing::Values(CompileCase{"CompressedBlockAsksNothing", Opened::CompressedBlock, std::nullopt, true},
                      CompileCase{"PlainBlockYes", Opened::PlainBlock, ui::MsgAnswer::Yes, true},
                      CompileCase{"PlainBlockNo", Opened::PlainBlock, ui::MsgAnswer::No, false},
                      CompileCase{"PlainBlockBoxClosed", Opened::PlainBlock, ui::MsgAnswer::Closed, false},
                      CompileCase{"BareScriptYes", Opened::BareScript, ui::MsgAnswer::Yes, true}),
    [](const ::testing::TestParamInfo<CompileCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, EditsSurviveCompileInsertAndOpenAgain) {
  const Bytes image = MakeFirmware(TestScript(), true, 0x8000, 0x30000);
  OpenBytes("fw_GUI.bin", image);
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(kRed);
  backend.MouseDown(*state.Swatches[12], ui::kLeft);
  ASSERT_EQ(state.PaletteEntries[12], 0xFFFF544Cu);
  // A 5 x 3 picture with one new colour replaces the second graphic.
  const ui::Colour green = ui::Rgb(10, 200, 30);
  LoadPicture(WritePicture("new.bmp", MakePicture({{green, ui::Rgb(1, 1, 1), green, green, ui::Rgb(2, 2, 2)},
                                                   {ui::Rgb(3, 3, 3), green, green, green, green},
                                                   {green, green, ui::Rgb(4, 4, 4), green, green}})));
  backend.Select(*form.ListGraphics, 1);
  backend.Click(*form.cmdGFXReplace);
  // The second pixel, Rgb(1, 1, 1), must find the grey already at index 1 instead of taking a new
  // entry.
  ASSERT_EQ(state.Graphics[1].Pixels[1], 1);
  // Copies, because opening the written image below replaces the state they are compared with.
  const TTGFX edited = state.Graphics;
  const auto entries = state.PaletteEntries;
  // Without a real change to the palette, the comparison after reopening would prove nothing.
  ASSERT_NE(entries, GreyPalette());

  // No answer is queued: the image held a compressed block, so no question comes.
  backend.Choose(*form.mnuScriptCompile);
  backend.QueueFile(temp / "fw_GUI.bin");
  backend.Choose(*form.mnuScriptInsert);
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(temp.Read("fw_GUI.bin"), image);

  const Bytes written = temp.Read("fw_GUI_NEW_GUI.bin");
  ASSERT_EQ(written.size(), image.size());
  // The three slices cover the whole image: the bytes before the block, the block from 0x8000 to
  // 0x18000, and the rest up to 0x30000.
  EXPECT_EQ(Slice(written, 0, 0x8000), Slice(image, 0, 0x8000));
  EXPECT_EQ(Slice(written, 0x8000, kGuiSlotSize), state.CompiledBlock);
  EXPECT_EQ(Slice(written, 0x18000, 0x18000), Slice(image, 0x18000, 0x18000));

  Open(temp / "fw_GUI_NEW_GUI.bin");
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_TRUE(state.WasCompressed);
  EXPECT_EQ(state.PaletteEntries, entries);
  ASSERT_EQ(state.GraphicCount, 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(state.Graphics[i].ID, edited[i].ID);
    EXPECT_EQ(state.Graphics[i].Width, edited[i].Width);
    EXPECT_EQ(state.Graphics[i].Height, edited[i].Height);
    EXPECT_EQ(state.Graphics[i].RowPad, edited[i].RowPad);
    EXPECT_EQ(state.Graphics[i].Pixels, edited[i].Pixels);
  }
}

TEST_F(EditorTest, InsertWritesBesideTheChosenImageOverItsFirstBlockOnly) {
  OpenBytes("fw.bin", MakeFirmware(TestScript(), true));
  backend.Choose(*form.mnuScriptCompile);
  // A folder other than the opened file's, so that the change of WorkFolder shows.
  TempFolder other;
  // An image whose signature occurs twice: blocks at 0x10000 and 0x40000.
  Bytes image = MakeFirmware(MakeScript({}, GreyPalette()), false, 0x10000, 0x70000);
  // An all-zero palette makes this block differ from the first.
  const Bytes second = BuildGuiBlock(MakeScript({}, PaletteEntries{}));
  std::copy(second.begin(), second.end(), image.begin() + 0x40000);
  other.Write("fw_GUI.bin", image);

  backend.QueueFile(other / "fw_GUI.bin");
  backend.Choose(*form.mnuScriptInsert);

  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(state.WorkFolder, other.Path());
  EXPECT_EQ(state.BaseName, "fw_GUI");
  EXPECT_EQ(FilesIn(other.Path()), (std::vector<std::string>{"fw_GUI.bin", "fw_GUI_NEW_GUI.bin"}));
  EXPECT_EQ(other.Read("fw_GUI.bin"), image);
  // Only the slot at 0x10000 changes; the block at 0x40000 must stay as it was.
  Bytes expected = image;
  std::copy(state.CompiledBlock.begin(), state.CompiledBlock.end(), expected.begin() + 0x10000);
  EXPECT_EQ(other.Read("fw_GUI_NEW_GUI.bin"), expected);

  // Later outputs follow the chosen image.
  backend.Choose(*form.mnuScriptCompile);
  backend.Choose(*form.mnuCreateGUIfile);
  EXPECT_EQ(other.Read("VElmorant_TEST.GUI"), state.CompiledScript);
  EXPECT_EQ(other.Read("fw_GUI New VElmorant.GUI"), state.CompiledScript);
}

TEST_F(EditorTest, InsertThatCannotFitWritesNothing) {
  // A graphic that the run-length code cannot shrink makes a plain script
  // too long for the slot.
  const auto noise = [](int x, int y) { return static_cast<std::uint8_t>((x * 31 + y * 17) % 251); };
  OpenBytes("fw.GUI", TestScript());
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.Choose(*form.mnuScriptCompile);
  ASSERT_EQ(state.CompiledBlock.size(), kGuiSlotSize);

  Bytes short_image(0x20000, 0x5A);
  const Bytes block = state.CompiledBlock;
  // Puts the block's first four bytes at 130072 in an image of 131072 bytes, so a slot of 65536
  // starting there would end far outside.
  std::copy(block.begin(), block.begin() + 4, short_image.end() - 1000);
  struct Case {
    const char* name;
    Bytes image;
    bool refused_with_a_message;
  };
  const Case cases[] = {
      {"no signature", Bytes(0x20000, 0x5A), false},
      {"slot runs past the end", short_image, true},
  };
  backend.ClearLogs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("img.bin", c.image);
    backend.QueueFile(folder / "img.bin");
    backend.Choose(*form.mnuScriptInsert);
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"img.bin"});
    EXPECT_EQ(folder.Read("img.bin"), c.image);
    // The folder and base name follow the chosen image even when nothing is inserted.
    EXPECT_EQ(state.WorkFolder, folder.Path());
    EXPECT_EQ(state.BaseName, "img");
    EXPECT_TRUE(backend.ErrorBoxes().empty());
    ASSERT_EQ(backend.Messages().size(), c.refused_with_a_message ? 1u : 0u);
    if (c.refused_with_a_message) {
      EXPECT_EQ(backend.Messages()[0].kind, ui::MsgKind::Error);
      EXPECT_EQ(backend.Messages()[0].buttons, ui::MsgButtons::Yes);
    }
    backend.ClearLogs();
  }

  // A block longer than the slot is refused too.
  OpenBytes("big.GUI", MakeScript({MakeGraphic(1, 300, 300, noise)}, GreyPalette()));
  // No keeps the script plain. Neighbours in a row of the noise always differ, so its 90000 pixels
  // offer no runs to shorten. The compile itself accepts the long block; the insert refuses it.
  backend.QueueAnswer(ui::MsgAnswer::No);
  backend.Choose(*form.mnuScriptCompile);
  ASSERT_GT(state.CompiledBlock.size(), kGuiSlotSize);
  backend.ClearLogs();
  TempFolder folder;
  const Bytes image = MakeFirmware(TestScript(), true);
  folder.Write("img.bin", image);
  backend.QueueFile(folder / "img.bin");
  backend.Choose(*form.mnuScriptInsert);
  EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"img.bin"});
  ASSERT_EQ(backend.Messages().size(), 1u);
  EXPECT_EQ(backend.Messages()[0].kind, ui::MsgKind::Error);
}

TEST_F(EditorTest, CreateGuiFileWritesTheCompiledScriptUnderTheBaseName) {
  OpenBytes("demo.bin", MakeFirmware(TestScript(), false));
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.Choose(*form.mnuScriptCompile);
  backend.Choose(*form.mnuCreateGUIfile);
  // Both files hold the uncompressed script, although the answer was Yes: compression concerns the
  // block only.
  EXPECT_EQ(temp.Read("demo New VElmorant.GUI"), temp.Read("VElmorant_TEST.GUI"));
  EXPECT_EQ(temp.Read("demo New VElmorant.GUI"), state.CompiledScript);
}

TEST_F(EditorTest, TestFileThatCannotBeWrittenEndsTheCompile) {
  OpenBytes("fw.bin", MakeFirmware(TestScript(), false));
  // A folder that already has the output's name makes writing the file fail.
  std::filesystem::create_directory(temp / "VElmorant_TEST.GUI");
  backend.ClearLogs();
  backend.Choose(*form.mnuScriptCompile);  // ends before the question
  ASSERT_EQ(backend.ErrorBoxes().size(), 1u);
  EXPECT_NE(backend.ErrorBoxes()[0].find(temp / "VElmorant_TEST.GUI"), std::string::npos);
  EXPECT_TRUE(backend.Messages().empty());
  // The script is there after the failure but no block is, and both commands that follow a compile
  // stay disabled.
  EXPECT_EQ(state.CompiledScript, TestScript());
  EXPECT_TRUE(state.CompiledBlock.empty());
  EXPECT_FALSE(form.mnuScriptInsert->Enabled());
  EXPECT_FALSE(form.mnuCreateGUIfile->Enabled());
}

}  // namespace
}  // namespace velmorant::testing
