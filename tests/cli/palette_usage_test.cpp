// palette usage, swap and merge on the command line: the window's counts,
// and the window's swap and merge, compiled as rebuild writes.
#include "cli_fixture.h"
#include "script/chunks.h"
#include "workbench/palette_usage.h"
#include "workbench/usage_window.h"

namespace velmorant::testing {
namespace {

using json = nlohmann::json;

TEST_F(CliTest, PaletteUsageListsEveryEntryAsTheWindowCountsIt) {
  temp.Write("s.GUI", SampleScript());
  const CliRun run = RunCli({"palette", "usage", temp / "s.GUI", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json read = json::parse(run.out);
  Open(temp / "s.GUI");
  const PaletteUsage usage = CountUsage(state.Graphics, state.GraphicCount);
  ASSERT_EQ(read["entries"].size(), 256u);
  for (std::size_t e = 0; e < 256; ++e) {
    SCOPED_TRACE(e);
    const json& entry = read["entries"][e];
    EXPECT_EQ(entry["index"], e);
    EXPECT_EQ(entry["pixels"], usage[e].pixels);
    EXPECT_EQ(entry["graphics"].size(), usage[e].graphics);
    EXPECT_EQ(entry["unused"], usage[e].pixels == 0);
    EXPECT_EQ(entry["same_colour"].get<std::vector<int>>(), SameColourEntries(state.DisplayPalette, static_cast<int>(e)));
  }
  const CliRun plain = RunCli({"palette", "usage", temp / "s.GUI"});
  EXPECT_EQ(plain.OutLines().size(), 256u);
}

struct EditCase {
  const char* command;
  int a, b;
};

class PaletteEditCliTest : public CliTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(PaletteEditCliTest, WritesWhatTheWindowWouldCompile) {
  const EditCase c = GetParam();
  temp.Write("s.GUI", SampleScript());
  const CliRun run = RunCli({"palette", c.command, temp / "s.GUI", std::to_string(c.a), std::to_string(c.b), "--out",
                             temp / "out.GUI"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  Open(temp / "s.GUI");
  backend.Choose(*form.mnuPLTUsage);
  backend.Select(*form.Usage().lvEntries, c.a);
  backend.Select(*form.Usage().cmbOther, c.b);
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.Click(std::string(c.command) == "swap" ? *form.Usage().cmdSwap : *form.Usage().cmdMerge);
  ASSERT_TRUE(form.HasUnsavedEdits());
  EXPECT_EQ(temp.Read("out.GUI"), AssembleScriptOf(state.Graphics, state.GraphicCount, state.PaletteEntries, state.Script));
}

INSTANTIATE_TEST_SUITE_P(Commands, PaletteEditCliTest,
                         ::testing::Values(EditCase{"swap", 12, 200}, EditCase{"merge", 61, 2}),
                         [](const auto& info) { return std::string(info.param.command); });

TEST_F(CliTest, PaletteSwapRefusesBadEntries) {
  temp.Write("s.GUI", SampleScript());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"palette", "swap", temp / "s.GUI", "1", "256", "--out", temp / "o"},
        {"palette", "merge", temp / "s.GUI", "x", "2", "--out", temp / "o"},
        {"palette", "swap", temp / "s.GUI", "3", "3", "--out", temp / "o"},
        {"palette", "swap", temp / "s.GUI", "1", "2"}}) {
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_FALSE(temp.Exists("o"));
  }
}

}  // namespace
}  // namespace velmorant::testing
