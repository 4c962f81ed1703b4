/*
 * Puts a fuzz input on disk for code that reads files. The first WriteInput call makes a folder
 * for the process and later calls reuse it, so a repeated name overwrites the earlier file. A
 * failed write goes to Fail, whose abort skips the exit handler and so leaves the folder behind.
 */
#include "fuzz/fuzz_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace velmorant::fuzz {
namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
}

const std::string& MakeFolder() {
  std::string& folder = Folder();
  if (!folder.empty()) return folder;
  std::string pattern = (std::filesystem::temp_directory_path() / "velmorant-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make a temporary folder");
  folder = pattern + "/";
  // The folder string was constructed before this registration, so at exit the removal runs before
  // the string is destroyed.
  std::atexit(RemoveFolder);
  return folder;
}

}  // namespace

std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = MakeFolder() + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("cannot write the input file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put <= 0) Fail("cannot write the input file");
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
  return path;
}

void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace velmorant::fuzz
