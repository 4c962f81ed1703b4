// Outputs planted by someone else, or mistyped: a link, a link to nowhere, a
// named pipe, a device, a socket, a folder, or one of the files the command
// reads. Each command refuses them before any work, leaves them as they
// were, prints nothing on stdout and leaves no temporary file behind.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <algorithm>
#include <set>

#include "cli_fixture.h"
#include "ui/file_system.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Every name under the folder with what it is: a planted file must still be
// what it was, and nothing new may appear.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const fs::file_status status = entry.symlink_status();
    std::string what = std::to_string(static_cast<int>(status.type()));
    if (fs::is_symlink(status)) what += "->" + fs::read_symlink(entry.path()).string();
    if (fs::is_regular_file(status)) what += ":" + std::to_string(fs::file_size(entry.path()));
    names.insert(entry.path().string() + " " + what);
  }
  return names;
}

// Plants something at `path`; false (with a note) where this machine cannot.
using Plant = std::function<bool(const std::string& path, const std::string& folder)>;

struct Environment {
  const char* name;
  Plant plant;
};

bool MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

const Environment kEnvironments[] = {
    {"a link to nowhere", [](const std::string& path, const std::string& folder) {
       return ::symlink((folder + "nowhere").c_str(), path.c_str()) == 0;
     }},
    {"a named pipe", [](const std::string& path, const std::string&) { return ::mkfifo(path.c_str(), 0600) == 0; }},
    {"a device like /dev/null", [](const std::string& path, const std::string&) {
       // Only root may make device nodes.
       return ::geteuid() == 0 && ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
     }},
    {"a socket", [](const std::string& path, const std::string&) { return MakeSocket(path); }},
    {"a folder", [](const std::string& path, const std::string&) { return ::mkdir(path.c_str(), 0700) == 0; }},
    {"a link to a pipe", [](const std::string& path, const std::string& folder) {
       return ::mkfifo((folder + "pipe").c_str(), 0600) == 0 && ::symlink("pipe", path.c_str()) == 0;
     }},
};

class HostileOutputTest : public CliTest {
 protected:
  void SetUp() override { MakeInputs(); }

  // The firmware and what the commands read beside it, made again: a row
  // whose command damaged an input must not decide the next row's outcome.
  void MakeInputs() {
    for (const char* name : {"in.bin", "grey.gpl", "theme", "pictures", "sheet.png", "sheet.json"})
      fs::remove_all(temp / name);
    temp.Write("in.bin", MakeFirmware(SampleScript(), true));
    ASSERT_EQ(RunCli({"palette", "export", temp / "in.bin", "--out", temp / "grey.gpl"}).exit_code, 0);
    ASSERT_EQ(RunCli({"theme", "export", temp / "in.bin", "--out", temp / "theme"}).exit_code, 0);
    ASSERT_EQ(RunCli({"extract", temp / "in.bin", "--out", temp / "pictures"}).exit_code, 0);
    ASSERT_EQ(RunCli({"sheet", "export", temp / "in.bin", "--out", temp / "sheet.png"}).exit_code, 0);
  }

  // The commands that write one file, OUT standing for it.
  std::vector<std::vector<std::string>> Commands(const std::string& out) const {
    return {{"rebuild", temp / "in.bin", "--out", out},
            {"palette", "swap", temp / "in.bin", "1", "2", "--out", out},
            {"palette", "import", temp / "in.bin", temp / "grey.gpl", "--out", out},
            {"palette", "export", temp / "in.bin", "--out", out},
            {"theme", "apply", temp / "theme", temp / "in.bin", "--out", out},
            {"sheet", "export", temp / "in.bin", "--out", out},
            {"sheet", "import", temp / "in.bin", temp / "sheet.png", "--out", out}};
  }
};

TEST_F(HostileOutputTest, PlantedOutputsAreRefusedAndLeftAsTheyWere) {
  for (const Environment& environment : kEnvironments) {
    SCOPED_TRACE(environment.name);
    const std::string folder = temp / "planted/";
    fs::remove_all(folder);
    fs::create_directory(folder);
    const std::string out = folder + "out.gpl";  // palette export takes only a palette file's name
    if (!environment.plant(out, folder)) {
      std::cout << "[  SKIPPED ] " << environment.name << ": cannot be made here (a device needs root)\n";
      continue;
    }
    const std::set<std::string> before = Listing(temp.Path());
    for (const std::vector<std::string>& command : Commands(out)) {
      SCOPED_TRACE(command[0] + " " + command[1]);
      const CliRun run = RunCli(command);
      EXPECT_EQ(run.exit_code, 1) << run.err;
      EXPECT_THAT(run.err, HasSubstr("error: cannot write " + out + ": not an ordinary file"));
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(Listing(temp.Path()), before);
    }
  }
}

TEST_F(HostileOutputTest, TheCommandsOwnInputsAreNotOutputs) {
  struct Case {
    const char* name;
    std::vector<std::string> command;
    std::string input;
  };
  const std::string picture = temp / "pictures/Picture/Im_ID_257.bmp";
  const Case cases[] = {
      {"theme.json of the theme applied",
       {"theme", "apply", temp / "theme", temp / "in.bin", "--out", temp / "theme/theme.json"},
       temp / "theme/theme.json"},
      {"a picture of the theme applied",
       {"theme", "apply", temp / "theme", temp / "in.bin", "--out", temp / "theme/Im_ID_257.png"},
       temp / "theme/Im_ID_257.png"},
      {"a picture of the theme, through a link",
       {"theme", "apply", temp / "theme", temp / "in.bin", "--out", temp / "link.png"},
       temp / "theme/Im_ID_257.png"},
      {"the picture of a --replace",
       {"rebuild", temp / "in.bin", "--replace", "257=" + picture, "--out", picture}, picture},
      {"a picture of --from", {"rebuild", temp / "in.bin", "--from", temp / "pictures/Picture", "--out", picture},
       picture},
      {"the palette file imported",
       {"palette", "import", temp / "in.bin", temp / "grey.gpl", "--out", temp / "grey.gpl"}, temp / "grey.gpl"},
      {"the firmware a sheet is exported from",
       {"sheet", "export", temp / "in.bin", "--out", temp / "in.bin"}, temp / "in.bin"},
      {"the JSON of the sheet imported",
       {"sheet", "import", temp / "in.bin", temp / "sheet.png", "--out", temp / "sheet.json"}, temp / "sheet.json"},
  };
  ASSERT_EQ(::symlink("theme/Im_ID_257.png", (temp / "link.png").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeInputs();
    const std::set<std::string> before = Listing(temp.Path());
    const Bytes kept = ui::ReadWholeFile(c.input);
    const CliRun run = RunCli(c.command);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_THAT(run.err, HasSubstr(": it is " + c.input + ", which this command reads"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ui::ReadWholeFile(c.input), kept);
    EXPECT_EQ(Listing(temp.Path()), before);
  }
}

TEST_F(HostileOutputTest, ALinkToAnOrdinaryFileIsWrittenThroughAndKept) {
  temp.Write("target.bin", Bytes{1, 2, 3});
  ASSERT_EQ(::symlink("target.bin", (temp / "link.bin").c_str()), 0);
  const CliRun run = RunCli({"rebuild", temp / "in.bin", "--out", temp / "link.bin"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(temp / "link.bin"));
  EXPECT_EQ(fs::read_symlink(temp / "link.bin"), "target.bin");
  EXPECT_EQ(temp.Read("target.bin").size(), temp.Read("in.bin").size());
  // Writing over FILE itself stays allowed.
  EXPECT_EQ(RunCli({"rebuild", temp / "in.bin", "--out", temp / "in.bin"}).exit_code, 0);
}

// A name with bytes a terminal obeys reaches stderr escaped.
TEST_F(HostileOutputTest, ControlBytesOfANameAreEscaped) {
  const std::string name = "\x1B]0;owned\x07\x1B[2J.bin";
  ASSERT_EQ(::mkfifo((temp / name).c_str(), 0600), 0);
  const CliRun run = RunCli({"rebuild", temp / "in.bin", "--out", temp / name});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("cannot write " + temp / "\\x1B]0;owned\\x07\\x1B[2J.bin: not an ordinary file"));
  EXPECT_TRUE(std::none_of(run.err.begin(), run.err.end(), [](char c) { return c >= 0 && c < 0x20 && c != '\n'; }))
      << run.err;
}

// Outputs that are folders of files: what is planted inside refuses the
// write, and a theme export that fails leaves no half theme behind.
TEST_F(HostileOutputTest, FolderOutputsLeaveNothingHalfWritten) {
  const std::string fresh = temp / "fresh";
  ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
  const std::set<std::string> before = Listing(temp.Path());
  CliRun run = RunCli({"theme", "export", temp / "in.bin", "--out", temp / "pipe"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("cannot write " + temp / "pipe" + ": not a folder"));
  EXPECT_EQ(Listing(temp.Path()), before);

  // An existing theme folder whose theme.json was replaced by a pipe: the
  // pictures already there stay as they were, and no staging folder stays.
  fs::remove(temp / "theme/theme.json");
  ASSERT_EQ(::mkfifo((temp / "theme/theme.json").c_str(), 0600), 0);
  temp.Write("theme/Im_ID_257.png", Bytes{9});
  const std::set<std::string> planted = Listing(temp.Path());
  run = RunCli({"theme", "export", temp / "in.bin", "--out", temp / "theme"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("cannot write " + temp / "theme/theme.json" + ": not an ordinary file"));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Listing(temp.Path()), planted);

  // extract --out: a pipe where the script goes stops that export.
  fs::remove(temp / "pictures/in.GUI");
  ASSERT_EQ(::mkfifo((temp / "pictures/in.GUI").c_str(), 0600), 0);
  run = RunCli({"extract", temp / "in.bin", "--out", temp / "pictures"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_THAT(run.err, HasSubstr("cannot write " + temp / "pictures/in.GUI" + ": not an ordinary file"));
  EXPECT_TRUE(fs::is_fifo(temp / "pictures/in.GUI"));

  // A theme export into a new folder leaves exactly that folder.
  run = RunCli({"theme", "export", temp / "in.bin", "--out", fresh});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp.Path())) names.insert(entry.path().filename());
  EXPECT_EQ(names.count("fresh"), 1u);
  EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with(".fresh"); }));
}

}  // namespace
}  // namespace velmorant::testing
