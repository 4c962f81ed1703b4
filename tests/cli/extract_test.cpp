// extract: the window's three exports, beside FILE or into --out DIR.
#include <filesystem>
#include <map>

#include "cli_fixture.h"
#include "ui/file_system.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Tree = std::map<std::string, Bytes>;

// Every file under `root`, by its path below it.
Tree FilesUnder(const std::string& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    tree[fs::relative(entry.path(), root).string()] = ui::ReadWholeFile(entry.path().string());
  }
  return tree;
}

struct ExtractCase {
  const char* name;
  std::function<Bytes()> file;
  std::vector<std::string> expected;  // files beside FILE afterwards
};

class ExtractLayoutTest : public CliTest, public ::testing::WithParamInterface<ExtractCase> {};

// The tool on one copy of FILE and the window on another write the same
// files with the same bytes.
TEST_P(ExtractLayoutTest, WritesWhatTheWindowsExportsWrite) {
  const ExtractCase& c = GetParam();
  TempFolder tool;
  tool.Write("fw_GUI.bin", c.file());
  const CliRun run = RunCli({"extract", tool / "fw_GUI.bin"});
  EXPECT_EQ(run.exit_code, 0) << run.err;

  OpenBytes("fw_GUI.bin", c.file());
  for (ui::MenuItem* item : {form.mnuPLTExtract, form.mnuGFXExtract, form.ExtractVelmorant}) backend.Choose(*item);
  ASSERT_TRUE(backend.ErrorBoxes().empty());

  const Tree written = FilesUnder(tool.Path());
  EXPECT_EQ(written, FilesUnder(temp.Path()));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : written) names.push_back(name);
  EXPECT_EQ(names, c.expected);
  // stdout names every file written, FILE aside.
  std::vector<std::string> listed = run.OutLines();
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected_paths;
  for (const std::string& name : c.expected)
    if (name != "fw_GUI.bin") expected_paths.push_back(tool / name);
  std::sort(expected_paths.begin(), expected_paths.end());
  EXPECT_EQ(listed, expected_paths);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ExtractLayoutTest,
    ::testing::Values(
        ExtractCase{"Firmware", [] { return MakeFirmware(SampleScript(), true); },
                    {"Velmorant/Ressource/Pallete/palette.bmp", "Velmorant/Ressource/Picture/Im_ID_257.bmp",
                     "Velmorant/Ressource/Picture/Im_ID_514.bmp", "Velmorant/fw.GUI", "fw_GUI.bin"}},
        ExtractCase{"BareScript", [] { return SampleScript(); },
                    {"Ressource/Pallete/palette.bmp", "Ressource/Picture/Im_ID_257.bmp",
                     "Ressource/Picture/Im_ID_514.bmp", "fw.GUI", "fw_GUI.bin"}}),
    [](const ::testing::TestParamInfo<ExtractCase>& info) { return std::string(info.param.name); });

TEST_F(CliTest, OutFolderTakesThePalettePicturesAndScriptWithoutTheUpperLevels) {
  temp.Write("fw.bin", MakeFirmware(SampleScript(), true));
  const std::string out = temp / "made/out";
  const CliRun first = RunCli({"extract", temp / "fw.bin", "--out", out});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  const CliRun second = RunCli({"extract", "--out=" + out + "/", temp / "fw.bin"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_THAT(second.out, HasSubstr(out + "/Pallete/palette1.bmp\n"));

  const Tree tree = FilesUnder(out);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : tree) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Pallete/palette.bmp", "Pallete/palette1.bmp", "Picture/Im_ID_257.bmp",
                                             "Picture/Im_ID_514.bmp", "fw.GUI"}));
  // The same pictures and script as beside FILE; nothing beside FILE.
  EXPECT_EQ(tree.at("fw.GUI"), SampleScript());
  EXPECT_EQ(tree.at("Pallete/palette.bmp"), tree.at("Pallete/palette1.bmp"));
  EXPECT_FALSE(temp.Exists("Velmorant"));
}

TEST_F(CliTest, ExtractFailuresAndWhatIsNotAvailable) {
  const CliRun missing = RunCli({"extract", temp / "gone.bin"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_THAT(missing.err, HasSubstr("gone.bin"));

  // A palette but no graphics: the palette picture only.
  temp.Write("pal.GUI", MakeScript({}, GreyPalette()));
  const CliRun palette_only = RunCli({"extract", temp / "pal.GUI", "--out", temp / "p"});
  EXPECT_EQ(palette_only.exit_code, 0);
  EXPECT_EQ(palette_only.out, temp / "p/Pallete/palette.bmp\n");
  EXPECT_THAT(palette_only.err, HasSubstr("error: No graphics!\n"));
  EXPECT_THAT(palette_only.err, HasSubstr("note: the graphics not exported: the script has no graphics\n"));

  // No palette: the window offers no export at all.
  Bytes no_palette = SampleScript();
  no_palette[FindTag(no_palette, kTlpTag) + 3] = 'Q';
  temp.Write("nopal.GUI", no_palette);
  const CliRun nothing = RunCli({"extract", temp / "nopal.GUI", "--out", temp / "n"});
  EXPECT_EQ(nothing.exit_code, 1);
  EXPECT_EQ(nothing.out, "");
  EXPECT_THAT(nothing.err, HasSubstr("error: nothing to export\n"));

  temp.Write("fw.bin", MakeFirmware(SampleScript(), true));
  temp.Write("afile", {1});
  const CliRun not_a_folder = RunCli({"extract", temp / "fw.bin", "--out", temp / "afile"});
  EXPECT_EQ(not_a_folder.exit_code, 1);
  EXPECT_THAT(not_a_folder.err, HasSubstr("cannot make the folder"));
}

// Without --out a bare script's script goes beside it as <name>.GUI: a file
// of that name other than FILE is the user's, replaced only with --force;
// without it nothing at all is written.
TEST_F(CliTest, ExtractReplacesAUsersScriptOnlyWithForce) {
  const Bytes users = {'m', 'i', 'n', 'e'};
  temp.Write("demo.scr", SampleScript());
  temp.Write("demo.GUI", users);
  const CliRun refused = RunCli({"extract", temp / "demo.scr"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_THAT(refused.err, HasSubstr("error: " + temp / "demo.GUI" + " exists and is not FILE: --force replaces it"));
  EXPECT_EQ(temp.Read("demo.GUI"), users);
  EXPECT_FALSE(temp.Exists("Ressource"));

  const CliRun forced = RunCli({"extract", temp / "demo.scr", "--force"});
  EXPECT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_EQ(temp.Read("demo.GUI"), SampleScript());

  // FILE itself is the script it holds: written over without --force.
  temp.Write("self.GUI", SampleScript());
  EXPECT_EQ(RunCli({"extract", temp / "self.GUI"}).exit_code, 0);
}

}  // namespace
}  // namespace velmorant::testing
