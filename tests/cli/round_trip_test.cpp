// The pixel-editor trip on the command line: extract --format png, rebuild
// --from the folder, and palette files out and in.
#include <filesystem>

#include "block/gui_block.h"
#include "cli_fixture.h"
#include "ui/file_system.h"
#include "ui/picture.h"
#include "ui/png_file.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A third graphic shares its ID with the first: extract writes the last of
// the two, and --from must give it back to that one only.
Bytes ThreeGraphics() {
  // The three graphics have sizes of their own and index ranges that do not meet (10 to 33, 60 to
  // 62, 200 to 202), so pixels that end up in the wrong graphic show in the comparison.
  return MakeScript({MakeGraphic(0x101, 6, 4, [](int x, int y) { return 10 + x + 6 * y; }),
                     MakeGraphic(0x202, 5, 3, [](int x, int y) { return 60 + (x + y) % 3; }),
                     MakeGraphic(0x101, 2, 2, [](int x, int y) { return 200 + x + y; })},
                    GreyPalette(), MakeTable(3));
}

class CliRoundTrip : public CliTest {
 protected:
  // plain.bin is what a rebuild without edits gives, and the tests measure against it, not against
  // fw.bin: compiling and compressing again need not give back the bytes of the input. If the
  // ASSERT fails, GoogleTest skips the body of the test.
  void SetUp() override {
    temp.Write("fw.bin", MakeFirmware(ThreeGraphics(), true, 0x8000, 0x30000));
    const CliRun plain = RunCli({"rebuild", temp / "fw.bin", "--out", temp / "plain.bin"});
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
  }
};

TEST_F(CliRoundTrip, UneditedPngsRebuildByteForByteAndOneEditChangesOneGraphic) {
  const CliRun extract = RunCli({"extract", temp / "fw.bin", "--out", temp / "x", "--format", "png"});
  ASSERT_EQ(extract.exit_code, 0) << extract.err;
  // The IDs are in decimal in the file names: 257 is 0x101 and 514 is 0x202. Two pictures stand
  // for three graphics, since the first and the third share a name. Other files are extracted too,
  // hence a superset.
  EXPECT_THAT(extract.OutLines(), ::testing::IsSupersetOf({temp / "x/Picture/Im_ID_257.png",
                                                           temp / "x/Picture/Im_ID_514.png"}));
  EXPECT_FALSE(fs::exists(temp / "x/Picture/Im_ID_257.bmp"));

  const CliRun same = RunCli({"rebuild", temp / "fw.bin", "--from", temp / "x/Picture", "--out", temp / "same.bin"});
  ASSERT_EQ(same.exit_code, 0) << same.err;
  EXPECT_EQ(temp.Read("same.bin"), temp.Read("plain.bin"));

  // One pixel of graphic 0x202 gets another index, as a pixel editor's
  // indexed mode would set it.
  ui::Picture picture = ui::LoadPictureFile(temp / "x/Picture/Im_ID_514.png");
  ASSERT_EQ(picture.indices.size(), 15u);
  // colours and alpha start zeroed, and the table read from the file is copied over the front. The
  // alpha of each entry is then set to 255, so the saved PNG has no transparent entry.
  ui::IndexedPicture edited{picture.bitmap.Width(), picture.bitmap.Height(), {}, {}, picture.indices};
  std::copy(picture.colour_table.begin(), picture.colour_table.end(), edited.colours.begin());
  edited.alpha.fill(255);
  // This pixel was 60 + (0 + 0) % 3 = 60. Index 99 is already an entry of the palette, so the edit
  // needs no new colour and the palette must come out equal below.
  edited.indices[0] = 99;
  ui::SaveIndexedPng(edited, temp / "x/Picture/Im_ID_514.png");
  const CliRun one = RunCli({"rebuild", temp / "fw.bin", "--from", temp / "x/Picture", "--out", temp / "one.bin"});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  const auto before = Info(temp / "plain.bin");
  const auto after = Info(temp / "one.bin");
  EXPECT_EQ(after["palette"], before["palette"]);
  ASSERT_EQ(after["graphics"].size(), 3u);
  // Graphics 0 and 2 share an ID but not a picture. That both stay equal shows that the one
  // picture Im_ID_257 went back to the last of them and did not spill into the first.
  EXPECT_EQ(after["graphics"][0], before["graphics"][0]);
  EXPECT_NE(after["graphics"][1]["pixels_sha256"], before["graphics"][1]["pixels_sha256"]);
  EXPECT_EQ(after["graphics"][2], before["graphics"][2]);
}

TEST_F(CliRoundTrip, ReplaceWinsOverTheFolderAndBitmapsAreTakenToo) {
  fs::create_directories(temp / "d");
  // Without --format the pictures are written as bitmaps.
  ASSERT_EQ(RunCli({"extract", temp / "fw.bin", "--out", temp / "d"}).exit_code, 0);
  // 0x202's bitmap from the folder, 0x101 from --replace: a picture of
  // the third graphic's pixels put in the place of the first.
  const CliRun run = RunCli({"rebuild", temp / "fw.bin", "--from", temp / "d/Picture", "--replace",
                             "0x101=" + temp / "d/Picture/Im_ID_514.bmp", "--out", temp / "r.bin"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto plain = Info(temp / "plain.bin");
  const auto rebuilt = Info(temp / "r.bin");
  EXPECT_EQ(rebuilt["graphics"][1], plain["graphics"][1]);
  // The first graphic was 6 wide, and 5 is the width of Im_ID_514.bmp, so --replace was taken for
  // it and not the folder's Im_ID_257.bmp. The third graphic has the same ID and must keep its own
  // pixels: --replace reaches the first of the two.
  EXPECT_EQ(rebuilt["graphics"][0]["width"], 5);
  EXPECT_EQ(rebuilt["graphics"][2], plain["graphics"][2]);
}

TEST_F(CliRoundTrip, PaletteFilesGoOutAndComeBack) {
  // The extension alone picks the format on both ways. in.bin is written anew in each round.
  for (const char* name : {"p.gpl", "p.pal", "p.act"}) {
    SCOPED_TRACE(name);
    const CliRun out = RunCli({"palette", "export", temp / "fw.bin", "--out", temp / name});
    ASSERT_EQ(out.exit_code, 0) << out.err;
    EXPECT_EQ(out.out, temp / name + "\n");
    const CliRun in = RunCli({"palette", "import", temp / "fw.bin", temp / name, "--out", temp / "in.bin"});
    ASSERT_EQ(in.exit_code, 0) << in.err;
    // An import rebuilds the file, so an unchanged palette gives the bytes of plain.bin.
    EXPECT_EQ(temp.Read("in.bin"), temp.Read("plain.bin"));
  }
  // The third line is the number of colours. A file with one colour sets entry 0 and leaves the
  // other 255 alone.
  const std::string pal = "JASC-PAL\r\n0100\r\n1\r\n255 0 0\r\n";
  temp.Write("red.pal", Bytes(pal.begin(), pal.end()));
  ASSERT_EQ(RunCli({"palette", "import", temp / "fw.bin", temp / "red.pal", "--out", temp / "red.bin"}).exit_code, 0);
  // Entry 0 is stored as a palette edit to red stores it; the others stay.
  const auto palette = Info(temp / "red.bin")["palette"];
  const auto plain = Info(temp / "plain.bin")["palette"];
  // info gives an entry as hex text. The old value is needed because DisplayToEntry takes it along
  // with the new colour.
  const auto entry0 = static_cast<PaletteEntry>(std::stoul(plain["entries"][0].get<std::string>(), nullptr, 16));
  EXPECT_EQ(palette["entries"][0], ui::HexColour(DisplayToEntry(ui::Rgb(255, 0, 0), entry0)));
  for (int i = 1; i < 256; ++i) EXPECT_EQ(palette["entries"][i], plain["entries"][i]) << i;
}

TEST_F(CliRoundTrip, RefusalsSayWhyAndWriteNothing) {
  const std::string bad = "JASC-PAL\n0100\n2\n1 2 3\n";
  temp.Write("bad.pal", Bytes(bad.begin(), bad.end()));
  const CliRun truncated = RunCli({"palette", "import", temp / "fw.bin", temp / "bad.pal", "--out", temp / "o.bin"});
  EXPECT_EQ(truncated.exit_code, 1);
  EXPECT_THAT(truncated.err, HasSubstr("bad.pal: line 5: the file ends after 1 of 2 colours"));
  EXPECT_FALSE(fs::exists(temp / "o.bin"));

  // Exit code 2 stands for a wrong command line, 1 for a file that could not be used. A --from
  // folder that does not exist counts as the former.
  const CliRun format = RunCli({"extract", temp / "fw.bin", "--format", "jpg"});
  EXPECT_EQ(format.exit_code, 2);
  EXPECT_THAT(format.err, HasSubstr("--format is png or bmp"));
  const CliRun extension = RunCli({"palette", "export", temp / "fw.bin", "--out", temp / "p.txt"});
  EXPECT_EQ(extension.exit_code, 2);
  EXPECT_THAT(extension.err, HasSubstr("a palette file ends in .gpl, .pal or .act"));
  const CliRun folder = RunCli({"rebuild", temp / "fw.bin", "--from", temp / "none", "--out", temp / "o.bin"});
  EXPECT_EQ(folder.exit_code, 2);
  EXPECT_FALSE(fs::exists(temp / "o.bin"));
}

}  // namespace
}  // namespace velmorant::testing
