/*
 * Builds and changes the recent-files list as plain values: nothing is stored here, so the caller
 * must keep the result.
 */
#include "session/recent_files.h"

#include <algorithm>

namespace velmorant {

std::vector<std::string> WithOpened(std::vector<std::string> list, const std::string& path) {
  // Taking the path out first moves a listed file to the front instead of repeating it.
  list = Without(std::move(list), path);
  list.insert(list.begin(), path);
  if (list.size() > kMaxRecentFiles) list.resize(kMaxRecentFiles);
  return list;
}

std::vector<std::string> Without(std::vector<std::string> list, const std::string& path) {
  std::erase(list, path);
  return list;
}

std::vector<std::string> Cleaned(const std::vector<std::string>& list) {
  std::vector<std::string> kept;
  for (const std::string& path : list) {
    // The first of two repeats stays, so the more recent place wins.
    if (path.empty() || std::ranges::find(kept, path) != kept.end()) continue;
    kept.push_back(path);
    if (kept.size() == kMaxRecentFiles) break;
  }
  return kept;
}

std::string RecentFileCaption(std::size_t index, const std::string& path) {
  std::string caption = "&" + std::to_string(index + 1) + " ";
  // Entry 0 with path "a&b" gives "&1 a&&b".
  for (const char c : path) {
    caption += c;
    if (c == '&') caption += '&';
  }
  return caption;
}

}  // namespace velmorant
