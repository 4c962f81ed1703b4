#include "ui/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ui {

namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void CannotOpen(const std::string& path, const std::string& reason) {
  throw std::runtime_error("Impossible d'ouvrir le fichier \"" + path + "\". " + reason);
}

[[noreturn]] void CannotCreate(const std::string& path, const std::string& reason) {
  throw std::runtime_error("Impossible de créer le fichier \"" + path + "\". " + reason);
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
  // Closes now and reports the error that close itself may give.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

void OpenCheck(const std::string& path, int fd, std::uint64_t max_size, struct stat& info) {
  if (::fstat(fd, &info) != 0) CannotOpen(path, Reason(errno));
  if (S_ISDIR(info.st_mode)) CannotOpen(path, Reason(EISDIR));
  if (!S_ISREG(info.st_mode)) CannotOpen(path, "Ce n'est pas un fichier ordinaire.");
  if (static_cast<std::uint64_t>(info.st_size) > max_size) {
    CannotOpen(path, "Le fichier est trop volumineux (" + std::to_string(info.st_size) +
                         " octets, au plus " + std::to_string(max_size) + ").");
  }
}

// One read(2) into [at, at + room); 0 at the end of the file.
std::size_t ReadSome(const std::string& path, int fd, std::uint8_t* at, std::size_t room) {
  for (;;) {
    const ssize_t got = ::read(fd, at, room);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw std::runtime_error("Erreur de lecture du fichier \"" + path + "\". " + Reason(errno));
  }
}

// Reads until the end of the file; a file that grows past max_size while
// being read is refused like one that was too big from the start. The
// buffer has the size the file had when opened, and the end is found with a
// small probe, so that reading a file never needs twice its size.
Bytes ReadAll(const std::string& path, int fd, std::uint64_t max_size, std::size_t expected) {
  Bytes bytes(expected);
  std::size_t filled = 0;
  for (;;) {
    if (filled < bytes.size()) {
      const std::size_t got = ReadSome(path, fd, bytes.data() + filled, bytes.size() - filled);
      if (got == 0) break;
      filled += got;
      continue;
    }
    std::uint8_t probe[4096];
    const std::size_t got = ReadSome(path, fd, probe, sizeof probe);
    if (got == 0) break;
    if (filled + got > max_size) CannotOpen(path, "Le fichier est trop volumineux.");
    bytes.insert(bytes.end(), probe, probe + got);
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

bool WriteAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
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

}  // namespace

Bytes ReadWholeFile(const std::string& path, std::uint64_t max_size) {
  // Non-blocking so that a named pipe is refused instead of hanging.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) CannotOpen(path, Reason(errno));
  struct stat info {};
  OpenCheck(path, file.Get(), max_size, info);
  return ReadAll(path, file.Get(), max_size, static_cast<std::size_t>(info.st_size));
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  const std::string folder = FolderOrHere(path);
  std::string temp = folder + "." + FileNameOf(path) + ".XXXXXX";
  FileHandle file(::mkostemp(temp.data(), O_CLOEXEC));
  if (file.Get() < 0) CannotCreate(path, Reason(errno));

  int error = 0;
  if (!WriteAll(file.Get(), bytes) || ::fchmod(file.Get(), OrdinaryFileMode()) != 0 || ::fsync(file.Get()) != 0) {
    error = errno;
  }
  if (file.Close() != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    CannotCreate(path, Reason(error));
  }
  SyncFolder(folder);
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
