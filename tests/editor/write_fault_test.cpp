// Writes that fail: a folder the user may not write into, and a full disk
// (a file-size limit in a child process stands in for it). Every command
// that writes shows the error box and leaves every earlier file as it was,
// with no half-written file or leftover beside it.
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>

#include "editor_fixture.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;

// Every file below the folder, hidden ones too, with its bytes.
std::map<std::string, Bytes> FilesBelow(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), folder).string()] =
        Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

struct Fault {
  const char* name;
  const char* reason;  // the system's words, in the error box
  bool read_only;      // else: the disk is full
};

void SetWritable(const std::string& folder, bool writable) {
  const auto mode = writable ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec
                             : fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(folder, mode);
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    if (e.is_directory()) fs::permissions(e.path(), mode);
}

// In the child: root writes wherever it likes, so it becomes nobody first.
bool MakeFault(const Fault& fault) {
  if (!fault.read_only) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  if (geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

class WriteFaultTest : public EditorTest, public ::testing::WithParamInterface<Fault> {
 protected:
  // A compressed firmware opened, compiled, inserted and every output
  // written once; then every output holds "earlier" so that any rewrite
  // would show.
  void WriteEverythingOnce() {
    const TTGFX graphics = {MakeGraphic(1, 3, 2, [](int x, int) { return 5 + x; }),
                            MakeGraphic(2, 2, 2, [](int, int y) { return 9 + y; })};
    OpenBytes("fw.bin", MakeFirmware(MakeScript(graphics, GreyPalette()), true));
    backend.Choose(*form.mnuScriptCompile);
    backend.QueueFile(temp / "fw.bin");
    backend.Choose(*form.mnuScriptInsert);
    backend.Choose(*form.mnuCreateGUIfile);
    backend.Choose(*form.mnuGFXExtract);
    backend.Choose(*form.mnuPLTExtract);
    backend.Choose(*form.ExtractVelmorant);
    ASSERT_EQ(TakeMessages(), std::vector<std::string>{});
    for (const auto& [name, bytes] : FilesBelow(temp.Path()))
      if (name != "fw.bin") temp.Write(name, Bytes{'e', 'a', 'r', 'l', 'i', 'e', 'r'});
  }
};

struct Command {
  const char* name;
  std::function<void()> run;
  std::string output;  // the file it fails to write, below the temp folder
};

TEST_P(WriteFaultTest, EveryWritingCommandShowsTheErrorAndKeepsEarlierFiles) {
  WriteEverythingOnce();
  const std::map<std::string, Bytes> before = FilesBelow(temp.Path());
  const Bytes compiled_block = state.CompiledBlock;
  const Command commands[] = {
      {"compile", [this] { backend.Choose(*form.mnuScriptCompile); }, "VElmorant_TEST.GUI"},
      {"insert",
       [this] {
         backend.QueueFile(temp / "fw.bin");
         backend.Choose(*form.mnuScriptInsert);
       },
       "fw_NEW_GUI.bin"},
      {"create GUI file", [this] { backend.Choose(*form.mnuCreateGUIfile); }, "fw New VElmorant.GUI"},
      {"graphics export", [this] { backend.Choose(*form.mnuGFXExtract); }, "Velmorant/Ressource/Picture/Im_ID_1.bmp"},
      {"palette export", [this] { backend.Choose(*form.mnuPLTExtract); }, "Velmorant/Ressource/Pallete/palette1.bmp"},
      {"script export", [this] { backend.Choose(*form.ExtractVelmorant); }, "Velmorant/fw.GUI"},
  };
  const Fault fault = GetParam();
  if (fault.read_only) SetWritable(temp.Path(), false);
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    const std::string report = InChild([&]() -> std::string {
      if (!MakeFault(fault)) return "could not make the fault";
      c.run();
      const std::vector<std::string> shown = TakeMessages();
      const std::string expected =
          "error box: Impossible de créer le fichier \"" + temp / c.output + "\". " + fault.reason;
      if (shown != std::vector<std::string>{expected}) return "shows " + (shown.empty() ? "nothing" : shown[0]);
      if (FilesBelow(temp.Path()) != before) return "a file changed, appeared or was left behind";
      if (state.CompiledBlock != compiled_block) return "the compiled block changed";
      if (!form.mnuScriptInsert->Enabled() || !form.mnuCreateGUIfile->Enabled()) return "menus changed";
      return "";
    });
    EXPECT_EQ(report, "");
  }
  if (fault.read_only) SetWritable(temp.Path(), true);
}

// A theme is several files: one that cannot be written whole leaves no theme
// folder behind, not even an empty one, and no hidden folder it was staged in.
TEST_F(EditorTest, AThemeExportThatFailsLeavesNoFolderBehind) {
  OpenBytes("fw.bin", MakeFirmware(MakeScript({MakeGraphic(1, 3, 2, [](int x, int) { return 5 + x; })}, GreyPalette()),
                                   true));
  const std::string report = InChild([&]() -> std::string {
    if (!MakeFault(Fault{"FullDisk", "File too large", false})) return "could not make the fault";
    backend.Choose(*form.mnuThemeExport);
    const std::vector<std::string> shown = TakeMessages();
    if (shown.size() != 1 || shown[0].rfind("error box: ", 0) != 0) return "no error box";
    if (fs::exists(temp / "Velmorant/fw.theme")) return "the theme folder was left behind";
    for (const fs::directory_entry& e : fs::directory_iterator(temp / "Velmorant"))
      return "left behind: " + e.path().filename().string();
    return "";
  });
  EXPECT_EQ(report, "");
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaultTest,
                         ::testing::Values(Fault{"ReadOnlyFolder", "Permission denied", true},
                                           Fault{"FullDisk", "File too large", false}),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmorant::testing
