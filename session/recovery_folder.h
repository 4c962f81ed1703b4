#pragma once
// Where the recovery copies live: one folder per run of the editor under
// $XDG_STATE_HOME/velmorant-editor/recovery/ (~/.local/state/... by
// default), holding a lock file that the run keeps locked while it lives
// and its recovery copy. A clean exit removes the folder; a folder whose
// lock can be taken was left by a run that died.
#include <optional>
#include <string>
#include <vector>

#include "session/recovery_copy.h"
#include "ui/file_lock.h"

namespace velmorant {

inline constexpr const char* kRunLockName = "lock";

// The folder of the recovery copies, ending in "/", from the environment
// as the desktop's base directories say; empty when neither
// XDG_STATE_HOME nor HOME gives an absolute path.
std::string RecoveryRoot(const char* xdg_state_home, const char* home);
std::string RecoveryRootFromEnvironment();

// This run's folder. It is made, and locked, by the first write.
class RecoveryRun {
 public:
  explicit RecoveryRun(std::string root) : root_(std::move(root)) {}
  const std::string& Root() const { return root_; }
  // Empty until the first write made it.
  const std::string& Folder() const { return folder_; }
  // Writes the copy safely; throws the file system's error.
  void Write(const Bytes& copy);
  // Nothing left to recover (the edits were compiled or undone).
  void RemoveCopy();
  // The run ends cleanly: its folder goes.
  void End();

 private:
  void MakeFolder();
  std::string root_;
  std::string folder_;
  ui::FileLock lock_;
};

// The folder of a run that died, locked by this process while it decides
// what to do with it, and the copy read from it.
struct LeftRun {
  std::string folder;
  ui::FileLock lock;
  RecoveryCopy copy;
};

struct LeftRuns {
  std::vector<LeftRun> runs;  // the newest copy first
  // Copies that could not be read; their folders were removed.
  std::vector<std::string> unreadable;
};

// The runs that died and left a copy. Folders of dead runs that hold no
// copy are removed on the way; folders of live runs are not touched.
LeftRuns TakeLeftRuns(const std::string& root);

}  // namespace velmorant
