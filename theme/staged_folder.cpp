// Staging of a folder written as one (theme/staged_folder.h).
#include "theme/staged_folder.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/text.h"
#include "ui/file_system.h"

namespace velmorant {

namespace fs = std::filesystem;

std::string MakeStagingFolder(const std::string& out) {
  std::string trimmed = out;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // "/w/a.theme/" gives "/w/.a.theme.XXXXXX". Being beside `out` matters: rename cannot move files
  // across file systems.
  std::string pattern = ui::FolderOf(trimmed) + "." + ui::FileNameOf(trimmed) + ".XXXXXX";
  // mkdtemp writes the chosen letters over the X's in place, so `pattern` then holds the real
  // path.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a folder beside " + EscapedForMessage(out) + ": " + std::strerror(errno));
  return pattern;
}

void RemoveStaging(const std::string& staging) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(staging, error))
    if (entry.is_regular_file(error) && !entry.is_symlink(error)) ::unlink(entry.path().c_str());
  ::rmdir(staging.c_str());
}

std::vector<std::string> MoveIntoPlace(const std::string& staging, const std::string& out,
                                       const std::vector<std::string>& staged) {
  // `out` must not be empty, since its last character is read.
  const std::string folder = out.back() == '/' ? out : out + "/";
  std::vector<std::string> placed;
  for (const std::string& path : staged) placed.push_back(folder + ui::FileNameOf(path));
  // The mask can only be read by setting it, so it is put back at once. mkdtemp makes the folder
  // for its owner alone; a mask of 022 gives the new folder 0755 instead.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (!fs::exists(fs::symlink_status(out))) {
    ::chmod(staging.c_str(), 0777 & ~mask);
    if (::rename(staging.c_str(), out.c_str()) == 0) return placed;
    throw std::runtime_error("cannot make the folder " + EscapedForMessage(out) + ": " + std::strerror(errno));
  }
  for (const std::string& path : placed) ui::CheckWritable(path);
  // Files move in the order given, so the manifest, which ExportTheme lists last, arrives last.
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (::rename(staged[i].c_str(), placed[i].c_str()) != 0)
      throw std::runtime_error("cannot write " + EscapedForMessage(placed[i]) + ": " + std::strerror(errno));
  }
  ::rmdir(staging.c_str());
  return placed;
}

}  // namespace velmorant
