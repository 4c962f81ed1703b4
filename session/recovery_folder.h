#pragma once
// Where the recovery copies live: one folder per run of the editor under
// $XDG_STATE_HOME/velmorant-editor/recovery/ (~/.local/state/... by
// default), holding a lock file that the run keeps locked while it lives
// and its recovery copy. A clean exit removes the folder; a folder whose
// lock can be taken was left by a run that died.
//
// The folders are worked on through descriptors opened without following
// links: an entry planted as a symbolic link is never followed, written
// through or emptied, and a run folder swapped for a link while the editor
// runs changes nothing outside it. A state or recovery folder that another
// user owns or may write to is not used at all.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/recovery_copy.h"
#include "ui/file_lock.h"

namespace velmorant {

inline constexpr const char* kRunLockName = "lock";
// The most runs that died that one start asks about, the newest; the rest
// wait for a later start.
inline constexpr std::size_t kMaxOfferedRuns = 100;

// The folder of the recovery copies, ending in "/", from the environment
// as the desktop's base directories say; empty when neither
// XDG_STATE_HOME nor HOME gives an absolute path.
std::string RecoveryRoot(const char* xdg_state_home, const char* home);
std::string RecoveryRootFromEnvironment();

// The state or recovery folder is not safe to use (a link, another user's,
// writable by others): no recovery in this run. what() says which folder
// and why, for the status line.
class UnsafeRecoveryFolder : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A folder open for the operations that name entries inside it.
class FolderHandle {
 public:
  FolderHandle() = default;
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle();
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  bool Open() const { return fd_ >= 0; }
  int Get() const { return fd_; }

 private:
  int fd_ = -1;
};

// This run's folder. It is made, and locked, by the first write.
class RecoveryRun {
 public:
  explicit RecoveryRun(std::string root) : root_(std::move(root)) {}
  const std::string& Root() const { return root_; }
  // Empty until the first write made it.
  const std::string& Folder() const { return folder_; }
  // Writes the copy safely; throws the file system's error, or
  // UnsafeRecoveryFolder.
  void Write(const Bytes& copy);
  // Nothing left to recover (the edits were compiled or undone).
  void RemoveCopy();
  // The run ends cleanly: its folder goes.
  void End();

 private:
  void MakeFolder();
  std::string root_;
  std::string folder_;  // root_ + name_ + "/"
  std::string name_;
  FolderHandle root_fd_;
  FolderHandle folder_fd_;
  ui::FileLock lock_;
};

// A run that died and left a copy, of which only the header has been read.
struct LeftRun {
  std::string folder;  // root + name + "/"
  std::string name;
  RecoveryCopy copy;  // its script not read yet
  std::uint64_t copy_size = 0;
};

struct LeftRuns {
  std::vector<LeftRun> runs;  // the newest copy first, at most kMaxOfferedRuns
  // Copies that could not be read; their folders were removed.
  std::vector<std::string> unreadable;
  // Folders of dead runs that hold no copy, by name: to be removed with
  // RemoveDeadRuns when the window has time (10,000 of them take seconds).
  std::vector<std::string> without_copy;
};

// The runs that died and left a copy, judged one at a time: each folder's
// lock is taken and dropped again at once (a run folder without a lock file
// belongs to no run: a run locks its folder before naming it a run's).
// Folders of live runs are not touched. Reads only; throws
// UnsafeRecoveryFolder.
LeftRuns TakeLeftRuns(const std::string& root);

// Removes the folders `names` of `root` whose runs are dead, as LeftRunHold
// does.
void RemoveDeadRuns(const std::string& root, const std::vector<std::string>& names);

// A left run taken to be recovered or discarded: locked again (none when
// another start took it meanwhile).
class LeftRunHold {
 public:
  LeftRunHold(const std::string& root, const LeftRun& run);
  bool Held() const { return lock_.Held(); }
  // The whole copy, checked; throws RecoveryCopyError when it is damaged.
  RecoveryCopy ReadCopy() const;
  // Removes the folder: the files the program writes there, then the
  // folder, nothing else.
  void Remove();

 private:
  std::string folder_;
  std::string name_;
  FolderHandle root_fd_;
  FolderHandle folder_fd_;
  ui::FileLock lock_;
};

}  // namespace velmorant
