// The recent-files list: newest first, each file once, at most eight.
#include <gtest/gtest.h>

#include "session/recent_files.h"

namespace velmorant {
namespace {

using List = std::vector<std::string>;

// Compares whole lists, so order, duplicates and length are checked together for WithOpened,
// Without and Cleaned, which return the new list instead of changing the one given.
TEST(RecentFilesTest, OpeningPutsTheFileFirstOnceAndKeepsEight) {
  struct Case {
    const char* name;
    List before;
    std::string opened;
    List after;
  };
  const Case cases[] = {
      {"the first", {}, "/a", {"/a"}},
      {"a new one", {"/a", "/b"}, "/c", {"/c", "/a", "/b"}},
      {"one listed", {"/a", "/b", "/c"}, "/c", {"/c", "/a", "/b"}},
      {"the ninth drops the oldest", {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}, "/9",
       {"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
      {"a listed one when full", {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}, "/8",
       {"/8", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WithOpened(c.before, c.opened), c.after) << c.name;
  EXPECT_EQ(Without({"/a", "/b", "/c"}, "/b"), (List{"/a", "/c"}));
  // Eleven entries go in. Dropping the empty text and the second "/a" leaves nine, and the limit
  // of eight then drops "/i", the last.
  EXPECT_EQ(Cleaned({"", "/a", "/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i"}),
            (List{"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h"}));
}

TEST(RecentFilesTest, TheCaptionNumbersTheEntryAndShowsAnAmpersandAsItself) {
  EXPECT_EQ(RecentFileCaption(0, "/w/demo.bin"), "&1 /w/demo.bin");
  // The index counts from 0 and the caption from 1. Only the path's ampersands are doubled, so its
  // two in a row become four.
  EXPECT_EQ(RecentFileCaption(7, "/w/R&D/a&&b.bin"), "&8 /w/R&&D/a&&&&b.bin");
}

}  // namespace
}  // namespace velmorant
