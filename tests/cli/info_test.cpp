// info: what the open command finds, as JSON and as text; malformed files.
#include <cstdio>

#include "block/crc32_mpeg2.h"
#include "block/gui_block.h"
#include "block/zlib_stream.h"
#include "cli_fixture.h"
#include "script/colour.h"

namespace velmorant::testing {
namespace {

using ::testing::HasSubstr;
using nlohmann::json;

std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string Hex32(std::uint32_t value) { return "0x" + Hex8(value); }

std::string CrcText(const Bytes& block, std::size_t from, std::size_t count) {
  return Hex32(Crc32Mpeg2(block.data() + from, count));
}

enum class Kind { Firmware, Block, Script };

struct KindCase {
  const char* name;
  Kind kind;
  const char* note;  // what the open command tells, on stderr
};

class InfoKindTest : public CliTest, public ::testing::WithParamInterface<KindCase> {};

// The JSON agrees with the file and with the window that opened it too.
TEST_P(InfoKindTest, ReportsWhatTheWindowFinds) {
  const KindCase& c = GetParam();
  const Bytes script = SampleScript();
  const Bytes block = BuildGuiBlock(c.kind == Kind::Firmware ? Deflate(script) : script);
  const Bytes file = c.kind == Kind::Firmware ? MakeFirmware(script, true) : c.kind == Kind::Block ? block : script;
  OpenBytes("in.bin", file);

  const CliRun run = RunCli({"info", "--json", temp / "in.bin"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, c.note);
  const json info = json::parse(run.out);
  EXPECT_EQ(info["file"], temp / "in.bin");
  EXPECT_EQ(info["kind"], c.name);
  EXPECT_EQ(info["compressed"], c.kind == Kind::Firmware);
  EXPECT_EQ(info["script_size"], script.size());
  EXPECT_EQ(info["table"], (json{{"entries", 3}}));
  // The block the window's compile would build: compressed again when the
  // block came compressed, plain otherwise.
  const std::size_t stored = c.kind == Kind::Firmware ? Deflate(script).size() : script.size();
  EXPECT_EQ(info["budget"], (json{{"block_bytes", 128 + stored}, {"slot", 65536}, {"fits", true}}));
  if (c.kind == Kind::Script) {
    for (const char* field : {"block_offset", "header", "crc"}) EXPECT_TRUE(info[field].is_null()) << field;
  } else {
    const std::size_t size = BE32At(block, 4);
    EXPECT_EQ(info["block_offset"], c.kind == Kind::Firmware ? 0x20000 : 0);
    EXPECT_EQ(info["header"],
              (json{{"name", "Velmorant"}, {"version", "0.0.0"}, {"date", "2007-07-09"}, {"size", size}}));
    const std::string crc = CrcText(block, 16, size);
    EXPECT_EQ(info["crc"], (json{{"stored", crc}, {"computed", crc}, {"ok", true}}));
  }

  const json& palette = info["palette"];
  EXPECT_EQ(palette["top"], 255);
  EXPECT_EQ(palette["same_colours"], 0);
  ASSERT_EQ(palette["entries"].size(), 256u);
  ASSERT_EQ(palette["display"].size(), 256u);
  for (unsigned i = 0; i < 256; ++i) {
    EXPECT_EQ(palette["entries"][i], Hex8(GreyEntry(i)));
    EXPECT_EQ(palette["display"][i], Hex8(state.DisplayPalette[i]));
  }

  ASSERT_EQ(info["graphics"].size(), state.GraphicCount);
  for (std::size_t i = 0; i < state.GraphicCount; ++i) {
    const TGFX& g = state.Graphics[i];
    EXPECT_EQ(info["graphics"][i], (json{{"id", g.ID},
                                         {"width", g.Width},
                                         {"height", g.Height},
                                         {"row_pad", g.RowPad},
                                         {"pixel_size", g.PixelSize},
                                         {"encoded_size", g.EncodedSize},
                                         {"decoded_ok", true},
                                         {"pixels_sha256", Sha256(g.Pixels)}}));
  }
  EXPECT_EQ(info["graphics"][1]["row_pad"], 3);
  EXPECT_EQ(info["graphics"][1]["pixels_sha256"],
            Sha256(MakeGraphic(0x202, 5, 3, [](int x, int y) { return 60 + (x + y) % 3; }).Pixels));
}

INSTANTIATE_TEST_SUITE_P(Kinds, InfoKindTest,
                         ::testing::Values(KindCase{"firmware", Kind::Firmware, ""},
                                           KindCase{"block", Kind::Block, "note: Binary Velmorant\n"},
                                           KindCase{"script", Kind::Script, "note: True Velmorant\n"}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(CliTest, TextShowsTheSameFacts) {
  temp.Write("fw.bin", MakeFirmware(SampleScript(), true));
  const CliRun run = RunCli({"info", temp / "fw.bin"});
  EXPECT_EQ(run.exit_code, 0);
  for (const char* line : {"Kind:        firmware\n", "GUI block:   at offset 131072 (0x00020000)\n",
                           "Name:        Velmorant\n", "Compressed:  yes\n", "Table:       3 entries\n",
                           "Palette:     top 255, 0 same colours\n", "Graphics:    2\n",
                           "  ID 0x00000202 (514): 5 × 3, row pad 3, 24 pixel bytes, "})
    EXPECT_THAT(run.out, HasSubstr(line));
  const std::string crc = Info(temp / "fw.bin")["crc"]["stored"];
  EXPECT_THAT(run.out, HasSubstr("CRC:         stored " + crc + ", computed " + crc + " (ok)\n"));
}

// A header text in single-byte text shows as Latin-1; a changed header no
// longer matches its CRC; a size field past the file's end is clipped.
TEST_F(CliTest, HeaderTextsAndCrcOfADamagedBlock) {
  Bytes block = BuildGuiBlock(SampleScript());
  const std::string stored = Hex32(BE32At(block, 12));
  const Bytes name = {'C', 'a', 'f', 0xE9, 0};
  std::copy(name.begin(), name.end(), block.begin() + 16);
  temp.Write("renamed.bin", block);
  block[5] = 0x01;  // the size field becomes 0x0001xxxx: bytes 6 and 7 are what the window reads
  temp.Write("oversized.bin", block);

  const json renamed = Info(temp / "renamed.bin");
  EXPECT_EQ(renamed["header"]["name"], "Caf\xC3\xA9");
  const std::uint32_t size = BE32At(block, 4) & 0xFFFF;
  EXPECT_EQ(renamed["crc"], (json{{"stored", stored}, {"computed", CrcText(block, 16, size)}, {"ok", false}}));

  const json oversized = Info(temp / "oversized.bin");
  EXPECT_EQ(oversized["header"]["size"], size);
  EXPECT_EQ(oversized["crc"]["computed"], CrcText(block, 16, block.size() - 16));
  EXPECT_EQ(oversized["crc"]["ok"], false);
}

TEST_F(CliTest, GraphicThatDoesNotDecodeIsMarkedAndWarned) {
  Bytes script = SampleScript();
  const std::size_t first = FindTag(script, kXfgTag);
  script[first + 12] += 4;  // claims more pixels than its code gives
  temp.Write("bad.GUI", script);
  const CliRun run = RunCli({"info", "--json", temp / "bad.GUI"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "note: True Velmorant\nwarning: decompression error\n");
  const json info = json::parse(run.out);
  EXPECT_EQ(info["graphics"][0]["decoded_ok"], false);
  EXPECT_EQ(info["graphics"][1]["decoded_ok"], true);
}

TEST_F(CliTest, ScriptWithoutPaletteOrTable) {
  Bytes script = MakeScript({MakeGraphic(7, 4, 1, [](int x, int) { return x; })}, GreyPalette());
  script[FindTag(script, kTlpTag) + 3] = 'Q';
  temp.Write("nopal.GUI", script);
  const CliRun run = RunCli({"info", "--json", temp / "nopal.GUI"});
  // The parser was given a script: found, though it shows nothing.
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "note: True Velmorant\nerror: No palette!\n");
  const json info = json::parse(run.out);
  EXPECT_EQ(info["script_size"], script.size());
  EXPECT_TRUE(info["palette"].is_null());
  EXPECT_TRUE(info["table"].is_null());
  EXPECT_EQ(info["graphics"], json::array());
}

TEST_F(CliTest, BudgetOfAScriptTooLargeForTheSlot) {
  std::uint32_t seed = 5;
  std::vector<std::uint8_t> noise(300 * 250);
  for (auto& p : noise) p = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  const Bytes script =
      MakeScript({MakeGraphic(9, 300, 250, [&](int x, int y) { return noise[y * 300 + x]; })}, GreyPalette());
  temp.Write("big.GUI", script);
  const json info = json::parse(RunCli({"info", "--json", temp / "big.GUI"}).out);
  const std::size_t block = 128 + script.size();
  EXPECT_EQ(info["budget"], (json{{"block_bytes", block}, {"slot", 65536}, {"fits", false}}));
  const CliRun text = RunCli({"info", temp / "big.GUI"});
  EXPECT_THAT(text.out, HasSubstr("Budget:      " + std::to_string(block) + " of 65536 bytes for the compiled block, " +
                                  std::to_string(block - 65536) + " over: it does not fit\n"));
}

struct BadInput {
  const char* name;
  std::function<std::string(TempFolder&)> make;  // gives the path
  const char* message;
  const char* kind;  // nullptr: nothing on stdout
};

TEST(CliInfo, MalformedInputsExitWithOneAndSayWhy) {
  const Bytes script = SampleScript();
  const Bytes deflated = Deflate(script);
  const BadInput cases[] = {
      {"empty file", [](TempFolder& t) { t.Write("empty.bin", {}); return t / "empty.bin"; },
       "error: No Velmorant in this file!\n", "none"},
      {"no signature, no tag", [](TempFolder& t) { t.Write("junk.bin", Bytes(5000, 0x5A)); return t / "junk.bin"; },
       "error: No Velmorant in this file!\n", "none"},
      {"cut zlib stream",
       [&](TempFolder& t) {
         Bytes block = BuildGuiBlock(deflated);
         block.resize(128 + deflated.size() / 2);
         t.Write("cut.bin", block);
         return t / "cut.bin";
       },
       "note: Binary Velmorant\nerror: The compressed script of the GUI block in \"cut.bin\" does not inflate (", "block"},
      {"folder", [](TempFolder& t) { return t.Path(); }, "Is a directory", nullptr},
      {"missing file", [](TempFolder& t) { return t / "nothing.bin"; }, "No such file or directory", nullptr},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const CliRun run = RunCli({"info", "--json", c.make(temp)});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("terminate")));
    if (!c.kind) {
      EXPECT_EQ(run.out, "");
      continue;
    }
    const json info = json::parse(run.out);
    EXPECT_EQ(info["kind"], c.kind);
    EXPECT_TRUE(info["script_size"].is_null());
    EXPECT_TRUE(info["palette"].is_null());
    EXPECT_TRUE(info["budget"].is_null());
  }
}

TEST_F(CliTest, SeveralFilesGiveOneLineEachAndLabelTheirMessages) {
  temp.Write("a.bin", MakeFirmware(SampleScript(), true));
  temp.Write("b.GUI", SampleScript());
  const CliRun run = RunCli({"info", "--json", temp / "a.bin", temp / "gone.bin", temp / "b.GUI"});
  EXPECT_EQ(run.exit_code, 1);
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(json::parse(lines[0])["kind"], "firmware");
  EXPECT_EQ(json::parse(lines[1])["kind"], "script");
  EXPECT_THAT(run.err, HasSubstr(temp / "gone.bin" + ": error: "));
  EXPECT_THAT(run.err, HasSubstr(temp / "b.GUI" + ": note: True Velmorant\n"));

  EXPECT_EQ(RunCli({"info", "--json", temp / "a.bin", temp / "b.GUI"}).exit_code, 0);
}

}  // namespace
}  // namespace velmorant::testing
