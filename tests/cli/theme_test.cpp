// theme export and theme apply: a theme carried into the same file gives it
// back byte for byte; into another, every mismatch is reported, and the
// graphics it replaces are told apart from those it leaves as they were; a block that
// would not fit, or a malformed manifest, writes nothing.
#include <filesystem>
#include <fstream>

#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "cli_fixture.h"
#include "core/text.h"
#include "script/colour.h"
#include "ui/png_file.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using nlohmann::json;

// Index x, y holds first + (x + 2y) % 5, so a graphic uses the five indices first to first + 4.
// With first = 40, pixel (4, 2) is 40 + 8 % 5 = 43. Two graphics whose starts lie five or more
// apart share no index, which is what lets a test tell replaced pixels from kept ones.
TGFX Graphic(std::uint32_t id, std::uint16_t width, std::uint16_t height, int first) {
  return MakeGraphic(id, width, height, [first](int x, int y) { return std::uint8_t(first + (x + 2 * y) % 5); });
}

// Warm colours, entry 0 transparent: every entry differs from the greys.
PaletteEntries WarmPalette() {
  PaletteEntries palette{};
  // Shifts bind tighter than the ors, so entry i is 0xFF987000 plus i: i sits in the low byte and
  // alpha in the top one. Entry 255 is therefore 0xFF9870FF, and the export test expects exactly
  // that text.
  for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i | 0x70u << 8 | 0x98u << 16 | 0xFFu << 24;
  // Clears the top byte alone, so entry 0 keeps its colour and becomes 0x00987000.
  palette[0] &= 0x00FFFFFF;
  return palette;
}

// The ids are 257, 514 and 771 in the decimal form that file names and reports use. Many
// expectations below spell those numbers out, so the order and sizes here can't change without
// them.
std::vector<TGFX> ThemeGraphics() { return {Graphic(0x101, 6, 4, 20), Graphic(0x202, 5, 3, 40), Graphic(0x303, 4, 4, 60)}; }
// Same ids and sizes as the theme's, but indices from 1 to 7 instead of 20 to 64. Applying the
// theme to these replaces all three without any resize.
std::vector<TGFX> FirmwareGraphics() { return {Graphic(0x101, 6, 4, 1), Graphic(0x202, 5, 3, 2), Graphic(0x303, 4, 4, 3)}; }

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

class ThemeTest : public CliTest {
 protected:
  // Exports the theme of `script` into temp/theme/.
  void ExportTheme(const Bytes& script) {
    // The bare name source.GUI ends up in the manifest's source field, which the export test
    // compares.
    temp.Write("source.GUI", script);
    const CliRun run = RunCli({"theme", "export", temp / "source.GUI", "--out", temp / "theme"});
    // A fatal assertion leaves this helper but not the test that called it, so after a failed
    // export the test goes on and later errors may just be its consequences.
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  // Runs the apply with JSON on stdout and temp/out.bin as the output, and leaves the exit code to
  // the caller, because refusals and mismatches are expected results here. It needs temp/theme/,
  // so ExportTheme or an export of the test's own comes first.
  CliRun Apply(const std::string& firmware, std::vector<std::string> flags = {}) {
    std::vector<std::string> args{"theme", "apply", temp / "theme", firmware, "--out", temp / "out.bin", "--json"};
    // The extra flags go last, after the positional arguments and --out.
    args.insert(args.end(), flags.begin(), flags.end());
    return RunCli(args);
  }
  // Looks an id up in the JSON of Info. An absent id gives "none", which differs from a real hash:
  // for 1028, which the firmware has and the theme lacks, the comparison of kept graphics still
  // sees two different values. Two files that both lack the id compare equal.
  std::string Sha(const json& info, std::uint32_t id) {
    for (const json& g : info["graphics"])
      if (g["id"] == id) return g["pixels_sha256"];
    return "none";
  }
};

struct RoundTripCase {
  const char* name;
  // A function rather than bytes, so the file is built, or the demo sample read, when its test
  // runs and not while the cases are being listed.
  std::function<Bytes()> file;
};

class ThemeRoundTripTest : public ThemeTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ThemeRoundTripTest, ExportedAndAppliedToTheSameFileGivesItBackByteForByte) {
  const Bytes original = GetParam().file();
  // All kinds are stored under the same name without an extension, so the name gives the command
  // no hint of what the file holds.
  temp.Write("in", original);
  const CliRun exported = RunCli({"theme", "export", temp / "in", "--out", temp / "theme"});
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  const CliRun run = RunCli({"theme", "apply", temp / "theme", temp / "in", "--out", temp / "out"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // The comparison covers the whole file, so a different compression result, padding or checksum
  // would show up here as well as a changed pixel.
  EXPECT_EQ(temp.Read("out"), original);
}

// The last argument turns each case's name into the test's name. GoogleTest accepts letters and
// digits there and needs the names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ThemeRoundTripTest,
    ::testing::Values(RoundTripCase{"CompressedFirmware", [] { return MakeFirmware(SampleScript(), true); }},
                      RoundTripCase{"PlainFirmware", [] { return MakeFirmware(SampleScript(), false); }},
                      RoundTripCase{"Block", [] { return BuildGuiBlock(Deflate(SampleScript())); }},
                      RoundTripCase{"Script", [] { return SampleScript(); }},
                      RoundTripCase{"DemoSample", [] { return ui::ReadWholeFile(VELMORANT_SAMPLES_DIR "/demo.bin"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThemeTest, ExportWritesEveryPictureThePaletteAndTheManifest) {
  ExportTheme(MakeScript(ThemeGraphics(), WarmPalette()));
  // The second export writes into the folder the first one filled, so this also covers exporting
  // over existing files. Its output lists the pictures in the script's order, then the palette,
  // then the manifest.
  const CliRun again = RunCli({"theme", "export", temp / "source.GUI", "--out", temp / "theme"});
  EXPECT_EQ(again.OutLines(),
            (std::vector<std::string>{temp / "theme/Im_ID_257.png", temp / "theme/Im_ID_514.png",
                                      temp / "theme/Im_ID_771.png", temp / "theme/palette.gpl",
                                      temp / "theme/theme.json"}));
  const json manifest = json::parse(Text(temp.Read("theme/theme.json")));
  EXPECT_EQ(manifest["source"], (json{{"file", "source.GUI"}, {"kind", "script"}}));
  EXPECT_EQ(manifest["header"], nullptr);
  // An entry is written as eight hex digits with the alpha byte first: 0x00987000 becomes
  // "00987000", leading zeros included.
  EXPECT_EQ(manifest["palette"][0], "00987000");
  EXPECT_EQ(manifest["palette"][255], "FF9870FF");
  // The hash of the indices without the rows' pad bytes, as the PNG holds them.
  Bytes indices;
  // Rows outside, columns inside: the hash is over the indices row by row from the top, 15 bytes
  // for 5 x 3. The second row starts with 40 + 2 = 42.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) indices.push_back(static_cast<std::uint8_t>(40 + (x + 2 * y) % 5));
  EXPECT_EQ(manifest["graphics"][1],
            (json{{"id", 514}, {"width", 5}, {"height", 3}, {"pixels_sha256", Sha256(indices)}}));
  // The pictures are the PNG extract's, byte for byte.
  RunCli({"extract", temp / "source.GUI", "--out", temp / "parts", "--format", "png"});
  EXPECT_EQ(temp.Read("theme/Im_ID_514.png"), temp.Read("parts/Picture/Im_ID_514.png"));
}

TEST_F(ThemeTest, NightThemeGoesIntoDemoLeavingEveryByteOutsideTheBlock) {
  const std::string night = VELMORANT_SAMPLES_DIR "/night.theme.GUI";
  const std::string demo = VELMORANT_SAMPLES_DIR "/demo.bin";
  ASSERT_EQ(RunCli({"theme", "export", night, "--out", temp / "theme"}).exit_code, 0);
  const CliRun run = Apply(demo);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  const json report = json::parse(run.out);
  // The night theme recolours the palette alone: its pictures are demo's.
  EXPECT_EQ(report["replaced"], json::array());
  EXPECT_EQ(report["unchanged"].size(), 24u);
  EXPECT_TRUE(report["all_matched"]);

  const Bytes before = ui::ReadWholeFile(demo);
  const Bytes after = temp.Read("out.bin");
  // Fatal, because the slices below take their lengths from both sizes and mean nothing if these
  // differ.
  ASSERT_EQ(after.size(), before.size());
  // The GUI block's slot runs from 0x20000 to 0x30000, which is 65,536 bytes. The two slices cover
  // everything before it and everything after it; the third argument is a length, not an end.
  EXPECT_EQ(Slice(after, 0, 0x20000), Slice(before, 0, 0x20000));
  EXPECT_EQ(Slice(after, 0x30000, after.size() - 0x30000), Slice(before, 0x30000, before.size() - 0x30000));
  const json themed = Info(temp / "out.bin");
  const json source = Info(night);
  EXPECT_EQ(themed["palette"]["entries"], source["palette"]["entries"]);
  EXPECT_EQ(themed["graphics"], source["graphics"]);
  // The theme brings colours and pictures, while the way the block is stored stays the firmware's:
  // compression and table are compared with demo, not with night.
  EXPECT_EQ(themed["compressed"], Info(demo)["compressed"]);
  EXPECT_EQ(themed["table"], Info(demo)["table"]);
}

// One pairing of theme and firmware. Exit code 0 means everything matched or was allowed, 3 that
// something did not match although the output was still written.
struct MismatchCase {
  const char* name;
  std::vector<TGFX> firmware;
  // Called on the temp folder after the export; nullptr leaves the theme as exported.
  std::function<void(const TempFolder&)> edit_theme;
  std::vector<std::string> flags;
  int exit_code;
  json expected;  // the report's fields that this case is about
};

class ThemeMismatchTest : public ThemeTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(ThemeMismatchTest, ReportsEachMismatchAndWritesWhatMatched) {
  const MismatchCase& c = GetParam();
  ExportTheme(MakeScript(ThemeGraphics(), WarmPalette()));
  // An empty std::function throws when called, hence the test first. The edit has to follow the
  // export, which would otherwise overwrite it.
  if (c.edit_theme) c.edit_theme(temp);
  temp.Write("fw.bin", MakeFirmware(MakeScript(c.firmware, GreyPalette()), true));
  const CliRun run = Apply(temp / "fw.bin", c.flags);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  const json report = json::parse(run.out);
  // Compares just the fields the case names, so a new field in the report breaks no case.
  for (const auto& [field, value] : c.expected.items()) EXPECT_EQ(report[field], value) << field;
  EXPECT_TRUE(report["written"]);

  // What was replaced holds the theme's pixels; what was kept, its own.
  const json out = Info(temp / "out.bin");
  const json source = Info(temp / "source.GUI");
  for (const json& id : report["replaced"]) {
    // An edited picture no longer holds the source's pixels, so its hash can't be compared with
    // the source script's. AnEditedPictureAndAHandEditedEntryArriveExactly checks those pixels
    // instead.
    if (std::find(report["edited"].begin(), report["edited"].end(), id) == report["edited"].end()) {
      EXPECT_EQ(Sha(out, id), Sha(source, id)) << id;
    }
  }
  // This works because the firmware's indices differ from the theme's, or the theme has no such id
  // and Sha gives "none".
  for (const json& id : report["kept"]) EXPECT_NE(Sha(out, id), Sha(source, id)) << id;
}

struct UnchangedCase {
  const char* name;
  std::vector<TGFX> firmware;  // with the theme's palette
  const char* counts;          // the report's line of graphics
  json replaced;
  json unchanged;
  int exit_code;
};

class ThemeUnchangedTest : public ThemeTest, public ::testing::WithParamInterface<UnchangedCase> {};

// A graphic whose picture brings the size and indices it already holds is
// reported unchanged, in the text and in the JSON.
TEST_P(ThemeUnchangedTest, GraphicsAlreadyLikeTheThemeAreReportedUnchanged) {
  const UnchangedCase& c = GetParam();
  ExportTheme(MakeScript(ThemeGraphics(), WarmPalette()));
  temp.Write("fw.bin", MakeFirmware(MakeScript(c.firmware, WarmPalette()), true));
  // The dry run goes first and needs no --out. It must give the same exit code as the real run
  // below, 3 for NoneMatching included.
  const CliRun text = RunCli({"theme", "apply", temp / "theme", temp / "fw.bin", "--dry-run"});
  EXPECT_EQ(text.exit_code, c.exit_code) << text.err;
  // Firmware and theme share WarmPalette here, so no entry changes and the line of graphics
  // follows directly.
  EXPECT_THAT(text.out, HasSubstr("Palette: 0 entries changed\nGraphics: " + std::string(c.counts) + "\n"));
  const CliRun run = Apply(temp / "fw.bin");
  // Fatal, because the report is parsed next.
  ASSERT_EQ(run.exit_code, c.exit_code) << run.err;
  const json report = json::parse(run.out);
  EXPECT_EQ(report["replaced"], c.replaced);
  EXPECT_EQ(report["unchanged"], c.unchanged);
  const json out = Info(temp / "out.bin");
  const json source = Info(temp / "source.GUI");
  for (const json& id : report["unchanged"]) EXPECT_EQ(Sha(out, id), Sha(source, id)) << id;
}

// SomeChanged differs in 514 alone, whose indices start at 2 instead of 40. NoneMatching holds the
// very pixels and sizes of 257 and 514 under the ids 1028 and 1285: graphics are paired by id, not
// by content, so nothing is replaced or unchanged and the exit code is 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeUnchangedTest,
    ::testing::Values(
        UnchangedCase{"AllUnchanged", ThemeGraphics(), "0 replaced, 3 unchanged", json::array(), {257, 514, 771}, 0},
        UnchangedCase{"SomeChanged",
                      {Graphic(0x101, 6, 4, 20), Graphic(0x202, 5, 3, 2), Graphic(0x303, 4, 4, 60)},
                      "1 replaced, 2 unchanged", {514}, {257, 771}, 0},
        UnchangedCase{"NoneMatching", {Graphic(0x404, 6, 4, 20), Graphic(0x505, 5, 3, 40)}, "0 replaced, 0 unchanged",
                      json::array(), json::array(), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Rewrites the exported manifest through a JSON value, so ExportTheme must have run before. The
// pictures in the folder and every field the edit does not touch, the hashes among them, keep
// their values.
void EditManifest(const TempFolder& temp, const std::function<void(json&)>& edit) {
  json manifest = json::parse(Text(temp.Read("theme/theme.json")));
  edit(manifest);
  temp.Write("theme/theme.json", BytesOf(manifest.dump(2)));
}

// The picture of 257 painted over with index 33 in the theme's colours.
void PaintPicture257(const TempFolder& temp) {
  // The size stays 6 x 4 and the manifest is left alone, so it still records the hash of the old
  // picture. Index 33 occurs in neither the theme's 257 (20 to 24) nor the firmware's (1 to 5), so
  // the result can't be mistaken for either.
  ui::IndexedPicture picture;
  picture.width = 6;
  picture.height = 4;
  for (int i = 0; i < 256; ++i) {
    // The picture carries the theme's own colours, so the painting changes indices and not
    // colours.
    picture.colours[i] = EntryToDisplay(WarmPalette()[i]);
    picture.alpha[i] = i == 0 ? 0 : 255;
  }
  // 24 is 6 x 4, one index for each pixel.
  picture.indices.assign(24, 33);
  ui::SaveIndexedPng(picture, temp / "theme/Im_ID_257.png");
}

// The cases cover ids missing on either side, a width of 7 against the theme's 5 with and without
// --allow-resize, and a theme folder changed after the export. A resize that is not allowed gives
// 3; an edited picture alone is no mismatch and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThemeMismatchTest,
    ::testing::Values(
        MismatchCase{"AllMatch", FirmwareGraphics(), nullptr, {}, 0,
                     {{"replaced", {257, 514, 771}},
                      {"unchanged", json::array()},
                      {"palette_changed", 256},
                      {"all_matched", true}}},
        MismatchCase{"FirmwareLacksOne", {Graphic(0x101, 6, 4, 1), Graphic(0x202, 5, 3, 2)}, nullptr, {}, 3,
                     {{"replaced", {257, 514}}, {"ignored", {771}}, {"kept", json::array()}}},
        MismatchCase{"ThemeLacksOne",
                     {Graphic(0x101, 6, 4, 1), Graphic(0x202, 5, 3, 2), Graphic(0x303, 4, 4, 3),
                      Graphic(0x404, 2, 2, 4)},
                     nullptr, {}, 3, {{"replaced", {257, 514, 771}}, {"kept", {1028}}}},
        MismatchCase{"ResizedKept",
                     {Graphic(0x101, 6, 4, 1), Graphic(0x202, 7, 3, 2), Graphic(0x303, 4, 4, 3)}, nullptr, {}, 3,
                     {{"replaced", {257, 771}},
                      {"resized_applied", false},
                      {"resized", {{{"id", 514}, {"theme", {{"width", 5}, {"height", 3}}},
                                    {"firmware", {{"width", 7}, {"height", 3}}}}}}}},
        MismatchCase{"ResizedAllowed",
                     {Graphic(0x101, 6, 4, 1), Graphic(0x202, 7, 3, 2), Graphic(0x303, 4, 4, 3)}, nullptr,
                     {"--allow-resize"}, 0, {{"replaced", {257, 514, 771}}, {"resized_applied", true}}},
        MismatchCase{"EditedPicture", FirmwareGraphics(), PaintPicture257, {}, 0,
                     {{"replaced", {257, 514, 771}}, {"edited", {257}}}},
        MismatchCase{"PictureMissing", FirmwareGraphics(),
                     [](const TempFolder& t) { fs::remove(t / "theme/Im_ID_514.png"); }, {}, 3,
                     {{"replaced", {257, 771}}, {"without_picture", {514}}}},
        MismatchCase{"HandEditedManifest", FirmwareGraphics(),
                     [](const TempFolder& t) {
                       EditManifest(t, [](json& m) {
                         m["palette"][5] = "7F102030";
                         // Drops the entry of 771 while its PNG stays in the folder. The graphic
                         // is then reported as kept, so the manifest and not the folder decides
                         // what a theme contains.
                         m["graphics"].erase(2);
                       });
                     },
                     {}, 3, {{"replaced", {257, 514}}, {"kept", {771}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ThemeTest, AnEditedPictureAndAHandEditedEntryArriveExactly) {
  ExportTheme(MakeScript(ThemeGraphics(), WarmPalette()));
  PaintPicture257(temp);
  // Entry 5 was FF987005. The new text also has an alpha other than 00 or FF, so a conversion that
  // lost or rounded alpha would be noticed below.
  EditManifest(temp, [](json& m) { m["palette"][5] = "7F102030"; });
  temp.Write("fw.bin", MakeFirmware(MakeScript(FirmwareGraphics(), GreyPalette()), true));
  // Both edits are legitimate changes to a theme, so the exit code is 0, not 3.
  ASSERT_EQ(Apply(temp / "fw.bin").exit_code, 0);
  const json out = Info(temp / "out.bin");
  EXPECT_EQ(out["palette"]["entries"][5], "7F102030");
  EXPECT_EQ(out["graphics"][0]["pixels_sha256"],
            Sha256(MakeGraphic(0x101, 6, 4, [](int, int) { return 33; }).Pixels));
}

TEST_F(ThemeTest, DryRunWritesNothingAndTellsTheSame) {
  ExportTheme(MakeScript(ThemeGraphics(), WarmPalette()));
  // The firmware holds 257 alone, which leaves 514 and 771 without a partner and makes the dry run
  // end with 3, as a real run would.
  temp.Write("fw.bin", MakeFirmware(MakeScript({Graphic(0x101, 6, 4, 1)}, GreyPalette()), true));
  const CliRun run = RunCli({"theme", "apply", temp / "theme", temp / "fw.bin", "--dry-run"});
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_FALSE(temp.Exists("out.bin"));
  EXPECT_THAT(run.out, HasSubstr("Graphics: 1 replaced, 0 unchanged\n"));
  EXPECT_THAT(run.out, HasSubstr("Ignored, not in the firmware: 514 and 771\n"));
  EXPECT_THAT(run.out, HasSubstr("Nothing written (--dry-run)"));
}

// Noise in every pixel: neither the run-length code nor zlib can shorten it.
std::uint8_t Noise(int x, int y) {
  // The casts come before the products: 255 * 73856093 would overflow an int, while unsigned
  // arithmetic wraps by definition. The values depend on x and y alone, so each run gets the same
  // picture.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return static_cast<std::uint8_t>(h ^ h >> 15);
}

TEST_F(ThemeTest, ABlockThatWouldNotFitItsSlotIsRefusedSayingByHowMuch) {
  // 256 x 260 is 66,560 pixels, 1,024 more than the 65,536 bytes of the slot, so incompressible
  // pixels can't fit even before headers and palette are counted. The firmware's graphic has the
  // same size but a single index, so it compresses well and no resize comes into play.
  ExportTheme(MakeScript({MakeGraphic(0x101, 256, 260, Noise)}, WarmPalette()));
  temp.Write("fw.bin", MakeFirmware(MakeScript({MakeGraphic(0x101, 256, 260, [](int, int) { return 1; })},
                                                GreyPalette()),
                                     true));
  // With --dry-run the refusal still prints its JSON, which is where the block's size is read from
  // for the message of the real run.
  const CliRun dry = Apply(temp / "fw.bin", {"--dry-run"});
  EXPECT_EQ(dry.exit_code, 1);
  const json budget = json::parse(dry.out)["budget"];
  // Fatal because the subtraction below is unsigned and would wrap round for a block smaller than
  // the slot.
  ASSERT_FALSE(budget["fits"]);
  const std::size_t over = budget["block_bytes"].get<std::size_t>() - 65536;

  const CliRun run = Apply(temp / "fw.bin");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr(WithThousands(over) + " bytes more than its 65,536-byte slot. Nothing was written."));
  EXPECT_FALSE(temp.Exists("out.bin"));
}

TEST_F(ThemeTest, AMalformedManifestNamesFileAndFieldAndWritesNothing) {
  ExportTheme(MakeScript(ThemeGraphics(), WarmPalette()));
  // Entry 1 is 514. Its width becomes a string, so the JSON still parses and the mistake is one of
  // type, found when the field is read.
  EditManifest(temp, [](json& m) { m["graphics"][1]["width"] = "five"; });
  temp.Write("fw.bin", MakeFirmware(MakeScript(FirmwareGraphics(), GreyPalette()), true));
  const CliRun run = Apply(temp / "fw.bin");
  EXPECT_EQ(run.exit_code, 1);
  // The slash binds tighter than the plus, so the path is put together first and then joined to
  // the text. The whole of stderr is compared, so no second message may follow.
  EXPECT_EQ(run.err, "error: " + temp / "theme/theme.json" + ": graphics[1].width: must be a whole number from 0 to 65535\n");
  // Even with --json a malformed manifest yields no report on stdout.
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(temp.Exists("out.bin"));
}

}  // namespace
}  // namespace velmorant::testing
