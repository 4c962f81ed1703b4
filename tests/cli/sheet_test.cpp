// sheet export and sheet import (and rebuild --sheet): an unedited sheet
// gives the file back byte for byte; a sheet edited in GIMP or Pillow
// changes the one graphic edited; a bad sheet writes nothing.
#include <filesystem>
#include <fstream>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "cli_fixture.h"
#include "theme/pixel_hash.h"
#include "ui/picture.h"
#include "ui/png_file.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using nlohmann::json;

// Both paths come in as macros from the build, so the tests do not depend on the folder they are
// started in. kFixtures ends in a slash because file names are appended to it directly.
const std::string kDemo = VELMORANT_SAMPLES_DIR "/demo.bin";
const std::string kFixtures = VELMORANT_CLI_FIXTURES_DIR "/sheet/";

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Graphics 1 and 3 share ID 0x101; graphic 4 has no pixels. Entry 5 is
// transparent.
Bytes SharedIds() {
  // No graphic uses index 5: their pixels are 10 to 33, 60 to 62 and 200 to 202. In a sheet, a 5
  // can therefore only be a gap.
  PaletteEntries palette = GreyPalette();
  palette[5] = GreyEntry(5, 0);
  // 0xEE fills the pad bytes at the ends of this graphic's rows, a value that no pixel has, so
  // padding that leaks into a sheet or a hash is noticed.
  return MakeScript({MakeGraphic(0x101, 6, 4, [](int x, int y) { return 10 + x + 6 * y; }, 0xEE),
                     MakeGraphic(0x202, 5, 3, [](int x, int y) { return 60 + (x + y) % 3; }),
                     MakeGraphic(0x101, 2, 2, [](int x, int y) { return 200 + x + y; }),
                     MakeGraphic(0x303, 0, 3, [](int, int) { return 0; })},
                    palette, MakeTable(4));
}

// The helpers share fixed names in the temp folder: Export writes s.png and s.json, Data and
// WriteData change the JSON in between, and Import reads both and writes out. Export therefore has
// to come first, unless a test puts the two files there itself.
class SheetTest : public CliTest {
 protected:
  CliRun Export(const std::string& file, std::vector<std::string> flags = {}) {
    std::vector<std::string> args{"sheet", "export", file, "--out", temp / "s.png"};
    args.insert(args.end(), flags.begin(), flags.end());
    return RunCli(args);
  }
  // s.json is not passed: the command finds it from the name of the PNG. With --json the report on
  // stdout can be parsed by the tests.
  CliRun Import(const std::string& file, std::vector<std::string> flags = {}) {
    std::vector<std::string> args{"sheet", "import", file, temp / "s.png", "--out", temp / "out", "--json"};
    args.insert(args.end(), flags.begin(), flags.end());
    return RunCli(args);
  }
  json Data() { return json::parse(Text(temp.Read("s.json"))); }
  void WriteData(const json& data) { temp.Write("s.json", BytesOf(data.dump())); }
  // The graphics of `info --json` of both files whose pixels differ, by index.
  std::vector<std::size_t> ChangedGraphics(const std::string& a, const std::string& b) {
    // Whole entries are compared, so a graphic counts as changed when anything that info tells
    // about it differs, its size included.
    const json before = Info(a)["graphics"], after = Info(b)["graphics"];
    EXPECT_EQ(before.size(), after.size());
    std::vector<std::size_t> changed;
    // The loop stops at the shorter list: a different number of graphics is already a failure
    // above, and must not lead to reading past an end.
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
      if (before[i] != after[i]) changed.push_back(i);
    return changed;
  }
};

// file is a function so that demo.bin is read when its case runs, not during registration.
struct RoundTripCase {
  const char* name;
  std::function<Bytes()> file;
};

class SheetRoundTripTest : public SheetTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(SheetRoundTripTest, AnUneditedSheetGivesWhatAPlainRebuildGives) {
  temp.Write("in", GetParam().file());
  // The reference is a plain rebuild, as in the other round trips, because the input may have been
  // compressed in another way.
  ASSERT_EQ(RunCli({"rebuild", temp / "in", "--out", temp / "plain"}).exit_code, 0);
  const CliRun exported = Export(temp / "in");
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  EXPECT_EQ(exported.OutLines(), (std::vector<std::string>{temp / "s.png", temp / "s.json"}));
  const CliRun run = Import(temp / "in");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const json report = json::parse(run.out);
  // SharedIds has a graphic without pixels, which gets no frame. all_taken must be true all the
  // same.
  EXPECT_EQ(report["changed"], json::array());
  EXPECT_TRUE(report["all_taken"]);
  EXPECT_EQ(temp.Read("out"), temp.Read("plain"));
  // rebuild --sheet is the same command.
  const CliRun rebuilt = RunCli({"rebuild", temp / "in", "--sheet", temp / "s.png", "--out", temp / "rebuilt"});
  ASSERT_EQ(rebuilt.exit_code, 0) << rebuilt.err;
  // The sheet's report goes to stderr as a note here, while sheet import prints it on stdout.
  EXPECT_THAT(rebuilt.err, HasSubstr("note: Sheet: 0 graphics changed"));
  EXPECT_EQ(temp.Read("rebuilt"), temp.Read("plain"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SheetRoundTripTest,
    ::testing::Values(RoundTripCase{"Demo", [] { return ui::ReadWholeFile(kDemo); }},
                      RoundTripCase{"PlainFirmware", [] { return MakeFirmware(SharedIds(), false); }},
                      RoundTripCase{"CompressedFirmware", [] { return MakeFirmware(SharedIds(), true); }},
                      RoundTripCase{"Block", [] { return BuildGuiBlock(Deflate(SharedIds())); }},
                      RoundTripCase{"PlainBlock", [] { return BuildGuiBlock(SharedIds()); }},
                      RoundTripCase{"Script", [] { return SharedIds(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetTest, DemoSheetRebuildsDemoByteForByteCompressedAndPlain) {
  // Each round overwrites plain, the sheet and out, so the files compared belong to the same flag.
  for (const char* compress : {"--compress", "--no-compress"}) {
    ASSERT_EQ(RunCli({"rebuild", kDemo, "--out", temp / "plain", compress}).exit_code, 0);
    ASSERT_EQ(Export(kDemo).exit_code, 0);
    const CliRun run = RunCli({"rebuild", kDemo, "--sheet", temp / "s.png", "--out", temp / "out", compress});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(temp.Read("out"), temp.Read("plain")) << compress;
    // The plain image's sheet is the same sheet.
    ASSERT_EQ(Export(temp / "plain").exit_code, 0);
    // No compress flag is passed, so the import keeps the compression of its input. That input is
    // plain, and out must equal it again.
    EXPECT_EQ(Import(temp / "plain").exit_code, 0);
    EXPECT_EQ(temp.Read("out"), temp.Read("plain")) << compress;
  }
}

TEST_F(SheetTest, ExportPlacesEveryGraphicWithPixelsAsThePngExportWritesIt) {
  temp.Write("in.GUI", SharedIds());
  // Two columns put graphics 1 and 2 side by side and graphic 3 below them, which leaves the
  // fourth cell empty.
  ASSERT_EQ(Export(temp / "in.GUI", {"--columns", "2", "--padding", "2"}).exit_code, 0);
  const json data = Data();
  ASSERT_EQ(data["frames"].size(), 3u);  // the graphic without pixels has no frame
  EXPECT_EQ(data["frames"][0]["filename"], "Im_ID_257");
  EXPECT_EQ(data["frames"][1]["filename"], "Im_ID_514");
  // Two graphics cannot have the same frame name, so the second with ID 0x101 gets _2.
  EXPECT_EQ(data["frames"][2]["filename"], "Im_ID_257_2");
  // The second column starts after the 6 pixels of the first graphic and 2 of padding, at x = 8.
  // The second row starts after its 4 pixels of height and 2 of padding, at y = 6.
  EXPECT_EQ(data["frames"][1]["frame"], (json{{"x", 8}, {"y", 0}, {"w", 5}, {"h", 3}}));
  EXPECT_EQ(data["frames"][2]["frame"], (json{{"x", 0}, {"y", 6}, {"w", 2}, {"h", 2}}));
  // There is no padding behind the last column or row: 8 + 5 = 13 wide and 6 + 2 = 8 high.
  EXPECT_EQ(data["meta"]["size"], (json{{"w", 13}, {"h", 8}}));
  EXPECT_EQ(data["meta"]["image"], "s.png");
  EXPECT_EQ(data["meta"]["velmorant"]["source_file"], "in.GUI");
  EXPECT_EQ(data["meta"]["velmorant"]["palette"][5], "00808005");
  // graphic counts from 1 while frames counts from 0.
  EXPECT_EQ(data["meta"]["velmorant"]["frames"][2]["graphic"], 3);

  const ui::Picture sheet = ui::LoadPictureFile(temp / "s.png");
  ASSERT_EQ(sheet.indices.size(), 13u * 8u);
  // Indices are stored row by row with nothing between the rows, so a step down is the sheet's
  // width, 13.
  const auto at = [&](int x, int y) { return sheet.indices[static_cast<std::size_t>(y) * 13 + x]; };
  EXPECT_EQ(at(0, 0), 10);
  EXPECT_EQ(at(5, 3), 10 + 5 + 18);  // pad bytes (0xEE) stay out
  EXPECT_EQ(at(8, 0), 60);
  // The third graphic starts at (0, 6), so this is its pixel (1, 1): 200 + 1 + 1.
  EXPECT_EQ(at(1, 7), 202);
  // Gaps and the rest of each cell: the transparent entry, transparent.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{6, 0}, {7, 3}, {12, 4}, {2, 6}, {12, 7}})
    EXPECT_EQ(at(x, y), 5) << x << ", " << y;
  ASSERT_FALSE(sheet.alpha.empty());
  // alpha goes by pixel, not by palette entry: number 6 is the first gap pixel to the right of the
  // first graphic, and number 0 is that graphic's first pixel.
  EXPECT_EQ(sheet.alpha[6], 0);
  EXPECT_EQ(sheet.alpha[0], 255);
  // The same colour table and tRNS as the PNG extract writes for a graphic.
  ASSERT_EQ(RunCli({"extract", temp / "in.GUI", "--out", temp / "x", "--format", "png"}).exit_code, 0);
  EXPECT_EQ(ui::LoadPictureFile(temp / "x/Picture/Im_ID_514.png").colour_table, sheet.colour_table);
  // Its hash is the theme's: the indices without pad bytes.
  Bytes first;
  // The 24 pixels are computed with the formula from SharedIds, not read back from the file, so
  // the expected hash does not rest on the code under test.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) first.push_back(static_cast<std::uint8_t>(10 + x + 6 * y));
  EXPECT_EQ(data["meta"]["velmorant"]["frames"][0]["pixels_sha256"], Sha256(first));
}

// A sheet of demo.bin edited by another program (tests/cli/fixtures/sheet)
// changes the one graphic edited, and the palette not at all.
class EditedSheetTest : public SheetTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EditedSheetTest, ChangesExactlyTheGraphicEdited) {
  // The edited picture and the JSON of the unedited sheet are put under the names that Import
  // reads. No export runs here.
  fs::copy_file(kFixtures + GetParam(), temp / "s.png");
  fs::copy_file(kFixtures + "demo.sheet.json", temp / "s.json");
  const CliRun run = Import(kDemo);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const json report = json::parse(run.out);
  EXPECT_EQ(report["changed"], json::array({"Im_ID_8198"}));
  // With the one changed this makes 24 frames, so none was skipped or left unnamed.
  EXPECT_EQ(report["unchanged"].size(), 23u);
  // The list holds positions from 0: Im_ID_8198 is the seventh graphic. This compares the files
  // themselves and does not rely on the report.
  EXPECT_EQ(ChangedGraphics(kDemo, temp / "out"), (std::vector<std::size_t>{6}));
  EXPECT_EQ(Info(temp / "out")["palette"], Info(kDemo)["palette"]);
}

INSTANTIATE_TEST_SUITE_P(Editors, EditedSheetTest, ::testing::Values("gimp-edited.png", "pillow-edited.png"),
                         [](const auto& info) {
                           const std::string name = info.param;
                           // Cuts at the dash, so gimp-edited.png becomes gimp. GoogleTest does
                           // not accept a dash or a dot in a test name.
                           return name.substr(0, name.find('-'));
                         });

TEST_F(SheetTest, FramesOfAnotherSizeAreSkippedUnlessAllowed) {
  temp.Write("in.GUI", SharedIds());
  ASSERT_EQ(Export(temp / "in.GUI", {"--columns", "1"}).exit_code, 0);
  json data = Data();
  // A narrower frame still lies inside the sheet and overlaps no other, so its size is the only
  // thing wrong with it.
  data["frames"][1]["frame"]["w"] = 4;  // 0x202 is 5 wide
  WriteData(data);
  const CliRun skipped = Import(temp / "in.GUI");
  // Exit code 3 means that the file was written but something in the sheet was not taken. That is
  // why out can be read below, with the graphic at its old width.
  EXPECT_EQ(skipped.exit_code, 3) << skipped.err;
  json report = json::parse(skipped.out);
  EXPECT_EQ(report["resized"], json::array({"Im_ID_514"}));
  EXPECT_FALSE(report["resized_applied"]);
  EXPECT_EQ(report["not_in_sheet"], 1);  // the graphic without pixels
  EXPECT_EQ(Info(temp / "out")["graphics"][1]["width"], 5);

  const CliRun taken = Import(temp / "in.GUI", {"--allow-resize"});
  // The graphic without pixels is still not in the sheet here, yet the code is 0: its absence
  // alone does not count as something left out.
  EXPECT_EQ(taken.exit_code, 0) << taken.err;
  report = json::parse(taken.out);
  EXPECT_EQ(report["changed"], json::array({"Im_ID_514"}));
  EXPECT_EQ(Info(temp / "out")["graphics"][1]["width"], 4);
}

TEST_F(SheetTest, AFrameWithoutItsGraphicIsReportedAndTheRestTaken) {
  temp.Write("in.GUI", SharedIds());
  ASSERT_EQ(Export(temp / "in.GUI").exit_code, 0);
  json data = Data();
  data["frames"][2]["filename"] = "Im_ID_257_3";  // only two graphics have ID 0x101
  // Without this block the import has only the frames and the size to go by, and must still match
  // the graphics by name.
  data["meta"].erase("velmorant");
  WriteData(data);
  // Run without --json, unlike Import, to see the text report.
  const CliRun run = RunCli({"sheet", "import", temp / "in.GUI", temp / "s.png", "--out", temp / "out"});
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_THAT(run.out, HasSubstr("No graphic of that name in the file: Im_ID_257_3"));
  EXPECT_TRUE(temp.Exists("out"));
  // out is still there from the run above, so its presence would prove nothing. The report has to
  // say that nothing was written, and the exit code is the same as for a real run.
  const CliRun dry = Import(temp / "in.GUI", {"--dry-run"});
  EXPECT_EQ(dry.exit_code, 3);
  EXPECT_FALSE(json::parse(dry.out)["written"]);
}

// A PNG whose header claims `width` x `height`; nothing after it.
Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  // PNG stores numbers with the high byte first. The shifts 24, 16, 8 and 0 turn 4097 into the
  // bytes 0, 0, 16, 1.
  for (const std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
  for (const int b : {8, 3, 0, 0, 0, 0, 0, 0, 0}) png.push_back(static_cast<std::uint8_t>(b));
  return png;
}

// edit starts from a good export and spoils one thing: it changes the parsed JSON, or writes a
// file in the temp folder itself. In error, TEMP/ stands for that folder, whose path is known only
// when the test runs.
struct BadInput {
  const char* name;
  std::function<void(json& data, const TempFolder& temp)> edit;
  const char* error;  // after "error: "
};

class SheetBadInputTest : public SheetTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(SheetBadInputTest, IsAnErrorNamingTheFileAndFrameAndWritesNothing) {
  temp.Write("in.GUI", SharedIds());
  ASSERT_EQ(Export(temp / "in.GUI").exit_code, 0);
  json data = Data();
  GetParam().edit(data, temp);
  // An edit that writes or removes s.json itself sets data to null, so that its work is not
  // overwritten here.
  if (!data.is_null()) WriteData(data);
  const CliRun run = Import(temp / "in.GUI");
  EXPECT_EQ(run.exit_code, 1) << run.out;
  std::string expected = GetParam().error;
  // Replaces the five characters TEMP/ with the folder's path, which brings its own separator at
  // the end.
  for (std::size_t at; (at = expected.find("TEMP/")) != std::string::npos;) expected.replace(at, 5, temp.Path());
  EXPECT_THAT(run.err, HasSubstr("error: "));
  EXPECT_THAT(run.err, HasSubstr(expected));
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(temp.Exists("out"));
  // The same input through rebuild --sheet must fail in the same way and also leave no out.
  const CliRun rebuild = RunCli({"rebuild", temp / "in.GUI", "--sheet", temp / "s.png", "--out", temp / "out"});
  EXPECT_EQ(rebuild.exit_code, 1);
  EXPECT_FALSE(temp.Exists("out"));
}

// Some cases have more than one thing wrong, and the message shows which check answers. The
// overlapping frame also has the wrong size for its graphic, 6 × 4, but the overlap is what is
// reported. The PNG of 65,535 × 65,535 also disagrees with meta.size, but is refused for its
// number of pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, SheetBadInputTest,
    ::testing::Values(
        BadInput{"FrameOutside", [](json& d, const TempFolder&) { d["frames"][1]["frame"]["y"] = 9; },
                 "TEMP/s.json: frames[1] (Im_ID_514): the frame (x 0, y 9, 5 × 3) reaches outside the"},
        BadInput{"Overlapping", [](json& d, const TempFolder&) { d["frames"][1]["frame"] = d["frames"][0]["frame"]; },
                 "TEMP/s.json: frames[1] (Im_ID_514): the frame (x 0, y 0, 6 × 4) overlaps frame Im_ID_257"},
        BadInput{"UnknownName", [](json& d, const TempFolder&) { d["frames"][0]["filename"] = "Im_ID_257.png"; },
                 "TEMP/s.json: frames[0] (Im_ID_257.png): \"Im_ID_257.png\" is not a graphic's name"},
        BadInput{"DuplicateName", [](json& d, const TempFolder&) { d["frames"][2]["filename"] = "Im_ID_514"; },
                 "TEMP/s.json: frames[2] (Im_ID_514): the name is given to two frames"},
        BadInput{"SizeDisagrees", [](json& d, const TempFolder&) { d["meta"]["size"]["w"] = 99; },
                 "TEMP/s.json: meta.size: 99 × "},
        BadInput{"MalformedJson",
                 [](json& d, const TempFolder& t) {
                   t.Write("s.json", BytesOf("{\"frames\": [}"));
                   d = nullptr;
                 },
                 "TEMP/s.json: not valid JSON: "},
        BadInput{"MissingJson",
                 [](json& d, const TempFolder& t) {
                   fs::remove(t / "s.json");
                   d = nullptr;
                 },
                 "TEMP/s.json"},
        BadInput{"HugeSheetFromItsHeader",
                 [](json& d, const TempFolder& t) {
                   // The limit of 16,777,216 is 4096 × 4096; one more column makes 16,781,312. The
                   // size is set to the same numbers in the JSON, so the two agree and only the
                   // limit can be the reason. The PNG has no pixel data, so the refusal must come
                   // before any decoding.
                   t.Write("s.png", PngHeader(4097, 4096));
                   d["meta"]["size"] = {{"w", 4097}, {"h", 4096}};
                 },
                 "TEMP/s.json: meta.size: the sheet is 4,097 × 4,096 pixels, more than 16,777,216"},
        BadInput{"HugePngAgainstASmallSize",
                 [](json&, const TempFolder& t) { t.Write("s.png", PngHeader(65535, 65535)); },
                 "TEMP/s.png: the sheet is 65,535 × 65,535 pixels, more than 16,777,216 pixels in all"},
        BadInput{"NotAPng", [](json&, const TempFolder& t) { t.Write("s.png", BytesOf("GIF89a")); },
                 "TEMP/s.png: not a PNG picture"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetTest, UsageErrors) {
  temp.Write("in.GUI", SharedIds());
  // The first list names its type so that the bare braces after it are taken as the same. The last
  // two use a flag where it does not belong: --columns with an import, and --allow-resize without
  // --sheet.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"sheet"},
        {"sheet", "export", temp / "in.GUI"},
        {"sheet", "export", temp / "in.GUI", "--out", temp / "s.png", "--columns", "0"},
        {"sheet", "export", temp / "in.GUI", "--out", temp / "s.png", "--padding", "-1"},
        {"sheet", "import", temp / "in.GUI", temp / "s.png"},
        {"sheet", "import", temp / "in.GUI", temp / "s.png", "--out", temp / "o", "--columns", "2"},
        {"rebuild", temp / "in.GUI", "--out", temp / "o", "--allow-resize"}}) {
    const CliRun run = RunCli(args);
    // s.png does not exist when the import cases name it. They must give 2 and not 1, so the
    // arguments are checked before the picture is opened.
    EXPECT_EQ(run.exit_code, 2) << args.size() << run.err;
  }
  EXPECT_FALSE(temp.Exists("s.png"));
  EXPECT_FALSE(temp.Exists("o"));
}

}  // namespace
}  // namespace velmorant::testing
