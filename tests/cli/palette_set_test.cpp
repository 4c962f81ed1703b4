// palette set on the command line: the exact stored bytes, or the entry the
// window stores for a colour; refused values write nothing. And the import
// options of rebuild.
#include "cli_fixture.h"
#include "script/chunks.h"
#include "script/colour.h"

namespace velmorant::testing {
namespace {

struct SetCase {
  const char* name;
  std::vector<std::string> options;
  std::uint32_t entry;  // entry 7 afterwards; it was GreyEntry(7)
};

class PaletteSetCliTest : public CliTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(PaletteSetCliTest, StoresTheEntryAndCompilesAsRebuild) {
  const SetCase& c = GetParam();
  temp.Write("s.GUI", SampleScript());
  std::vector<std::string> args = {"palette", "set", temp / "s.GUI", "7", "--out", temp / "out.GUI"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const CliRun run = RunCli(args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("Entry 7 set to"), std::string::npos) << run.err;
  Open(temp / "s.GUI");
  PaletteEntries entries = state.PaletteEntries;
  entries[7] = c.entry;
  EXPECT_EQ(temp.Read("out.GUI"), AssembleScriptOf(state.Graphics, state.GraphicCount, entries, state.Script));
  Open(temp / "out.GUI");
  EXPECT_EQ(state.PaletteEntries[7], c.entry);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PaletteSetCliTest,
    ::testing::Values(SetCase{"Entry", {"--entry", "FF69C25E"}, 0xFF69C25Eu},
                      SetCase{"EntryLowerCaseWithAlpha", {"--entry", "ff69c25e", "--alpha", "0"}, 0x0069C25Eu},
                      SetCase{"Rgb", {"--rgb", "3366CC"}, DisplayToEntry(ui::Rgb(0x33, 0x66, 0xCC), GreyEntry(7))},
                      SetCase{"RgbWithHashAndAlpha", {"--rgb", "#3366cc", "--alpha", "128"},
                              (DisplayToEntry(ui::Rgb(0x33, 0x66, 0xCC), 0) & 0xFFFFFF) | 0x80000000u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, PaletteSetRefusesBadValuesAndWritesNothing) {
  temp.Write("s.GUI", SampleScript());
  const std::string in = temp / "s.GUI", out = temp / "o";
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"palette", "set", in, "256", "--entry", "FF69C25E", "--out", out},
           {"palette", "set", in, "-1", "--entry", "FF69C25E", "--out", out},
           {"palette", "set", in, "7", "--entry", "FF69C25", "--out", out},
           {"palette", "set", in, "7", "--entry", "FF69C25EE", "--out", out},
           {"palette", "set", in, "7", "--entry", "GG69C25E", "--out", out},
           {"palette", "set", in, "7", "--rgb", "12345", "--out", out},
           {"palette", "set", in, "7", "--rgb", "#12345Z", "--out", out},
           {"palette", "set", in, "7", "--rgb", "123456", "--alpha", "256", "--out", out},
           {"palette", "set", in, "7", "--rgb", "123456", "--alpha", "-3", "--out", out},
           {"palette", "set", in, "7", "--rgb", "123456", "--entry", "FF69C25E", "--out", out},
           {"palette", "set", in, "7", "--out", out},
           {"palette", "set", in, "7", "--rgb", "123456"},
           {"palette", "swap", in, "1", "2", "--rgb", "123456", "--out", out},
       }) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args) << run.err;
    EXPECT_FALSE(temp.Exists("o"));
  }
}

// A picture of one colour the palette lacks into graphic 1: --existing-colours
// keeps the palette; --dither takes only the names it knows.
TEST_F(CliTest, RebuildImportOptions) {
  temp.Write("s.GUI", SampleScript());
  Open(temp / "s.GUI");
  const TGFX& g = state.Graphics[0];
  std::vector<std::vector<ui::Colour>> rows(g.Height, std::vector<ui::Colour>(g.Width, ui::Rgb(200, 30, 90)));
  const std::string picture = WritePicture("p.bmp", MakePicture(rows));
  const std::string replace = "--replace=" + std::to_string(g.ID) + "=" + picture;

  const CliRun kept = RunCli({"rebuild", temp / "s.GUI", replace, "--existing-colours", "--dither", "bayer4",
                              "--out", temp / "kept.GUI"});
  ASSERT_EQ(kept.exit_code, 0) << kept.err;
  const PaletteEntries before = state.PaletteEntries;
  Open(temp / "kept.GUI");
  EXPECT_EQ(state.PaletteEntries, before);

  const CliRun added = RunCli({"rebuild", temp / "s.GUI", replace, "--out", temp / "added.GUI"});
  ASSERT_EQ(added.exit_code, 0) << added.err;
  Open(temp / "added.GUI");
  EXPECT_NE(state.PaletteEntries, before);

  const CliRun bad = RunCli({"rebuild", temp / "s.GUI", replace, "--dither", "random", "--out", temp / "bad.GUI"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("--dither takes none, floyd-steinberg or bayer4"), std::string::npos) << bad.err;
  EXPECT_FALSE(temp.Exists("bad.GUI"));
}

}  // namespace
}  // namespace velmorant::testing
