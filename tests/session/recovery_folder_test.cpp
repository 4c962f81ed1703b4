// The run folders: where they are, the lock that tells a live run from one
// that died, and what is done with the folders a dead run left.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>

#include "session/recovery_folder.h"
#include "ui/temp_folder.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

// Drives the recovery folders on a real file system, below a temporary folder. A RecoveryRun makes
// its own folder at the first Write and keeps it locked until End. TakeLeftRuns lists the folders
// of runs that hold no lock, reading headers only; LeftRunHold then locks one of them to read or
// remove it, and RemoveDeadRuns clears those without a copy. The hostile tests plant links or
// loosen permissions, then compare snapshots of a victim folder to show that nothing outside the
// recovery folder changed.
TEST(RecoveryFolderTest, TheRootFollowsTheDesktopsBaseDirectories) {
  struct Case {
    const char* state_home;
    const char* home;
    std::string root;
  };
  // A slash at the end of the state folder must not be doubled. Where neither variable gives an
  // absolute path the root is empty, which means there is no place for recovery.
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
  // The second attempt comes from the same process, so a lock owned by the process, as those of
  // fcntl are, would be granted here and fail the test.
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

  // Stays alive to the end of the test, so its folder is locked while TakeLeftRuns looks. Its time
  // of 30 is the newest, so it would come first in the list if it were wrongly taken for dead.
  RecoveryRun live(root);
  copy.saved_at = 30;
  live.Write(EncodeRecoveryCopy(copy));
  ASSERT_TRUE(fs::exists(live.Folder() + kRecoveryCopyName));
  EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all) << "private to its user";

  // Writes a run folder that nobody holds a lock on, which is what a dead run leaves. It changes
  // the time in the shared copy but not the script, so the script can still be compared further
  // down.
  const auto dead = [&](const std::string& name, std::int64_t saved_at) {
    fs::create_directories(root + name);
    copy.saved_at = saved_at;
    const Bytes bytes = EncodeRecoveryCopy(copy);
    ui::WriteWholeFile(root + name + "/" + kRecoveryCopyName, bytes);
  };
  // The older one is made first, so the order expected below comes from the saved times and not
  // from the order of making.
  dead("run-old", 10);
  dead("run-new", 20);
  fs::create_directories(root + "run-empty");
  fs::create_directories(root + ".making-1");
  fs::create_directories(root + "other");

  LeftRuns left = TakeLeftRuns(root);
  ASSERT_EQ(left.runs.size(), 2u);
  EXPECT_EQ(left.runs[0].folder, root + "run-new/");
  EXPECT_EQ(left.runs[1].folder, root + "run-old/");
  EXPECT_TRUE(left.runs[0].copy.script.empty()) << "only the header is read until the copy is chosen";
  EXPECT_TRUE(left.unreadable.empty());
  // A directory is listed in no set order, so the names are sorted before comparing; "." sorts
  // before "r".
  std::sort(left.without_copy.begin(), left.without_copy.end());
  EXPECT_EQ(left.without_copy, (std::vector<std::string>{".making-1", "run-empty"}));
  EXPECT_TRUE(fs::exists(root + "run-empty")) << "taking only reads";
  RemoveDeadRuns(root, left.without_copy);
  EXPECT_FALSE(fs::exists(root + "run-empty"));
  EXPECT_FALSE(fs::exists(root + ".making-1"));
  EXPECT_TRUE(fs::exists(root + "other")) << "not ours";
  {
    // While this process decides about a run, another start sees it as taken.
    LeftRunHold hold(root, left.runs[0]);
    ASSERT_TRUE(hold.Held());
    // The list held no script for this run, so the bytes 1, 2, 3 must come from reading its copy
    // again in full.
    EXPECT_TRUE(hold.ReadCopy().script == copy.script);
    const LeftRuns again = TakeLeftRuns(root);
    ASSERT_EQ(again.runs.size(), 1u);
    EXPECT_EQ(again.runs[0].folder, root + "run-old/");
    hold.Remove();
    EXPECT_FALSE(fs::exists(root + "run-new"));
  }

  live.RemoveCopy();
  EXPECT_FALSE(fs::exists(live.Folder() + kRecoveryCopyName));
  // Copied before End, so the check after it does not depend on what Folder returns once the run
  // is over.
  const std::string folder = live.Folder();
  live.End();
  EXPECT_FALSE(fs::exists(folder));
}

// ---- hostile environments ----

// What a folder holds, names and bytes, links as their targets: to tell
// that nothing in it changed.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> seen;
  // The iterator does not follow links to folders by default, so a planted link shows up as one
  // entry and the victim's files are not listed a second time under it.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).string();
    // Must be asked before is_regular_file, which follows links: a link to a file would otherwise
    // be recorded by the bytes of its target and look like a plain file.
    if (entry.is_symlink()) {
      seen[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      seen[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      seen[name] = "(folder)";
    }
  }
  return seen;
}

// The members are initialised in the order they are declared, before the constructor's body runs.
// Each path is built from an earlier member, so temp must stay first, and the body can already use
// victim.
class HostileRecoveryFolderTest : public ::testing::Test {
 protected:
  HostileRecoveryFolderTest() {
    // Someone's folder that the editor must never touch: it even looks like
    // a run folder that died, with a copy.
    fs::create_directories(victim);
    RecoveryCopy copy;
    copy.original = {"/w/demo.bin", {1, 2}, std::string(64, '0')};
    copy.saved_at = 1765891920;
    copy.script = {1, 2, 3};
    // A copy that decodes, so code that followed a link here would offer it as a left run and the
    // tests would notice.
    ui::WriteWholeFile(victim + kRecoveryCopyName, EncodeRecoveryCopy(copy));
    ui::WriteWholeFile(victim + "precious.bin", {9, 9, 9});
    before = Snapshot(victim);
  }

 public:
  // Public because the cases reach these through a HostileRecoveryFolderTest&, and a test class
  // derived from the fixture may not use protected members that way.
  ui_test::TempFolder temp;
  const std::string state = temp / "state/velmorant-editor/";
  const std::string root = state + "recovery/";
  const std::string victim = temp / "victim/";
  std::map<std::string, std::string> before;
};

TEST_F(HostileRecoveryFolderTest, PlantedLinksAreNeitherFollowedNorWrittenThroughNorEmptied) {
  struct Case {
    const char* name;
    std::function<void(HostileRecoveryFolderTest&)> plant;
  };
  const Case cases[] = {
      {"a run folder that is a link", [](auto& t) { fs::create_directory_symlink(t.victim, t.root + "run-1-2"); }},
      {"a folder being made that is a link",
       [](auto& t) { fs::create_directory_symlink(t.victim, t.root + ".making-1-2"); }},
      {"a run folder whose copy is a link to a file",
       [](auto& t) {
         fs::create_directories(t.root + "run-3-4");
         fs::create_symlink(t.victim + "precious.bin", t.root + "run-3-4/" + kRecoveryCopyName);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty state folder. remove_all deletes a link itself and not what
    // it points to, so the victim outlives the clean-up.
    fs::remove_all(temp / "state");
    RecoveryRun run(root);
    run.Write({1});  // makes the folder, as a run that edits does
    c.plant(*this);

    LeftRuns left = TakeLeftRuns(root);
    EXPECT_TRUE(left.runs.empty());
    RemoveDeadRuns(root, left.without_copy);
    // Passes the names outright, as the list from TakeLeftRuns may leave them out; RemoveDeadRuns
    // has to refuse the links by itself.
    RemoveDeadRuns(root, {"run-1-2", ".making-1-2", "run-3-4"});
    EXPECT_EQ(Snapshot(victim), before) << "no lock made, nothing emptied";
    run.End();
    EXPECT_EQ(Snapshot(victim), before);
    // One of the three is there, depending on the case. symlink_status looks at the link itself,
    // where status would report on its target.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root + "run-1-2")) ||
                fs::is_symlink(fs::symlink_status(root + ".making-1-2")) ||
                fs::is_symlink(fs::symlink_status(root + "run-3-4/" + kRecoveryCopyName)))
        << "the link itself is left";
  }
}

TEST_F(HostileRecoveryFolderTest, ARunFolderSwappedForALinkWhileRunningChangesNothingOutsideIt) {
  RecoveryRun run(root);
  run.Write({1, 2});
  const std::string folder = run.Folder();
  const std::string moved = temp / "moved";
  fs::rename(folder, moved);
  // The last slash is cut off, since the link has to take the bare name that the renamed folder
  // had.
  fs::create_directory_symlink(victim, folder.substr(0, folder.size() - 1));

  run.Write({3, 4});
  EXPECT_EQ(Snapshot(victim), before) << "the copy went into the folder opened, not through the link";
  // The bytes 3, 4 replace the earlier 1, 2 in the moved folder, so a second Write overwrites the
  // copy and does not add to it.
  EXPECT_EQ(Snapshot(moved)[kRecoveryCopyName], std::string("\x03\x04"));
  run.RemoveCopy();
  run.Write({5});
  run.End();
  EXPECT_EQ(Snapshot(victim), before) << "a clean exit empties nothing through the link";
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.substr(0, folder.size() - 1))));
}

TEST_F(HostileRecoveryFolderTest, AStateOrRecoveryFolderNotPrivateToTheUserIsNotUsed) {
  struct Case {
    const char* name;
    std::function<void(HostileRecoveryFolderTest&)> prepare;
    std::string folder;  // named in the message
    std::string why;
    bool needs_root = false;
  };
  // Each change starts from mode 0700, so adding write for the group gives 0720. The link case
  // removes the real folder first to free its name.
  const Case cases[] = {
      {"recovery folder writable by all", [](auto& t) { fs::permissions(t.root, fs::perms::all); }, root,
       "can be written by others (mode 0777)"},
      {"recovery folder writable by its group",
       [](auto& t) { fs::permissions(t.root, fs::perms::group_write, fs::perm_options::add); }, root,
       "can be written by others (mode 0720)"},
      {"state folder writable by all", [](auto& t) { fs::permissions(t.state, fs::perms::all); }, state,
       "can be written by others (mode 0777)"},
      {"recovery folder a link",
       [](auto& t) {
         fs::remove_all(t.root);
         fs::create_directory_symlink(t.victim, t.root.substr(0, t.root.size() - 1));
       },
       root, "is a symbolic link"},
      {"recovery folder of another user", [](auto& t) { ASSERT_EQ(::chown(t.root.c_str(), 65534, 65534), 0); }, root,
       "belongs to another user (uid 65534)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only root may give a folder to another user, so that case is skipped for others while the
    // rest of the table still runs.
    if (c.needs_root && ::geteuid() != 0) {
      std::cout << "[ NOTE     ] \"" << c.name << "\" skipped: chown needs root\n";
      continue;
    }
    fs::remove_all(temp / "state");
    fs::create_directories(root);
    // Sets the modes outright because create_directories depends on the umask; the single fault
    // left is then the one the case adds.
    fs::permissions(state, fs::perms::owner_all);
    fs::permissions(root, fs::perms::owner_all);
    // A dead run's folder with a copy: neither offered nor removed.
    fs::create_directories(root + "run-5-6");
    ui::WriteWholeFile(root + "run-5-6/" + kRecoveryCopyName, ui::ReadWholeFile(victim + kRecoveryCopyName));
    c.prepare(*this);
    const auto planted = Snapshot(temp / "state");

    const std::string message = "Recovery is off for this run: the folder \"" + c.folder + "\" " + c.why;
    try {
      TakeLeftRuns(root);
      ADD_FAILURE() << "taken";
    } catch (const UnsafeRecoveryFolder& e) {
      EXPECT_EQ(e.what(), message);
    }
    // Stands outside the try, as making a run must not throw. The folder is judged at the first
    // Write, and after a refusal Folder stays empty.
    RecoveryRun run(root);
    try {
      run.Write({1});
      ADD_FAILURE() << "written";
    } catch (const UnsafeRecoveryFolder& e) {
      EXPECT_EQ(e.what(), message);
    }
    EXPECT_TRUE(run.Folder().empty());
    EXPECT_EQ(Snapshot(temp / "state"), planted) << "nothing written, nothing removed";
    EXPECT_EQ(Snapshot(victim), before);
  }
}

}  // namespace
}  // namespace velmorant
