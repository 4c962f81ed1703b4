// diff: two files as the editor reads them, field by field.
#include "block/gui_block.h"
#include "cli_fixture.h"

namespace velmorant::testing {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

// diff exits with 0 for equal files, 1 for files that differ and 2 for trouble; the tests here
// cover the three.
TEST_F(CliTest, DiffOfAFileWithItselfFindsNothing) {
  const std::string demo = VELMORANT_SAMPLES_DIR "/demo.bin";
  const CliRun run = RunCli({"diff", demo, demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("They are the same.\n"));
  const json same = json::parse(RunCli({"diff", "--json", demo, demo}).out);
  EXPECT_TRUE(same["same"]);
}

// The night theme has demo's graphics in other colours: only the palette differs.
TEST_F(CliTest, DiffOfAThemedCopyShowsThePaletteEntriesThatChanged) {
  const std::string demo = VELMORANT_SAMPLES_DIR "/demo.bin";
  // ASSERT, because the steps after it need the exported folder and then the themed file.
  ASSERT_EQ(RunCli({"theme", "export", VELMORANT_SAMPLES_DIR "/night.theme.GUI", "--out", temp / "night"}).exit_code, 0);
  ASSERT_EQ(RunCli({"theme", "apply", temp / "night", demo, "--out", temp / "themed.bin"}).exit_code, 0);
  const CliRun run = RunCli({"diff", "--json", demo, temp / "themed.bin"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const json d = json::parse(run.out);
  EXPECT_FALSE(d["same"]);
  // Only header fields that differ are listed, so equal headers give an empty object.
  EXPECT_EQ(d["header"], json::object());
  EXPECT_FALSE(d["compression_differs"]);
  EXPECT_FALSE(d["table_differs"]);
  EXPECT_EQ(d["only_in_a"], json::array());
  EXPECT_EQ(d["only_in_b"], json::array());
  const json before = Info(demo)["palette"]["entries"];
  const json after = Info(temp / "themed.bin")["palette"]["entries"];
  std::size_t differing = 0;
  // Each comparison adds 0 or 1, so the expected count comes from two info runs and not from diff
  // itself.
  for (std::size_t i = 0; i < 256; ++i) differing += before[i] != after[i];
  ASSERT_EQ(d["palette"].size(), differing);
  const json& first = d["palette"][0];
  EXPECT_EQ(first["a"], before[first["index"].get<std::size_t>()]);
  EXPECT_EQ(first["b"], after[first["index"].get<std::size_t>()]);
  // Pixels are compared by palette index and not by the colour shown, so a new palette alone lists
  // no graphic.
  EXPECT_EQ(d["graphics"], json::array());
}

// A with 0x101 (6 x 4), 0x202 (5 x 3) and 0x303; B changes two pixels of
// 0x101, widens 0x202, drops 0x303, adds 0x404, recolours entry 9 and is
// stored plain.
TEST_F(CliTest, DiffNamesEachDifferenceOfAFixture) {
  const auto pixel = [](int x, int y) { return std::uint8_t(10 + x + y); };
  PaletteEntries other = GreyPalette();
  // Level 200 is C8 in hex, the last two digits of the expected FF8080C8; entry 9 was 09 before.
  other[9] = GreyEntry(200);
  temp.Write("a.bin", MakeFirmware(MakeScript({MakeGraphic(0x101, 6, 4, pixel), MakeGraphic(0x202, 5, 3, pixel),
                                                MakeGraphic(0x303, 2, 2, pixel)},
                                               GreyPalette()),
                                    true));
  // The two changed pixels are (1, 0) and (1, 1), which the pattern would make 11 and 12 rather
  // than 99.
  temp.Write("b.GUI", MakeScript({MakeGraphic(0x101, 6, 4,
                                              [&](int x, int y) { return x == 1 && y < 2 ? 99 : pixel(x, y); }),
                                  MakeGraphic(0x202, 6, 3, pixel), MakeGraphic(0x404, 2, 2, pixel)},
                                 other));
  const CliRun run = RunCli({"diff", temp / "a.bin", temp / "b.GUI", "--json"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const json d = json::parse(run.out);
  // B is a bare script with no firmware header, so its name is null. The outer parentheses keep
  // the macro from splitting its argument at the commas inside the braces.
  EXPECT_EQ(d["header"]["name"], (json{{"a", "Velmorant"}, {"b", nullptr}}));
  EXPECT_TRUE(d["compression_differs"]);
  EXPECT_EQ(d["palette"], (json{{{"index", 9}, {"a", "FF808009"}, {"b", "FF8080C8"}}}));
  // Braces around one number make a JSON array: [771] here and [1028] below.
  EXPECT_EQ(d["only_in_a"], json{0x303});
  EXPECT_EQ(d["only_in_b"], json{0x404});
  // Pixels are counted only where both sizes agree; 0x202 is 5 wide in A and 6 in B, so its count
  // is null.
  EXPECT_EQ(d["graphics"], (json{{{"id", 0x101}, {"a", {{"width", 6}, {"height", 4}}},
                                  {"b", {{"width", 6}, {"height", 4}}}, {"differing_pixels", 2}},
                                 {{"id", 0x202}, {"a", {{"width", 5}, {"height", 3}}},
                                  {"b", {{"width", 6}, {"height", 3}}}, {"differing_pixels", nullptr}}}));
  const CliRun text = RunCli({"diff", temp / "a.bin", temp / "b.GUI"});
  EXPECT_THAT(text.out, HasSubstr("Header name: \"Velmorant\" in A, none in B\n"));
  EXPECT_THAT(text.out, HasSubstr("  9: FF808009 -> FF8080C8\n"));
  EXPECT_THAT(text.out, HasSubstr("  ID 0x00000101 (257): 6 × 4, 2 pixels differ\n"));
  EXPECT_THAT(text.out, HasSubstr("  ID 0x00000202 (514): 5 × 3 in A, 6 × 3 in B\n"));
}

TEST_F(CliTest, DiffOfAFileWithoutScriptIsTrouble) {
  temp.Write("empty.bin", Bytes(100, 0x20));
  const CliRun run = RunCli({"diff", temp / "empty.bin", VELMORANT_SAMPLES_DIR "/demo.bin"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_THAT(run.err, HasSubstr("No Velmorant in this file!"));
  // The second file does hold a script, yet nothing about it is printed once the first fails.
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace velmorant::testing
