// rebuild: open, replace, compile and write OUT by the window's own steps;
// the same bytes as the window gives; what it refuses.
#include <filesystem>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "cli_fixture.h"
#include "ui/file_system.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using nlohmann::json;

// The sort is needed because directory_iterator gives entries in no fixed order, while the tests
// compare whole lists. Only the folder's own entries are listed, not what lies deeper, and a
// folder that does not exist throws.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(CliTest, RoundTripKeepsGraphicsPaletteAndEveryByteOutsideTheSlot) {
  const Bytes image = MakeFirmware(SampleScript(), true, 0x8000, 0x30000);
  temp.Write("fw.bin", image);
  const CliRun run = RunCli({"rebuild", temp / "fw.bin", "--out", temp / "new.bin"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, temp / "new.bin" + "\n");
  // The whole folder is compared, so a temporary or backup file left beside OUT fails the test as
  // well.
  EXPECT_EQ(NamesIn(temp.Path()), (std::vector<std::string>{"fw.bin", "new.bin"}));

  const Bytes rebuilt = temp.Read("new.bin");
  // Asserted, not expected: the slices below reach up to 0x30000 and make sense only if both
  // images have that length.
  ASSERT_EQ(rebuilt.size(), image.size());
  // The slot starts at 0x8000 and takes 65536 bytes, so it ends at 0x18000. The next line compares
  // the 0x18000 bytes from there up to the end of the image at 0x30000.
  EXPECT_EQ(Slice(rebuilt, 0, 0x8000), Slice(image, 0, 0x8000));
  EXPECT_EQ(Slice(rebuilt, 0x18000, 0x18000), Slice(image, 0x18000, 0x18000));
  // The slot itself is compared by what info reads from it: graphics, palette, table and
  // compression.
  const json before = Info(temp / "fw.bin");
  const json after = Info(temp / "new.bin");
  EXPECT_EQ(after["graphics"], before["graphics"]);
  EXPECT_EQ(after["palette"], before["palette"]);
  EXPECT_EQ(after["table"], before["table"]);
  EXPECT_EQ(after["compressed"], true);
}

// file and expected are functions, so the bytes are made when a case runs and not while the tests
// are being registered. err is the whole of stderr, not a part of it: an extra warning fails the
// case, and an empty string demands silence.
struct OutputCase {
  const char* name;
  std::function<Bytes()> file;
  std::vector<std::string> flags;
  std::function<Bytes()> expected;
  const char* err;
};

class RebuildOutputTest : public CliTest, public ::testing::WithParamInterface<OutputCase> {};

// OUT is of FILE's kind; the block is compressed as FILE's was unless a
// flag says otherwise. Nothing was edited, so the script comes back as it was.
TEST_P(RebuildOutputTest, WritesFilesKindCompressedAsAsked) {
  const OutputCase& c = GetParam();
  // The name has no extension, so the kind of file can be told from its bytes alone.
  temp.Write("in", c.file());
  std::vector<std::string> args{"rebuild", temp / "in", "--out", temp / "out"};
  args.insert(args.end(), c.flags.begin(), c.flags.end());
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(temp.Read("out"), c.expected());
}

// Each row is named by the last lambda, and GoogleTest needs these names to be unique and without
// spaces or dashes. A script with --compress must give the same bytes as without it; only the
// second note on stderr tells the two rows apart.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RebuildOutputTest,
    ::testing::Values(
        OutputCase{"CompressedFirmware", [] { return MakeFirmware(SampleScript(), true); }, {},
                   [] { return MakeFirmware(SampleScript(), true); }, ""},
        OutputCase{"CompressedFirmwareNoCompress", [] { return MakeFirmware(SampleScript(), true); },
                   {"--no-compress"}, [] { return MakeFirmware(SampleScript(), false); }, ""},
        OutputCase{"PlainFirmware", [] { return MakeFirmware(SampleScript(), false); }, {},
                   [] { return MakeFirmware(SampleScript(), false); }, ""},
        OutputCase{"PlainBlock", [] { return BuildGuiBlock(SampleScript()); }, {},
                   [] { return BuildGuiBlock(SampleScript()); }, "note: Binary Velmorant\n"},
        OutputCase{"PlainBlockCompress", [] { return BuildGuiBlock(SampleScript()); }, {"--compress"},
                   [] { return BuildGuiBlock(Deflate(SampleScript())); }, "note: Binary Velmorant\n"},
        OutputCase{"Script", [] { return SampleScript(); }, {}, [] { return SampleScript(); },
                   "note: True Velmorant\n"},
        OutputCase{"ScriptCompress", [] { return SampleScript(); }, {"--compress"}, [] { return SampleScript(); },
                   "note: True Velmorant\nnote: --compress changes nothing here: a script is written uncompressed\n"}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

enum class Kind { Firmware, Block, Script };

// Runs the same two replacements through the form's controls, in this process, to get the bytes
// that the command's OUT is compared with. The steps must stay in line with the arguments built in
// the test: same pictures, same order, same answer about compression.
class RebuildReplaceTest : public CliTest, public ::testing::WithParamInterface<Kind> {
 protected:
  // The window's steps for the same replacements; what it then writes (or
  // holds, for a block) for this kind of file.
  Bytes WindowResult(Kind kind, const std::string& file, const std::string& a, const std::string& b) {
    Open(file);
    LoadPicture(a);
    // Row 1 is 0x202 in RoomyScript. Picture a has its size, 5 x 3, so no question comes up and no
    // answer is queued; one left over would be taken by a later question.
    backend.Select(*form.ListGraphics, 1);
    backend.Click(*form.cmdGFXReplace);
    LoadPicture(b);
    backend.Select(*form.ListGraphics, 0);
    // Queued before the click, because the click itself asks the question: picture b is 7 x 2 and
    // row 0, graphic 0x101, is 6 x 4.
    backend.QueueAnswer(ui::MsgAnswer::Yes);  // not the same size
    backend.Click(*form.cmdGFXReplace);
    // Compiling asks this for a block and a script only. Yes here matches the --compress that the
    // test passes for the same two kinds.
    if (kind != Kind::Firmware) backend.QueueAnswer(ui::MsgAnswer::Yes);  // compress it?
    backend.Choose(*form.mnuScriptCompile);
    // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(backend.ErrorBoxes().empty());
    // For a block the result is taken from the state in memory, so no file has to be written or
    // read back.
    if (kind == Kind::Block) return state.CompiledBlock;
    if (kind == Kind::Script) {
      backend.Choose(*form.mnuCreateGUIfile);
      return ui::ReadWholeFile(state.WorkFolder + state.BaseName + " New VElmorant.GUI");
    }
    // The firmware is inserted into a copy in a folder of its own. The result is written next to
    // the file chosen, as w_NEW_GUI.bin for w.bin, and so stays out of the folder that the command
    // used.
    TempFolder beside;
    const std::string copy = beside / "w.bin";
    fs::copy_file(file, copy);
    backend.QueueFile(copy);
    backend.Choose(*form.mnuScriptInsert);
    return beside.Read("w_NEW_GUI.bin");
  }
};

// Slots 200 to 255 hold one colour: room for the pictures' new colours.
Bytes RoomyScript() {
  // The graphics use the indices 10 to 33 and 60 to 62, so none of their pixels points into the 56
  // equal entries from 200 on. New colours can go there without changing how a graphic looks.
  PaletteEntries palette = GreyPalette();
  for (unsigned i = 200; i < 256; ++i) palette[i] = GreyEntry(200);
  return MakeScript({MakeGraphic(0x101, 6, 4, [](int x, int y) { return 10 + x + 6 * y; }),
                     MakeGraphic(0x202, 5, 3, [](int x, int y) { return 60 + (x + y) % 3; })},
                    palette, MakeTable(2));
}

TEST_P(RebuildReplaceTest, GivesTheBytesTheWindowGives) {
  const Kind kind = GetParam();
  const Bytes script = RoomyScript();
  // All three kinds get the same .bin name, so here too the contents decide how the file is
  // handled.
  temp.Write("fw_GUI.bin", kind == Kind::Firmware ? MakeFirmware(script, true)
                           : kind == Kind::Block  ? BuildGuiBlock(script)
                                                  : script);
  const ui::Colour green = ui::Rgb(10, 200, 30);
  const ui::Colour pink = ui::Rgb(250, 20, 140);
  // Same size as 0x202 (5 x 3); another size than 0x101 (6 x 4).
  const std::string a = WritePicture("a.bmp", MakePicture({{green, ui::Rgb(1, 1, 1), green, green, green},
                                                           {green, green, ui::Rgb(9, 9, 9), green, green},
                                                           {green, green, green, green, green}}));
  const std::string b = WritePicture("b.bmp", MakePicture({{pink, pink, green, 0, 0, 0, pink},
                                                           {0, pink, pink, pink, green, green, green}}));
  // One ID is given in decimal and one in hex: 514 is 0x202. The order matters as well, because a
  // is put in before b, just as in WindowResult.
  std::vector<std::string> args{"rebuild", temp / "fw_GUI.bin", "--out", temp / "out", "--replace", "514=" + a,
                                "--replace", "0x101=" + b};
  if (kind != Kind::Firmware) args.push_back("--compress");
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The first warning is the command's own; the second is the window's question with the answer
  // that was given for it. A substring is enough here because the notes around it differ with the
  // kind of file.
  EXPECT_THAT(run.err, HasSubstr("warning: graphic 0x00000101 is 6 × 4, the picture " + b +
                                 " is 7 × 2; replacing it all the same\n"
                                 "warning: The graphics has not the same size! Do you want to continue? "
                                 "(answered Yes)\n"));
  // This has to come before WindowResult, which opens the same input in the same folder and could
  // leave files of its own.
  EXPECT_FALSE(temp.Exists("VElmorant_TEST.GUI"));
  EXPECT_EQ(temp.Read("out"), WindowResult(kind, temp / "fw_GUI.bin", a, b));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RebuildReplaceTest, ::testing::Values(Kind::Firmware, Kind::Block, Kind::Script),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return std::string(info.param == Kind::Firmware ? "Firmware"
                                              : info.param == Kind::Block  ? "Block"
                                                                           : "Script");
                         });

// A script whose plain form does not fit a 65536-byte slot; deflated it does.
Bytes LargeScript() {
  // 300 x 250 gives 75000 pixel bytes, more than 65536. The unsigned product wraps at 32 bits and
  // the shift by 28 keeps its top four bits, so only the values 0 to 15 occur. That is about four
  // bits of content a pixel, which is why deflating brings it to roughly half.
  return MakeScript({MakeGraphic(0x33, 300, 250, [](int x, int y) {
                      return static_cast<std::uint8_t>(((x * 7919u + y * 104729u) * 2654435761u) >> 28);
                    })},
                    GreyPalette());
}

// message need only be a part of stderr, so a case can leave out text that varies, such as the
// size of a compiled block.
struct Refusal {
  const char* name;
  std::function<Bytes()> file;
  std::vector<std::string> extra;  // "@" stands for the temp folder
  const char* message;
};

TEST_F(CliTest, RefusesWithAClearMessageAndWritesNothing) {
  const ui::Colour red = ui::Rgb(255, 0, 0);
  // one.bmp is a sound picture, so that the case with the unknown ID can fail on the ID alone.
  // two.bmp has two colours, of which the expected message counts one as not finding an entry.
  WritePicture("one.bmp", MakePicture({{red, red, red, red, red}, {red, red, red, red, red}, {red, red, red, red, red}}));
  WritePicture("two.bmp", MakePicture({{red, ui::Rgb(0, 0, 255), red, red, red}, {red, red, red, red, red},
                                       {red, red, red, red, red}}));
  temp.Write("photo.tif", {0x49, 0x49, 0x2A, 0x00});
  temp.Write("photo.jpg", {0xFF, 0xD8, 0xFF});
  const auto firmware = [] { return MakeFirmware(SampleScript(), true); };
  // The cases run in one folder and reuse in.bin. IDs are in decimal here: 2457 is 0x999, which
  // the sample lacks. The short image is cut to 0x8000 + 4000 bytes, which leaves the 4,000 bytes
  // of slot that its message names. The two cases over the slot start from a compressed block that
  // fits, and only --no-compress makes it too large.
  const Refusal cases[] = {
      {"unknown ID", firmware, {"--replace", "2457=@one.bmp"}, "error: no graphic with ID 0x00000999 (2457) in the file\n"},
      {"missing picture", firmware, {"--replace", "257=@none.bmp"}, "none.bmp: No such file or directory\n"},
      {"unknown picture type", firmware, {"--replace", "257=@photo.tif"},
       "error: unknown picture file extension (.tif)\n"},
      {"damaged JPEG", firmware, {"--replace", "257=@photo.jpg"}, "error: invalid JPEG picture\n"},
      {"palette full", firmware, {"--replace", "514=@two.bmp"},
       "error: Too much colors for the palette! 1 colour was coded as the nearest colour of the palette.\n"},
      {"image too short",
       [] {
         Bytes image = MakeFirmware(SampleScript(), true, 0x8000, 0x20000);
         image.resize(0x8000 + 4000);
         return image;
       },
       {}, "error: The GUI block of this firmware has only 4,000 bytes up to the end of the file"},
      {"block over its slot in a firmware", [] { return MakeFirmware(LargeScript(), true); }, {"--no-compress"},
       "error: The compiled GUI block is "},
      {"block over its slot", [] { return BuildGuiBlock(Deflate(LargeScript())); }, {"--no-compress"},
       "does not fit a 65536-byte slot. Nothing was written.\n"},
      {"nothing to rebuild", [] { return Bytes(100, 7); }, {}, "error: No Velmorant in this file!\n"},
      {"no graphics", [] { return MakeScript({}, GreyPalette()); }, {}, "error: the script has no graphics to compile\n"},
  };
  // Guards those two cases: if LargeScript ever fitted the slot, they would no longer test a
  // refusal.
  ASSERT_GT(LargeScript().size(), kGuiSlotSize - kGuiHeaderSize);
  // Taken after the pictures are written and before in.bin exists, which is why in.bin is removed
  // from the list after each run.
  const std::vector<std::string> before = NamesIn(temp.Path());
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    temp.Write("in.bin", c.file());
    std::vector<std::string> args{"rebuild", temp / "in.bin", "--out", temp / "out.bin"};
    for (std::string arg : c.extra) {
      // The @ is replaced by the folder with no separator added, so Path() has to end in one. arg
      // is a copy, as the table is const.
      if (const std::size_t at = arg.find('@'); at != std::string::npos) arg.replace(at, 1, temp.Path());
      args.push_back(arg);
    }
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(run.out, "");
    std::vector<std::string> after = NamesIn(temp.Path());
    after.erase(std::find(after.begin(), after.end(), "in.bin"));
    EXPECT_EQ(after, before);
  }

  // The loop leaves its last bad file in in.bin. A good one is needed here, so that the missing
  // folder is the only reason to fail.
  temp.Write("in.bin", MakeFirmware(SampleScript(), true));
  const CliRun no_folder = RunCli({"rebuild", temp / "in.bin", "--out", temp / "no/such/out.bin"});
  EXPECT_EQ(no_folder.exit_code, 1);
  EXPECT_THAT(no_folder.err, HasSubstr("error: cannot create " + temp / "no/such/out.bin" + ": No such file or directory\n"));
}

}  // namespace
}  // namespace velmorant::testing
