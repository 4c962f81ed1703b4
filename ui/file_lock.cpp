#include "ui/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ui {

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Close-on-exec: a program this one starts must not keep the lock alive.
FileLock FileLock::TryTake(const std::string& path) { return TryTakeAt(AT_FDCWD, path, path); }

FileLock FileLock::TryTakeAt(int folder_fd, const std::string& name, const std::string& path) {
  const int fd = ::openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    throw std::runtime_error("Impossible d'ouvrir le fichier \"" + path + "\". " + std::strerror(errno));
  }
  // Non-blocking open and this check: a pipe or a device planted as the
  // lock neither hangs the start nor is locked.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw std::runtime_error("Impossible d'ouvrir le fichier \"" + path + "\". " + std::strerror(EINVAL));
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return FileLock();
    throw std::runtime_error("Impossible d'ouvrir le fichier \"" + path + "\". " + std::strerror(error));
  }
  return FileLock(fd);
}

void FileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace ui
