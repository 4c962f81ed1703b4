#include "session/recovery_folder.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace velmorant {
namespace {

constexpr const char* kRunPrefix = "run-";
// A folder being made: its lock is taken before it gets its run name.
constexpr const char* kMakingPrefix = ".making-";

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string UniqueSuffix() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(::getpid()) + "-" + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

// Reads the copy of a dead run's folder; none when it holds no copy.
std::optional<RecoveryCopy> ReadCopy(const std::string& folder) {
  const std::string path = folder + kRecoveryCopyName;
  if (!ui::FileExists(path)) return std::nullopt;
  return DecodeRecoveryCopy(ui::ReadWholeFile(path, kMaxRecoveryCopySize));
}

}  // namespace

std::string RecoveryRoot(const char* xdg_state_home, const char* home) {
  std::string base;
  if (xdg_state_home != nullptr && xdg_state_home[0] == '/') {
    base = xdg_state_home;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/state";
  } else {
    return {};
  }
  if (base.back() != '/') base += '/';
  return base + "velmorant-editor/recovery/";
}

std::string RecoveryRootFromEnvironment() { return RecoveryRoot(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

void RecoveryRun::MakeFolder() {
  ui::CreatePrivateFolders(root_);
  const std::string suffix = UniqueSuffix();
  const std::string making = root_ + kMakingPrefix + suffix + "/";
  ui::CreatePrivateFolders(making);
  ui::FileLock lock = ui::FileLock::TryTake(making + kRunLockName);
  const std::string folder = root_ + kRunPrefix + suffix + "/";
  if (!lock.Held() || std::rename(making.c_str(), folder.c_str()) != 0) {
    ui::RemoveFolderTree(making);
    throw std::runtime_error("Impossible de créer le dossier \"" + folder + "\". " + std::strerror(errno));
  }
  lock_ = std::move(lock);
  folder_ = folder;
}

void RecoveryRun::Write(const Bytes& copy) {
  if (folder_.empty() || !ui::FolderExists(folder_)) MakeFolder();
  ui::WriteWholeFile(folder_ + kRecoveryCopyName, copy);
}

void RecoveryRun::RemoveCopy() {
  if (!folder_.empty()) std::remove((folder_ + kRecoveryCopyName).c_str());
}

void RecoveryRun::End() {
  if (folder_.empty()) return;
  ui::RemoveFolderTree(folder_);
  lock_.Release();
  folder_.clear();
}

LeftRuns TakeLeftRuns(const std::string& root) {
  LeftRuns left;
  if (root.empty() || !ui::FolderExists(root)) return left;
  for (const ui::FolderEntry& entry : ui::ListFolder(root)) {
    if (!entry.is_folder || !(StartsWith(entry.name, kRunPrefix) || StartsWith(entry.name, kMakingPrefix))) continue;
    const std::string folder = root + entry.name + "/";
    try {
      ui::FileLock lock = ui::FileLock::TryTake(folder + kRunLockName);
      if (!lock.Held()) continue;  // its run is alive
      std::optional<RecoveryCopy> copy = StartsWith(entry.name, kRunPrefix) ? ReadCopy(folder) : std::nullopt;
      if (!copy) {
        ui::RemoveFolderTree(folder);
        continue;
      }
      left.runs.push_back({folder, std::move(lock), std::move(*copy)});
    } catch (const std::exception& e) {
      // Only a copy that was read and found damaged is given up; a folder
      // that cannot be read now (permissions) may be readable later.
      if (dynamic_cast<const RecoveryCopyError*>(&e) == nullptr) continue;
      left.unreadable.push_back(folder);
      ui::RemoveFolderTree(folder);
    }
  }
  std::sort(left.runs.begin(), left.runs.end(),
            [](const LeftRun& a, const LeftRun& b) { return a.copy.saved_at > b.copy.saved_at; });
  return left;
}

}  // namespace velmorant
