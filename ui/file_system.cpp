#include "ui/file_system.h"

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/text.h"

namespace ui {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// File names are quoted escaped: a name may hold bytes a terminal obeys.
[[noreturn]] void CannotOpen(const std::string& path, const std::string& reason) {
  throw std::runtime_error("Impossible d'ouvrir le fichier \"" + velmorant::EscapedForMessage(path) + "\". " +
                           reason);
}

[[noreturn]] void CannotCreate(const std::string& path, const std::string& reason) {
  throw std::runtime_error("Impossible de créer le fichier \"" + velmorant::EscapedForMessage(path) + "\". " +
                           reason);
}

constexpr const char* kNotOrdinary = "Ce n'est pas un fichier ordinaire.";

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
  throw std::runtime_error("Impossible d'écrire le fichier \"" + velmorant::EscapedForMessage(path) + "\". " +
                           reason);
}

// Closes the descriptor when it goes out of scope, unless released.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  // Closes now and reports the error that close itself may give.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

FileStamp StampOf(const struct stat& info) {
  return FileStamp{static_cast<std::uint64_t>(info.st_size),
                   std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
}

void OpenCheck(const std::string& path, int fd, std::uint64_t max_size, struct stat& info) {
  if (::fstat(fd, &info) != 0) CannotOpen(path, Reason(errno));
  if (S_ISDIR(info.st_mode)) CannotOpen(path, Reason(EISDIR));
  if (!S_ISREG(info.st_mode)) CannotOpen(path, kNotOrdinary);
  if (static_cast<std::uint64_t>(info.st_size) > max_size) {
    CannotOpen(path, "Le fichier est trop volumineux (" + std::to_string(info.st_size) +
                         " octets, au plus " + std::to_string(max_size) + ").");
  }
}

// One pread(2) into [at, at + room) from `offset`; 0 at the end of the file.
std::size_t ReadSomeAt(const std::string& path, int fd, std::uint8_t* at, std::size_t room, std::uint64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, at, room, static_cast<off_t>(offset));
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) {
      throw std::runtime_error("Erreur de lecture du fichier \"" + velmorant::EscapedForMessage(path) + "\". " +
                               Reason(errno));
    }
  }
}

[[noreturn]] void TooBig(const std::string& path) { CannotOpen(path, "Le fichier est trop volumineux."); }

// Appends the file's bytes from `offset` on, at most `length` of them (and
// never past max_size), to `bytes`. They pass through a small buffer on the
// stack instead of being read into a zero-filled vector: the vector's pages
// are then written once, not cleared first and written again.
void AppendFrom(const std::string& path, int fd, std::uint64_t offset, std::uint64_t length,
                std::uint64_t max_size, Bytes& bytes) {
  std::uint8_t buffer[16 << 10];
  while (length > 0) {
    const std::size_t got = ReadSomeAt(path, fd, buffer, std::min<std::uint64_t>(sizeof buffer, length), offset);
    if (got == 0) return;
    if (offset + got > max_size) TooBig(path);
    bytes.insert(bytes.end(), buffer, buffer + got);
    offset += got;
    length -= got;
  }
}

// Fills [data, data + size) from `offset` as far as the file goes.
std::size_t FillAt(const std::string& path, int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  std::size_t filled = 0;
  while (filled < size) {
    const std::size_t got = ReadSomeAt(path, fd, data + filled, size - filled, offset + filled);
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

// Non-blocking so that a named pipe is refused instead of hanging.
int OpenForReading(const std::string& path, std::uint64_t max_size, struct stat& info) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) CannotOpen(path, Reason(errno));
  OpenCheck(path, file.Get(), max_size, info);
  return file.Release();
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put == 0) errno = EIO;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

mode_t OrdinaryFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes the rename itself last across a crash; a failure here loses nothing
// that was not already written, so it is not reported.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string FolderOrHere(const std::string& path) {
  const std::string folder = FolderOf(path);
  return folder.empty() ? "./" : folder;
}

[[noreturn]] void Discard(const std::string& temp, const std::string& path, int error) {
  ::unlink(temp.c_str());
  CannotCreate(path, Reason(error));
}

// The permission bits the new file takes: those of the ordinary file it
// replaces, or the ordinary ones for a new name. A file that an open for
// writing would refuse (read-only, busy) is refused the same way, although
// the folder would let a temporary file take its place. The open neither
// follows a link nor waits: the name was checked to be an ordinary file,
// and whatever took its place since is refused.
mode_t ModeToReplace(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return OrdinaryFileMode();
    if (errno == ELOOP || errno == ENXIO || errno == EISDIR) CannotWrite(path, kNotOrdinary);
    CannotCreate(path, Reason(errno));
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) CannotWrite(path, kNotOrdinary);
  return info.st_mode & 0777;
}

// The contents, written by `write_body`, in a new hidden file beside
// `path`, flushed, with `mode`; its name. On failure nothing is left and the
// error names `path`.
std::string WriteTemporary(const std::string& path, const std::function<bool(int fd)>& write_body, mode_t mode) {
  std::string temp = FolderOrHere(path) + "." + FileNameOf(path) + ".XXXXXX";
  FileHandle file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.Get() < 0) CannotCreate(path, Reason(errno));
  bool written = false;
  try {
    written = write_body(file.Get());
  } catch (...) {  // reading what was to be copied failed
    file.Close();
    ::unlink(temp.c_str());
    throw;
  }
  int error = 0;
  if (!written || ::fchmod(file.Get(), mode) != 0 || ::fsync(file.Get()) != 0) error = errno;
  if (file.Close() != 0 && error == 0) error = errno;
  if (error != 0) Discard(temp, path, error);
  return temp;
}

// Gives the temporary file the name `path` unless something bears it
// already: a rename that refuses to replace, or where the file system has
// none, a second link and the temporary name removed. 0 or the errno.
int LinkWithoutReplacing(const std::string& temp, const std::string& path) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(temp.c_str(), path.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

}  // namespace

Bytes ReadWholeFile(const std::string& path, std::uint64_t max_size) {
  struct stat info {};
  FileHandle file(OpenForReading(path, max_size, info));
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  // Read on past the size the file had when opened: it may have grown.
  AppendFrom(path, file.Get(), 0, max_size + 1, max_size, bytes);
  return bytes;
}

InputFile::InputFile(const std::string& path, std::uint64_t max_size) : path_(path), max_size_(max_size) {
  struct stat info {};
  fd_ = OpenForReading(path, max_size, info);
  size_ = static_cast<std::uint64_t>(info.st_size);
  stamp_ = StampOf(info);
}

InputFile::~InputFile() { ::close(fd_); }

Bytes InputFile::Read(std::uint64_t offset, std::size_t length) const {
  Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ > offset ? size_ - offset : 0)));
  AppendFrom(path_, fd_, offset, length, max_size_, bytes);
  Followed(offset, bytes.data(), bytes.size());
  return bytes;
}

void InputFile::Scan(std::uint64_t offset, std::size_t overlap,
                     const std::function<bool(std::uint64_t, const std::uint8_t*, std::size_t)>& visit) const {
  // Not zero-filled: every byte handed on has been read into it.
  const std::size_t piece_size = PieceSize();
  const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[piece_size]);
  for (;;) {
    const std::size_t got = FillAt(path_, fd_, piece.get(), piece_size, offset);
    if (got == 0) return;
    if (offset + got > max_size_) TooBig(path_);
    Followed(offset, piece.get(), got);
    if (!visit(offset, piece.get(), got) || got < piece_size) return;
    offset += got - std::min(overlap, got - 1);
  }
}

void InputFile::Follow(ByteSink sink) {
  sink_ = std::move(sink);
  followed_ = 0;
}

void InputFile::FollowToEnd() const {
  if (sink_) Scan(followed_, 0, [](std::uint64_t, const std::uint8_t*, std::size_t) { return true; });
}

void InputFile::Followed(std::uint64_t at, const std::uint8_t* data, std::size_t size) const {
  if (!sink_ || at > followed_ || at + size <= followed_) return;
  const std::size_t skip = static_cast<std::size_t>(followed_ - at);
  sink_(data + skip, size - skip);
  followed_ = at + size;
}

namespace {

// Copies [offset, offset + length) of `from` (less where it ends) to `fd`.
bool CopyRange(const InputFile& from, int fd, std::uint64_t offset, std::uint64_t length) {
  bool written = true;
  if (length == 0) return true;
  from.Scan(offset, 0, [&](std::uint64_t at, const std::uint8_t* data, std::size_t size) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(size, offset + length - at));
    written = WriteAll(fd, data, take);
    return written && at + take < offset + length;
  });
  return written;
}

// Where a write to `path` goes: the name itself, or, for a symbolic link,
// the ordinary file the links lead to (written in its own folder, the link
// kept). Anything else is refused before any work: a pipe, a device, a
// socket or a folder is never replaced by a file, and a link leading
// nowhere is not followed into a new file.
std::string WritableTarget(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return path;
    CannotCreate(path, Reason(errno));
  }
  if (S_ISREG(info.st_mode)) return path;
  if (!S_ISLNK(info.st_mode)) CannotWrite(path, kNotOrdinary);
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) CannotWrite(path, kNotOrdinary);
  const std::string target(resolved);
  ::free(resolved);
  if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) CannotWrite(path, kNotOrdinary);
  return target;
}

// Puts the temporary file in the place of `target`, looking once more at
// what bears the name: an ordinary file is replaced, a free name taken
// without replacing what may have come meanwhile, anything else refused.
void MoveIntoPlace(const std::string& temp, const std::string& target, const std::string& path) {
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    const int error = LinkWithoutReplacing(temp, target);
    if (error == EEXIST) {
      ::unlink(temp.c_str());
      CannotWrite(path, kNotOrdinary);
    }
    if (error != 0) Discard(temp, path, error);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    ::unlink(temp.c_str());
    CannotWrite(path, kNotOrdinary);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) Discard(temp, path, errno);
}

// The safe write of WriteWholeFile, with `write_body` writing the contents
// into the temporary file.
void WriteSafely(const std::string& path, const std::function<bool(int fd)>& write_body) {
  const std::string target = WritableTarget(path);
  const mode_t mode = ModeToReplace(target);
  const std::string temp = WriteTemporary(target, write_body, mode);
  MoveIntoPlace(temp, target, path);
  SyncFolder(FolderOrHere(target));
}

}  // namespace

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  WriteSafely(path, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}

void WritePatchedCopy(const std::string& path, const InputFile& from, std::uint64_t offset, const Bytes& patch) {
  WriteSafely(path, [&](int fd) {
    const std::uint64_t after = offset + patch.size();
    return CopyRange(from, fd, 0, offset) && WriteAll(fd, patch.data(), patch.size()) &&
           CopyRange(from, fd, after, std::numeric_limits<std::uint64_t>::max() - after);
  });
}

bool CreateWholeFile(const std::string& path, const Bytes& bytes) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return false;
  const std::string temp =
      WriteTemporary(path, [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }, OrdinaryFileMode());
  const int error = LinkWithoutReplacing(temp, path);
  if (error == EEXIST) {
    ::unlink(temp.c_str());
    return false;
  }
  if (error != 0) Discard(temp, path, error);
  SyncFolder(FolderOrHere(path));
  return true;
}

void CheckWritable(const std::string& path) { WritableTarget(path); }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool CreateFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

void CreatePrivateFolders(const std::string& path) {
  std::string made;
  std::size_t from = 0;
  while (from < path.size()) {
    const std::size_t slash = path.find('/', from);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    made = path.substr(0, end);
    from = end + 1;
    if (made.empty() || FolderExists(made)) continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
      throw std::runtime_error("Impossible de créer le dossier \"" + made + "\". " + Reason(errno));
    }
  }
}

bool RemoveFolderTree(const std::string& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  return !error;
}

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return StampOf(info);
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  const std::string where = folder.empty() ? "." : folder;
  DIR* dir = ::opendir(where.c_str());
  if (dir == nullptr) {
    throw std::runtime_error("Impossible d'ouvrir le dossier \"" + folder + "\". " + Reason(errno));
  }
  const std::string prefix = where.back() == '/' ? where : where + "/";
  std::vector<FolderEntry> entries;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) is_folder = FolderExists(prefix + name);
    entries.push_back({name, is_folder});
  }
  ::closedir(dir);
  return entries;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace ui
