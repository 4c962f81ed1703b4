#include "session/recovery_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <stdexcept>
#include <utility>

namespace velmorant {
namespace {

constexpr const char* kRunPrefix = "run-";
// A folder being made: its lock is taken before it gets its run name.
constexpr const char* kMakingPrefix = ".making-";
// The name of the folder above the recovery folder, which is ours too.
constexpr const char* kStateFolderName = "velmorant-editor";
// The temporary names of a copy being written: ".recovery.copy." and six
// letters or digits.
const std::string kTemporaryPrefix = std::string(".") + kRecoveryCopyName + ".";
constexpr std::size_t kTemporaryLetters = 6;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string UniqueSuffix() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(::getpid()) + "-" + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

[[noreturn]] void CannotCreateFolder(const std::string& path, int error) {
  throw std::runtime_error("Impossible de créer le dossier \"" + path + "\". " + std::strerror(error));
}

[[noreturn]] void CannotOpenFolder(const std::string& path, int error) {
  throw std::runtime_error("Impossible d'ouvrir le dossier \"" + path + "\". " + std::strerror(error));
}

[[noreturn]] void CannotWrite(const std::string& path, int error) {
  throw std::runtime_error("Impossible de créer le fichier \"" + path + "\". " + std::strerror(error));
}

[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
  throw UnsafeRecoveryFolder("Recovery is off for this run: the folder \"" + path + "\" " + why);
}

// Why a folder of ours may not be trusted; empty when it may.
std::string DistrustOf(const struct stat& info) {
  if (info.st_uid != ::geteuid()) return "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    return std::string("can be written by others (mode ") + mode + ")";
  }
  return {};
}

// Opens (and when `create`, makes) the folder `name` of ours inside
// `parent`, never through a link, and refuses it unless it is private to
// this user. None when it is missing and not to be made.
FolderHandle OpenOwnFolder(int parent, const std::string& name, const std::string& path, bool create) {
  if (create && ::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) CannotCreateFolder(path, errno);
  struct stat info {};
  if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT && !create) return {};
    CannotOpenFolder(path, errno);
  }
  if (S_ISLNK(info.st_mode)) Refuse(path, "is a symbolic link");
  if (!S_ISDIR(info.st_mode)) CannotCreateFolder(path, ENOTDIR);
  FolderHandle folder(::openat(parent, name.c_str(), kFolderFlags));
  if (!folder.Open()) {
    if (errno == ELOOP) Refuse(path, "is a symbolic link");
    CannotOpenFolder(path, errno);
  }
  // What was opened is judged, not what the name showed a moment before.
  if (::fstat(folder.Get(), &info) != 0) CannotOpenFolder(path, errno);
  const std::string distrust = DistrustOf(info);
  if (!distrust.empty()) Refuse(path, distrust);
  return folder;
}

// Opens the recovery folder `root` (".../velmorant-editor/recovery/"):
// the folders above the state folder are the user's to choose and are
// followed as given; the state folder and the recovery folder are ours.
// None when it is missing and not to be made.
FolderHandle OpenRoot(const std::string& root, bool create) {
  std::string base = root;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::vector<std::string> ours;
  const auto take_last = [&] {
    const std::size_t slash = base.rfind('/');
    ours.insert(ours.begin(), slash == std::string::npos ? base : base.substr(slash + 1));
    base = slash == std::string::npos ? "." : slash == 0 ? "/" : base.substr(0, slash);
  };
  take_last();
  if (ui::FileNameOf(base) == kStateFolderName) take_last();

  if (create) {
    ui::CreatePrivateFolders(base);
  } else if (!ui::FolderExists(base)) {
    return {};
  }
  FolderHandle folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.Open()) CannotOpenFolder(base, errno);
  std::string path = base == "/" ? "" : base;
  for (const std::string& name : ours) {
    path += "/" + name;
    folder = OpenOwnFolder(folder.Get(), name, path + "/", create);
    if (!folder.Open()) return {};
  }
  return folder;
}

// The names in the folder, without "." and "..".
std::vector<std::string> NamesIn(int folder) {
  std::vector<std::string> names;
  const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  if (dir == nullptr) {
    ::close(copy);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool IsOrdinaryFileIn(int folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// What the program writes in a run folder.
bool IsOwnFileName(const std::string& name) {
  return name == kRunLockName || name == kRecoveryCopyName ||
         (StartsWith(name, kTemporaryPrefix) && name.size() == kTemporaryPrefix.size() + kTemporaryLetters);
}

// Removes the run folder `name` of `root`, open as `folder`: the ordinary
// files the program writes there, then the folder itself if it is still
// the one opened and now empty. Anything else (a link, a stranger's file)
// stays, and so does the folder that holds it.
bool RemoveRunFolder(int root, const std::string& name, int folder) {
  // An empty folder goes at once; a link is never removed as a folder.
  if (::unlinkat(root, name.c_str(), AT_REMOVEDIR) == 0) return true;
  for (const std::string& entry : NamesIn(folder))
    if (IsOwnFileName(entry) && IsOrdinaryFileIn(folder, entry)) ::unlinkat(folder, entry.c_str(), 0);
  struct stat opened {};
  struct stat named {};
  if (::fstat(folder, &opened) != 0 || ::fstatat(root, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(named.st_mode) || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) return false;
  return ::unlinkat(root, name.c_str(), AT_REMOVEDIR) == 0;
}

std::string TemporaryName() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 random(std::random_device{}());
  std::string name = kTemporaryPrefix;
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes `name` inside `folder` safely: a new temporary file, flushed, then
// renamed over the name, and the folder flushed. `path` names it in errors.
void WriteFileIn(int folder, const std::string& name, const Bytes& bytes, const std::string& path) {
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TemporaryName();
    fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) CannotWrite(path, errno);
  int error = 0;
  if (!WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlinkat(folder, temp.c_str(), 0);
    CannotWrite(path, error);
  }
  ::fsync(folder);
}

// Opens `name` in `folder` for reading: an ordinary file, never through a
// link, and no wait on a pipe. Throws RecoveryCopyError for anything else.
int OpenCopy(int folder, struct stat& info) {
  const int fd = ::openat(folder, kRecoveryCopyName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) throw RecoveryCopyError("Not a usable recovery copy: it is a symbolic link");
    throw std::runtime_error("Impossible d'ouvrir le fichier \"" + std::string(kRecoveryCopyName) + "\". " +
                             std::strerror(errno));
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw RecoveryCopyError("Not a usable recovery copy: it is not an ordinary file");
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxRecoveryCopySize) {
    ::close(fd);
    throw RecoveryCopyError("Not a usable recovery copy: it is larger than any copy");
  }
  return fd;
}

// Up to `most` bytes from the start of the file.
Bytes ReadStart(int fd, std::size_t most) {
  Bytes bytes(most);
  std::size_t got = 0;
  while (got < most) {
    const ssize_t n = ::pread(fd, bytes.data() + got, most - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw RecoveryCopyError(std::string("Not a usable recovery copy: ") + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// The header of the copy in a dead run's folder; none when it holds no
// copy. Only the header line is read: a copy is read whole once chosen.
std::optional<RecoveryHeader> ReadHeader(int folder) {
  struct stat info {};
  if (::fstatat(folder, kRecoveryCopyName, &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) return std::nullopt;
  const int fd = OpenCopy(folder, info);
  try {
    RecoveryHeader header = DecodeRecoveryHeader(ReadStart(fd, kRecoveryHeaderBytes));
    ::close(fd);
    if (header.copy_size != static_cast<std::uint64_t>(info.st_size))
      throw RecoveryCopyError("Not a usable recovery copy: it is not as long as its header says");
    return header;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

void NewestFirst(std::vector<LeftRun>& runs) {
  std::stable_sort(runs.begin(), runs.end(),
                   [](const LeftRun& a, const LeftRun& b) { return a.copy.saved_at > b.copy.saved_at; });
  if (runs.size() > kMaxOfferedRuns) runs.resize(kMaxOfferedRuns);
}

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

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
  return base + kStateFolderName + "/recovery/";
}

std::string RecoveryRootFromEnvironment() { return RecoveryRoot(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

// The folder is made under a name no run reads as a run's, locked, and
// only then given its run name; it stays open for the whole run, so the
// copy goes into it whatever its name comes to lead to.
void RecoveryRun::MakeFolder() {
  if (!root_fd_.Open()) root_fd_ = OpenRoot(root_, true);
  const int root = root_fd_.Get();
  const std::string suffix = UniqueSuffix();
  const std::string making = kMakingPrefix + suffix;
  const std::string name = kRunPrefix + suffix;
  if (::mkdirat(root, making.c_str(), 0700) != 0) CannotCreateFolder(root_ + making + "/", errno);
  FolderHandle folder(::openat(root, making.c_str(), kFolderFlags));
  if (!folder.Open()) CannotCreateFolder(root_ + making + "/", errno);
  ui::FileLock lock;
  int error = EWOULDBLOCK;
  try {
    lock = ui::FileLock::TryTakeAt(folder.Get(), kRunLockName, root_ + making + "/" + kRunLockName);
  } catch (const std::exception&) {
    error = errno;
  }
  if (!lock.Held() || ::renameat(root, making.c_str(), root, name.c_str()) != 0) {
    if (lock.Held()) error = errno;
    RemoveRunFolder(root, making, folder.Get());
    CannotCreateFolder(root_ + name + "/", error);
  }
  lock_ = std::move(lock);
  folder_fd_ = std::move(folder);
  name_ = name;
  folder_ = root_ + name + "/";
}

void RecoveryRun::Write(const Bytes& copy) {
  // A folder removed from under the run (its links gone) is made again.
  struct stat info {};
  if (!folder_fd_.Open() || ::fstat(folder_fd_.Get(), &info) != 0 || info.st_nlink == 0) MakeFolder();
  WriteFileIn(folder_fd_.Get(), kRecoveryCopyName, copy, folder_ + kRecoveryCopyName);
}

void RecoveryRun::RemoveCopy() {
  if (folder_fd_.Open() && IsOrdinaryFileIn(folder_fd_.Get(), kRecoveryCopyName))
    ::unlinkat(folder_fd_.Get(), kRecoveryCopyName, 0);
}

void RecoveryRun::End() {
  if (!folder_fd_.Open()) return;
  RemoveRunFolder(root_fd_.Get(), name_, folder_fd_.Get());
  lock_.Release();
  folder_fd_ = FolderHandle();
  folder_.clear();
  name_.clear();
}

LeftRuns TakeLeftRuns(const std::string& root) {
  LeftRuns left;
  if (root.empty()) return left;
  const FolderHandle root_fd = OpenRoot(root, false);
  if (!root_fd.Open()) return left;
  for (const std::string& name : NamesIn(root_fd.Get())) {
    const bool run = StartsWith(name, kRunPrefix);
    if (!run && !StartsWith(name, kMakingPrefix)) continue;
    // Links, and anything that is not a folder, are left as they are.
    const FolderHandle folder(::openat(root_fd.Get(), name.c_str(), kFolderFlags));
    if (!folder.Open()) continue;
    const std::string path = root + name + "/";
    try {
      ui::FileLock lock;
      if (!run || IsOrdinaryFileIn(folder.Get(), kRunLockName)) {
        lock = ui::FileLock::TryTakeAt(folder.Get(), kRunLockName, path + kRunLockName);
        if (!lock.Held()) continue;  // its run is alive
      }
      std::optional<RecoveryHeader> header = run ? ReadHeader(folder.Get()) : std::nullopt;
      if (!header) {
        left.without_copy.push_back(name);
        continue;
      }
      left.runs.push_back({path, name, std::move(header->copy), header->copy_size});
      // The lock goes here: it is taken again for the run chosen.
    } catch (const std::exception& e) {
      // Only a copy that was read and found damaged is given up; a folder
      // that cannot be read now (permissions) may be readable later.
      if (dynamic_cast<const RecoveryCopyError*>(&e) == nullptr) continue;
      left.unreadable.push_back(path);
      RemoveRunFolder(root_fd.Get(), name, folder.Get());
    }
    if (left.runs.size() >= 2 * kMaxOfferedRuns) NewestFirst(left.runs);
  }
  NewestFirst(left.runs);
  return left;
}

void RemoveDeadRuns(const std::string& root, const std::vector<std::string>& names) {
  FolderHandle root_fd;
  try {
    root_fd = OpenRoot(root, false);
  } catch (const std::exception&) {
    return;
  }
  if (!root_fd.Open()) return;
  for (const std::string& name : names) {
    // An empty folder holds no lock: no run lives in it.
    if (::unlinkat(root_fd.Get(), name.c_str(), AT_REMOVEDIR) == 0) continue;
    LeftRun run;
    run.folder = root + name + "/";
    run.name = name;
    LeftRunHold hold(root, run);
    hold.Remove();
  }
}

LeftRunHold::LeftRunHold(const std::string& root, const LeftRun& run) : folder_(run.folder), name_(run.name) {
  try {
    root_fd_ = OpenRoot(root, false);
    if (!root_fd_.Open()) return;
    folder_fd_ = FolderHandle(::openat(root_fd_.Get(), name_.c_str(), kFolderFlags));
    if (!folder_fd_.Open()) return;
    lock_ = ui::FileLock::TryTakeAt(folder_fd_.Get(), kRunLockName, folder_ + kRunLockName);
  } catch (const std::exception&) {
    lock_.Release();
  }
}

RecoveryCopy LeftRunHold::ReadCopy() const {
  struct stat info {};
  const int fd = OpenCopy(folder_fd_.Get(), info);
  Bytes bytes;
  try {
    // One byte past the size it had: a copy that grew since is damaged.
    bytes = ReadStart(fd, static_cast<std::size_t>(info.st_size) + 1);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
  return DecodeRecoveryCopy(bytes);
}

void LeftRunHold::Remove() {
  if (!Held()) return;
  RemoveRunFolder(root_fd_.Get(), name_, folder_fd_.Get());
  lock_.Release();
}

}  // namespace velmorant
