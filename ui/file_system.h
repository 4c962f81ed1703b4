#pragma once
// The file operations of the program. Errors are std::runtime_error whose
// message names the file and gives the system's reason.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

using Bytes = std::vector<std::uint8_t>;

// What a command reads whole at most: firmware images hold their GUI block
// in a 64 KiB slot, so this only keeps a stranger's file from taking more
// memory than the editor can spare.
inline constexpr std::uint64_t kMaxReadSize = std::uint64_t{128} << 20;

// Reads the whole file. Refuses files over max_size bytes with a clear error.
Bytes ReadWholeFile(const std::string& path, std::uint64_t max_size = kMaxReadSize);

// Writes the whole file safely: the bytes go to a temporary file in the same
// folder, are flushed, and then replace the target in one step, so a failed
// write never leaves a half-written file in place of a good one.
void WriteWholeFile(const std::string& path, const Bytes& bytes);

bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
// Creates one folder; returns false when it could not (the caller decides).
bool CreateFolder(const std::string& path);

struct FolderEntry {
  std::string name;
  bool is_folder = false;
};
// The folder's entries in the order the file system lists them, hidden ones
// included, without "." and "..".
std::vector<FolderEntry> ListFolder(const std::string& folder);

// "dir/sub/" of "dir/sub/name.ext", and "name.ext".
std::string FolderOf(const std::string& path);
std::string FileNameOf(const std::string& path);

}  // namespace ui
