#pragma once
// The recent-files list of the file menu: the files opened last, the most
// recent first, each once.
#include <cstddef>
#include <string>
#include <vector>

namespace velmorant {

inline constexpr std::size_t kMaxRecentFiles = 8;
inline constexpr const char* kRecentFilesKey = "recent_files";

// `list` after `path` was opened: first, once, at most kMaxRecentFiles.
std::vector<std::string> WithOpened(std::vector<std::string> list, const std::string& path);
// `list` without `path`.
std::vector<std::string> Without(std::vector<std::string> list, const std::string& path);
// A list as read from the settings, which anything may have changed: empty
// entries and repeats left out, at most kMaxRecentFiles.
std::vector<std::string> Cleaned(const std::vector<std::string>& list);
// The menu caption of entry `index` (from 0): "&1 /folder/demo.bin", with
// any "&" of the path doubled so it shows as itself.
std::string RecentFileCaption(std::size_t index, const std::string& path);

}  // namespace velmorant
