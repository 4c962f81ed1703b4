#pragma once
// A lock on a file that the system drops when the process that holds it
// ends, however it ends (flock): a folder whose lock can be taken belongs to
// no running program. A process id alone would not tell, ids are reused.
#include <string>

namespace ui {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock on `path` (creating the file) without waiting: an empty
  // lock when another open of the file holds it, in this process or any
  // other. Throws the system's reason when the file cannot be opened.
  static FileLock TryTake(const std::string& path);
  // The same for the file `name` inside the folder open as `folder_fd`; a
  // symbolic link of that name is never followed. `path` names the file in
  // the error.
  static FileLock TryTakeAt(int folder_fd, const std::string& name, const std::string& path);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace ui
