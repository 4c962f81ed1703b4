#pragma once
// The file operations of the program. Errors are std::runtime_error whose
// message names the file and gives the system's reason.
#include <cstdint>
#include <functional>
#include <optional>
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

// What tells whether a file changed since it was read: its size and the
// time of its last change, in nanoseconds since 1970. None when the file
// cannot be reached.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// Takes a file's bytes in order, a piece at a time.
using ByteSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

// A file opened for reading in pieces, for commands that need only part of a
// large file: nothing is held but the pieces asked for, so a 64 MiB image
// costs what copying it through a small buffer costs.
class InputFile {
 public:
  // Opens and checks the file as ReadWholeFile does.
  explicit InputFile(const std::string& path, std::uint64_t max_size = kMaxReadSize);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& Path() const { return path_; }
  // The size when opened.
  std::uint64_t Size() const { return size_; }
  // The size and time when opened.
  FileStamp Stamp() const { return stamp_; }
  // Up to `length` bytes from `offset`; fewer where the file ends.
  Bytes Read(std::uint64_t offset, std::size_t length) const;
  // Hands the file from `offset` to its end to `visit` in pieces of at most
  // PieceSize() bytes, each overlapping the one before by `overlap` bytes (so
  // that a search sees what straddles two pieces), until `visit` returns
  // false. A file that grows past the maximum size while read is refused.
  //
  // A file of up to kLargeFileSize bytes goes in kPieceSize pieces, a larger
  // one in kLargePieceSize pieces: each fresh page of the buffer costs a
  // fault, each piece a system call, and a large image has many pieces.
  static constexpr std::size_t kPieceSize = 64 << 10;
  static constexpr std::size_t kLargePieceSize = 256 << 10;
  static constexpr std::uint64_t kLargeFileSize = 8 << 20;
  std::size_t PieceSize() const { return size_ > kLargeFileSize ? kLargePieceSize : kPieceSize; }
  void Scan(std::uint64_t offset, std::size_t overlap,
            const std::function<bool(std::uint64_t at, const std::uint8_t* data, std::size_t size)>& visit) const;

  // From now on every byte of the file goes to `sink` once, in order from
  // the first, as Read and Scan reach it: a hash of the whole file is made
  // from the bytes a command reads anyway, not by reading the file again.
  // FollowToEnd then reads what they left, to the end of the file; its
  // errors are those of Scan.
  void Follow(ByteSink sink);
  void FollowToEnd() const;

 private:
  // Hands on what [at, at + size) adds to the bytes followed so far.
  void Followed(std::uint64_t at, const std::uint8_t* data, std::size_t size) const;

  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t max_size_ = 0;
  FileStamp stamp_;
  ByteSink sink_;
  mutable std::uint64_t followed_ = 0;  // the bytes before it went to sink_
};

// Writes `path` safely (as WriteWholeFile) as a copy of `from` with `patch`
// over its bytes from `offset` on, streamed through a small buffer.
void WritePatchedCopy(const std::string& path, const InputFile& from, std::uint64_t offset, const Bytes& patch);

// Writes the whole file safely: the bytes go to a temporary file in the same
// folder, are flushed, and then replace the target in one step, so a failed
// write never leaves a half-written file in place of a good one.
void WriteWholeFile(const std::string& path, const Bytes& bytes);

// An output is written only where nothing bears its name yet, over an
// ordinary file, or through a symbolic link into the ordinary file it leads
// to (the link kept). A pipe, a device, a socket, a folder or a link leading
// nowhere throws "Impossible d'écrire le fichier ... Ce n'est pas un fichier
// ordinaire." WriteWholeFile and WritePatchedCopy check it themselves;
// commands call this to refuse before any work.
void CheckWritable(const std::string& path);

// The stamp of what bears the name now.
std::optional<FileStamp> StampOf(const std::string& path);

// Whether the two names lead to the same file (links followed); false when
// either cannot be reached.
bool SameFile(const std::string& a, const std::string& b);

// Writes a new file as WriteWholeFile does, but never in the place of
// anything: false, with nothing written, when the name is taken (by a file,
// a folder, a symbolic link even to nowhere), also when it was taken while
// the bytes were being written.
bool CreateWholeFile(const std::string& path, const Bytes& bytes);

bool FolderExists(const std::string& path);
bool FileExists(const std::string& path);
// Creates one folder; returns false when it could not (the caller decides).
bool CreateFolder(const std::string& path);
// Creates the folder and the folders above it that are missing, each new one
// readable by its owner only; throws the system's reason when it cannot.
void CreatePrivateFolders(const std::string& path);
// Removes the folder and everything in it; false, with what could be
// removed gone, when some of it could not be. A symbolic link is removed,
// never followed.
bool RemoveFolderTree(const std::string& path);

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
