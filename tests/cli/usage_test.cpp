// The command line itself: help, version, and mistakes that exit with 2
// before any file is read or written.
#include "cli_fixture.h"

namespace velmorant::testing {
namespace {

using ::testing::HasSubstr;

TEST(CliUsage, HelpAndVersion) {
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "velmorant-cli 0.7.0\n");

  const CliRun help = RunCli({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  // A new command has to be added here too. The two spaces before and the one after the name make
  // it match an entry in the command list rather than the same word inside a sentence.
  for (const char* command : {"info", "extract", "rebuild", "verify", "theme", "diff"}) {
    EXPECT_THAT(help.out, HasSubstr(std::string("  ") + command + " "));
    const CliRun one = RunCli({command, "--help"});
    EXPECT_EQ(one.exit_code, 0) << command;
    EXPECT_THAT(one.out, HasSubstr(std::string("Usage: velmorant-cli ") + command)) << command;
    // Help that was asked for goes to stdout, so stderr stays empty; for the mistakes below it is
    // the other way round.
    EXPECT_EQ(one.err, "");
  }
}

struct UsageCase {
  std::vector<std::string> args;
  // A part of the expected stderr text, not all of it.
  const char* message;
};

TEST(CliUsage, MistakesExitWithTwoAndSayWhat) {
  TempFolder temp;
  // A sound firmware file, so that a case which names it fails for its arguments and not for its
  // file.
  temp.Write("fw.bin", MakeFirmware(SampleScript(), true));
  const std::string fw = temp / "fw.bin";
  // Near misses have separate cases: "--out" at the end lacks a value, while "--out=" has an empty
  // one and gets another message. 4294967296 is 2 to the power of 32, one more than the largest
  // 32-bit id. No p.bmp is ever created, so those cases must be refused before the picture is
  // opened.
  const UsageCase cases[] = {
      {{}, "no COMMAND given"},
      {{"frobnicate", fw}, "unknown command \"frobnicate\""},
      {{"info"}, "info needs at least one FILE"},
      {{"info", "--jsn", fw}, "unknown option --jsn"},
      {{"verify"}, "verify needs at least one FILE"},
      {{"extract", fw, fw}, "extract needs exactly one FILE"},
      {{"extract", fw, "--out"}, "--out needs a value"},
      {{"extract", fw, "--out="}, "--out needs a folder"},
      {{"rebuild", fw}, "rebuild needs --out OUT"},
      {{"rebuild", fw, "--out", temp / "a", "--out", temp / "b"}, "--out may be given only once"},
      {{"rebuild", fw, "--out", temp / "a", "--compress", "--no-compress"}, "either --compress or --no-compress"},
      {{"rebuild", fw, "--out", temp / "a", "--replace", "257"}, "--replace takes ID=PICTURE"},
      {{"rebuild", fw, "--out", temp / "a", "--replace", "0xZZ=p.bmp"}, "--replace takes ID=PICTURE"},
      {{"rebuild", fw, "--out", temp / "a", "--replace", "4294967296=p.bmp"}, "--replace takes ID=PICTURE"},
      {{"rebuild", fw, "--out", temp / "a", "--replace", "257="}, "--replace takes ID=PICTURE"},
      {{"theme"}, "theme needs export or apply"},
      {{"theme", "paint", fw}, "theme needs export or apply, not \"paint\""},
      {{"theme", "export", fw}, "theme export needs --out DIR"},
      {{"theme", "export", fw, "--out", temp / "a", "--dry-run"}, "theme export takes no --dry-run"},
      {{"theme", "apply", temp.Path(), fw}, "theme apply needs --out OUT"},
      {{"theme", "apply", temp.Path(), "--out", temp / "a"}, "theme apply needs DIR and FIRMWARE"},
      {{"theme", "apply", fw, fw, "--out", temp / "a"}, "theme apply needs a theme folder"},
      {{"diff", fw}, "diff needs two files, A and B"},
      {{"diff", fw, fw, "--jsn"}, "unknown option --jsn"},
  };
  for (const UsageCase& c : cases) {
    const CliRun run = RunCli(c.args);
    // Adds the arguments to each failure message, since all cases share the same lines.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_THAT(run.err, HasSubstr("Try 'velmorant-cli --help'."));
    EXPECT_EQ(run.out, "");
  }
  // The cases name a and b as their outputs, so neither may exist once all of them have run.
  EXPECT_FALSE(temp.Exists("a"));
  EXPECT_FALSE(temp.Exists("b"));
}

}  // namespace
}  // namespace velmorant::testing
