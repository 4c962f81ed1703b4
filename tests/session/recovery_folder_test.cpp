// The run folders: where they are, the lock that tells a live run from one
// that died, and what is done with the folders a dead run left.
#include <gtest/gtest.h>

#include <filesystem>

#include "session/recovery_folder.h"
#include "ui/temp_folder.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

TEST(RecoveryFolderTest, TheRootFollowsTheDesktopsBaseDirectories) {
  struct Case {
    const char* state_home;
    const char* home;
    std::string root;
  };
  const Case cases[] = {
      {"/x/state", "/home/u", "/x/state/velmorant-editor/recovery/"},
      {"/x/state/", "/home/u", "/x/state/velmorant-editor/recovery/"},
      {nullptr, "/home/u", "/home/u/.local/state/velmorant-editor/recovery/"},
      {"", "/home/u", "/home/u/.local/state/velmorant-editor/recovery/"},
      {"relative/state", "/home/u", "/home/u/.local/state/velmorant-editor/recovery/"},  // ignored, as it must be
      {nullptr, nullptr, ""},
      {nullptr, "relative", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RecoveryRoot(c.state_home, c.home), c.root) << (c.state_home ? c.state_home : "(none)");
}

TEST(RecoveryFolderTest, ALockIsHeldUntilReleasedEvenAgainstThisProcess) {
  ui_test::TempFolder temp;
  ui::FileLock first = ui::FileLock::TryTake(temp / "lock");
  ASSERT_TRUE(first.Held());
  EXPECT_FALSE(ui::FileLock::TryTake(temp / "lock").Held());
  first.Release();
  EXPECT_TRUE(ui::FileLock::TryTake(temp / "lock").Held());
}

TEST(RecoveryFolderTest, OnlyTheFoldersOfDeadRunsAreTakenAndEmptyOnesGo) {
  ui_test::TempFolder temp;
  const std::string root = temp / "recovery/";
  RecoveryCopy copy;
  copy.original = {"/w/demo.bin", {1, 2}, std::string(64, '0')};
  copy.script = {1, 2, 3};

  RecoveryRun live(root);
  copy.saved_at = 30;
  live.Write(EncodeRecoveryCopy(copy));
  ASSERT_TRUE(fs::exists(live.Folder() + kRecoveryCopyName));
  EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all) << "private to its user";

  const auto dead = [&](const std::string& name, std::int64_t saved_at) {
    fs::create_directories(root + name);
    copy.saved_at = saved_at;
    const Bytes bytes = EncodeRecoveryCopy(copy);
    ui::WriteWholeFile(root + name + "/" + kRecoveryCopyName, bytes);
  };
  dead("run-old", 10);
  dead("run-new", 20);
  fs::create_directories(root + "run-empty");
  fs::create_directories(root + ".making-1");
  fs::create_directories(root + "other");

  LeftRuns left = TakeLeftRuns(root);
  ASSERT_EQ(left.runs.size(), 2u);
  EXPECT_EQ(left.runs[0].folder, root + "run-new/");
  EXPECT_EQ(left.runs[1].folder, root + "run-old/");
  EXPECT_TRUE(left.runs[0].lock.Held());
  EXPECT_TRUE(left.unreadable.empty());
  EXPECT_FALSE(fs::exists(root + "run-empty"));
  EXPECT_FALSE(fs::exists(root + ".making-1"));
  EXPECT_TRUE(fs::exists(root + "other")) << "not ours";
  // While this process decides, another start sees them as taken.
  EXPECT_TRUE(TakeLeftRuns(root).runs.empty());

  live.RemoveCopy();
  EXPECT_FALSE(fs::exists(live.Folder() + kRecoveryCopyName));
  const std::string folder = live.Folder();
  live.End();
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace velmorant
