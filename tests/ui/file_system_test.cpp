/*
 * Checks reading, writing and listing on the real file system, inside temporary folders. Errors
 * are mostly compared as whole messages, including the system's reason where there is one. Much of
 * it guards one rule: a write either replaces a file completely or leaves the old file as it was,
 * with no stray temporary beside it. Tests that need a size limit or another user fork a child,
 * whose exit code carries the verdict, so that the test process itself stays unchanged. InputFile
 * is tested for ranges, overlapping pieces and the follower that gets the bytes in order.
 */
#include "ui/file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "temp_folder.h"

namespace ui {
namespace {

using ui_test::TempFolder;

// "(no error)" matches none of the expected messages, so an action that does not throw fails the
// comparison. Exceptions outside std::runtime_error pass through and fail the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no error)";
}

// Sorted because a folder is listed in no set order. Hidden entries are included, so a leftover
// temporary file shows up even with a dot name.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : ListFolder(folder)) names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// Gives 1, 8, 15 and so on, wrapping at 256. The sequence repeats after 256 bytes, so data shifted
// by less than that does not match.
Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

TEST(ReadWholeFileTest, ErrorsNameTheFileAndGiveTheReason) {
  TempFolder dir;
  WriteWholeFile(dir / "big.bin", Bytes(11, 0));
  struct Case {
    std::string path;
    std::uint64_t max_size;
    std::string message;
  };
  const Case cases[] = {
      {dir / "missing.bin", 100,
       "Impossible d'ouvrir le fichier \"" + dir / "missing.bin" + "\". No such file or directory"},
      {dir.Path(), 100, "Impossible d'ouvrir le fichier \"" + dir.Path() + "\". Is a directory"},
      {dir / "big.bin", 10,
       "Impossible d'ouvrir le fichier \"" + dir / "big.bin" +
           "\". Le fichier est trop volumineux (11 octets, au plus 10)."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { ReadWholeFile(c.path, c.max_size); }), c.message);
  }
  // The bound is inclusive: 11 bytes are refused at 10 and read at 11.
  EXPECT_EQ(ReadWholeFile(dir / "big.bin", 11).size(), 11u);
}

TEST(WriteWholeFileTest, WritesExactlyTheBytesWithOrdinaryPermissions) {
  TempFolder dir;
  // Fixes the mask for the expected mode, 0666 without 022 being 0644. It belongs to the whole
  // process, so the old one is put back at the end.
  const mode_t old_mask = ::umask(022);
  const std::string path = dir / "out.bin";
  // From long to short, so an old tail left in the file would show.
  for (std::size_t size : {std::size_t{200000}, std::size_t{3}, std::size_t{0}}) {
    const Bytes bytes = Pattern(size);
    WriteWholeFile(path, bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes) << size;
  }
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"out.bin"}));  // no temporary left
  ::umask(old_mask);
}

TEST(WriteWholeFileTest, FailureLeavesNoFileBehind) {
  TempFolder dir;
  const std::string path = dir / "no folder/out.bin";
  EXPECT_EQ(ErrorOf([&] { WriteWholeFile(path, Bytes{1, 2, 3}); }),
            "Impossible de créer le fichier \"" + path + "\". No such file or directory");
  EXPECT_TRUE(NamesIn(dir.Path()).empty());
}

// A write that runs out of room half way (here: a file-size limit, which even
// root cannot pass) must leave the good file that was there as it was.
TEST(WriteWholeFileTest, FailedWriteKeepsTheExistingFileIntact) {
  TempFolder dir;
  const std::string path = dir / "firmware_NEW_GUI.bin";
  const Bytes good = Pattern(1000);
  WriteWholeFile(path, good);

  // In a child because the limit holds for the whole process, and an ordinary user cannot raise a
  // hard limit again.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child ignores SIGXFSZ, which would otherwise kill it, so the write returns an error
  // instead. It leaves by _exit, which skips destructors, so dir stays the parent's to clean up.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string expected = "Impossible de créer le fichier \"" + path + "\". File too large";
    const std::string got = ErrorOf([&] { WriteWholeFile(path, Pattern(100000)); });
    ::_exit(got == expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code; this stops the test before one is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write did not report the expected error";
  EXPECT_EQ(ReadWholeFile(path), good);
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"firmware_NEW_GUI.bin"}));
}

TEST(WriteWholeFileTest, AFolderInTheWayIsReportedAndKept) {
  TempFolder dir;
  ASSERT_TRUE(CreateFolder(dir / "Picture"));
  EXPECT_EQ(ErrorOf([&] { WriteWholeFile(dir / "Picture", Bytes{1}); }),
            "Impossible d'écrire le fichier \"" + dir / "Picture" + "\". Ce n'est pas un fichier ordinaire.");
  EXPECT_TRUE(FolderExists(dir / "Picture"));
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"Picture"}));
}

// A small file goes in small pieces, an image past kLargeFileSize in large
// ones.
TEST(InputFileTest, ReadsRangesAndScansInOverlappingPieces) {
  struct Case {
    std::size_t file_size;
    std::size_t piece;
  };
  // 100 bytes past two pieces need a third, short one; 100 bytes past kLargeFileSize bring in the
  // large piece size.
  const Case cases[] = {{2 * InputFile::kPieceSize + 100, InputFile::kPieceSize},
                        {InputFile::kLargeFileSize + 100, InputFile::kLargePieceSize}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_size);
    TempFolder dir;
    const std::size_t piece = c.piece;
    const Bytes bytes = Pattern(c.file_size);
    WriteWholeFile(dir / "image.bin", bytes);
    const InputFile file(dir / "image.bin");
    EXPECT_EQ(file.Size(), bytes.size());
    EXPECT_EQ(file.PieceSize(), piece);
    // Crosses a piece boundary: two bytes before it, three after.
    EXPECT_EQ(file.Read(piece - 2, 5), Bytes(bytes.begin() + piece - 2, bytes.begin() + piece + 3));
    EXPECT_EQ(file.Read(bytes.size() - 3, 10), Bytes(bytes.end() - 3, bytes.end()));  // clipped
    EXPECT_TRUE(file.Read(bytes.size() + 5, 10).empty());

    // Each piece starts `overlap` bytes before the end of the one before,
    // and together they give the file from the offset on.
    Bytes joined;
    std::vector<std::uint64_t> starts;
    file.Scan(10, 3, [&](std::uint64_t at, const std::uint8_t* data, std::size_t size) {
      // starts holds the pieces seen so far, so the first is due at 10 and the second at 10 +
      // piece - 3.
      EXPECT_EQ(at, 10 + starts.size() * (piece - 3));
      starts.push_back(at);
      // starts already counts this piece: size 1 means the first, taken whole; later ones lose the
      // 3 bytes they repeat.
      joined.insert(joined.end(), data + (starts.size() == 1 ? 0 : 3), data + size);
      return true;
    });
    // Makes sure the overlap was tried more than once. In the small file the starts are 10, piece
    // + 7 and 2 * piece + 4.
    EXPECT_GE(starts.size(), 3u);
    EXPECT_EQ(joined, Bytes(bytes.begin() + 10, bytes.end()));

    int pieces = 0;
    file.Scan(0, 0, [&](std::uint64_t, const std::uint8_t*, std::size_t) { return ++pieces < 2; });
    EXPECT_EQ(pieces, 2);  // stopped when asked
  }
}

// Whatever order the reads come in, the follower gets the file from its
// first byte once and in order: a read past a gap gives it nothing until
// the gap is read, and FollowToEnd reads only what is left.
TEST(InputFileTest, AFollowerGetsEveryByteOnceInOrder) {
  const std::size_t piece = InputFile::kPieceSize;
  const Bytes bytes = Pattern(3 * piece + 5);
  using Reads = std::function<void(const InputFile&)>;
  struct Case {
    const char* name;
    Reads reads;
  };
  const auto scan_until = [](const InputFile& file, std::uint64_t from, std::size_t overlap, int pieces) {
    // Takes the given number of pieces and then stops the scan; 100 is more than the file has, so
    // that case runs to the end.
    file.Scan(from, overlap, [&](std::uint64_t, const std::uint8_t*, std::size_t) { return --pieces > 0; });
  };
  const Case cases[] = {
      {"no read before FollowToEnd", [](const InputFile&) {}},
      {"overlapping pieces, then reads that go on from them",
       [&](const InputFile& file) {
         // These two pieces cover the bytes up to 2 * piece - 3. The next read lies inside that
         // and adds nothing; the one after it starts exactly where they end.
         scan_until(file, 0, 3, 2);
         file.Read(piece + 10, 200);
         file.Read(2 * piece - 3, 100);
       }},
      {"a read past a gap, then the gap",
       [&](const InputFile& file) {
         file.Read(2 * piece, 50);
         file.Read(0, piece);
         // Covers 100 to piece + 100, of which only the last 100 bytes are new to the follower.
         scan_until(file, 100, 0, 1);
       }},
      {"reads behind what was followed", [&](const InputFile& file) {
         file.Read(0, 2 * piece);
         file.Read(5, 10);
         scan_until(file, 0, 0, 1);
       }},
      {"the whole file", [&](const InputFile& file) { scan_until(file, 0, 0, 100); }},
  };
  TempFolder dir;
  WriteWholeFile(dir / "image.bin", bytes);
  for (const Case& c : cases) {
    InputFile file(dir / "image.bin");
    Bytes seen;
    file.Follow([&](const std::uint8_t* data, std::size_t size) { seen.insert(seen.end(), data, data + size); });
    c.reads(file);
    // At this point seen may be any prefix of the file. The shorter length as the end makes a seen
    // longer than the file fail instead of reading past bytes.
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), bytes.begin(), bytes.begin() + std::min(seen.size(), bytes.size())))
        << c.name;
    file.FollowToEnd();
    EXPECT_EQ(seen, bytes) << c.name;
  }
}

TEST(InputFileTest, RefusesWhatReadWholeFileRefuses) {
  TempFolder dir;
  WriteWholeFile(dir / "big.bin", Bytes(11, 0));
  const std::string path = dir / "big.bin";
  EXPECT_EQ(ErrorOf([&] { InputFile(path, 10); }),
            "Impossible d'ouvrir le fichier \"" + path + "\". Le fichier est trop volumineux (11 octets, au plus 10).");
  EXPECT_EQ(ErrorOf([&] { InputFile(dir.Path()); }),
            "Impossible d'ouvrir le fichier \"" + dir.Path() + "\". Is a directory");
}

TEST(WritePatchedCopyTest, CopiesTheFileWithThePatchOverIt) {
  TempFolder dir;
  const std::size_t piece = InputFile::kPieceSize;
  const Bytes image = Pattern(3 * piece + 7);
  WriteWholeFile(dir / "image.bin", image);
  const InputFile in(dir / "image.bin");
  // Longer than a piece, so it crosses a piece boundary at any offset.
  const Bytes patch(piece + 5, 0xAB);
  // At the start, then from the last byte of the first piece into the third, then flush with the
  // end.
  for (std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{piece - 1}, std::uint64_t{image.size() - patch.size()}}) {
    WritePatchedCopy(dir / "out.bin", in, offset, patch);
    Bytes expected = image;
    std::copy(patch.begin(), patch.end(), expected.begin() + static_cast<std::ptrdiff_t>(offset));
    EXPECT_EQ(ReadWholeFile(dir / "out.bin"), expected) << offset;
  }
  // Over the file it copies: the copy is read from the file as it was opened.
  const InputFile same(dir / "out.bin");
  // Source and target are one name here. This works as long as the new content is written apart
  // and takes the name afterwards; emptying out.bin in place would destroy what same still has to
  // read.
  WritePatchedCopy(dir / "out.bin", same, 1, Bytes{1, 2});
  Bytes expected = ReadWholeFile(dir / "image.bin");
  // out.bin already held the patch from the loop's last turn, at its end, so that belongs in the
  // expected bytes too.
  std::copy(patch.begin(), patch.end(), expected.end() - static_cast<std::ptrdiff_t>(patch.size()));
  expected[1] = 1;
  expected[2] = 2;
  EXPECT_EQ(ReadWholeFile(dir / "out.bin"), expected);
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"image.bin", "out.bin"}));
}

// A read error half way through the copy leaves no temporary file and the
// file that was there as it was.
TEST(WritePatchedCopyTest, AFailedReadLeavesNothingBehind) {
  TempFolder dir;
  const Bytes good = Pattern(100);
  WriteWholeFile(dir / "out.bin", good);
  WriteWholeFile(dir / "image.bin", Pattern(InputFile::kPieceSize + 10));
  // The bound equals the size at this moment, so opening passes; the growth below is what breaks
  // it.
  const InputFile in(dir / "image.bin", InputFile::kPieceSize + 10);
  // The file grows past the bound given when it was opened.
  {
    std::FILE* grow = std::fopen((dir / "image.bin").c_str(), "ab");
    ASSERT_NE(grow, nullptr);
    const Bytes more(InputFile::kPieceSize, 1);
    std::fwrite(more.data(), 1, more.size(), grow);
    std::fclose(grow);
  }
  // The error names the source, image.bin, although the call was to write out.bin.
  EXPECT_EQ(ErrorOf([&] { WritePatchedCopy(dir / "out.bin", in, 0, Bytes{1}); }),
            "Impossible d'ouvrir le fichier \"" + dir / "image.bin" + "\". Le fichier est trop volumineux.");
  EXPECT_EQ(ReadWholeFile(dir / "out.bin"), good);
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"image.bin", "out.bin"}));
}

TEST(WriteWholeFileTest, AReplacedFileKeepsItsPermissionBits) {
  TempFolder dir;
  const mode_t old_mask = ::umask(022);
  const std::string path = dir / "script.GUI";
  // 0600 must not widen, and 0664 must keep the group's write bit, which the mask 022 would clear
  // from a newly created file.
  for (const mode_t mode : {0600u, 0640u, 0755u, 0664u}) {
    WriteWholeFile(path, Bytes{1});
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    WriteWholeFile(path, Bytes{2, 3});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(ReadWholeFile(path), (Bytes{2, 3}));
  }
  ::umask(old_mask);
}

// A read-only file in a folder anyone may write to: opening it for writing
// would fail, so replacing it must fail the same way and leave it as it was.
// Run as an ordinary user, since root may write anything.
TEST(WriteWholeFileTest, AFileThatCannotBeWrittenIsReportedAsAnOpenWouldReportIt) {
  TempFolder dir;
  // Lets an unprivileged child create files here, so the folder is not what refuses the write: the
  // file's own 0444 has to be.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  const std::string path = dir / "demo_NEW_GUI.bin";
  WriteWholeFile(path, Bytes{7, 7});
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, since after the change of user the right to change the group is gone.
    // Code 2 tells a failed switch from a wrong message.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    // A real open supplies the expected reason, so the test does not fix its wording. errno is
    // read at once, before another call can change it.
    const int direct = ::open(path.c_str(), O_WRONLY);
    const std::string reason = direct < 0 ? std::strerror(errno) : "(opened)";
    const std::string expected = "Impossible de créer le fichier \"" + path + "\". " + reason;
    const std::string got = ErrorOf([&] { WriteWholeFile(path, Bytes{1, 2, 3}); });
    ::_exit(direct < 0 && got == expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail as opening the file would";
  EXPECT_EQ(ReadWholeFile(path), (Bytes{7, 7}));
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"demo_NEW_GUI.bin"}));
}

TEST(CreateWholeFileTest, WritesANewFileButNeverReplacesAnything) {
  TempFolder dir;
  const mode_t old_mask = ::umask(022);
  // True means created and false means the name is taken; another failure, such as the missing
  // folder below, throws.
  EXPECT_TRUE(CreateWholeFile(dir / "palette.bmp", Bytes{1, 2}));
  WriteWholeFile(dir / "taken.bmp", Bytes{9});
  // The link's target does not exist, so a check that follows links would call the name free. It
  // is taken all the same, and nothing may appear at the target.
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling.bmp").c_str()), 0);
  ASSERT_TRUE(CreateFolder(dir / "folder.bmp"));

  for (const char* taken : {"palette.bmp", "taken.bmp", "dangling.bmp", "folder.bmp"})
    EXPECT_FALSE(CreateWholeFile(dir / taken, Bytes{5, 5, 5})) << taken;

  EXPECT_EQ(ReadWholeFile(dir / "palette.bmp"), (Bytes{1, 2}));
  EXPECT_EQ(ReadWholeFile(dir / "taken.bmp"), (Bytes{9}));
  EXPECT_FALSE(FileExists(dir / "nowhere"));
  struct stat info {};
  ASSERT_EQ(::stat((dir / "palette.bmp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(info.st_nlink, 1u);  // no second name left behind
  EXPECT_EQ(NamesIn(dir.Path()),
            (std::vector<std::string>{"dangling.bmp", "folder.bmp", "palette.bmp", "taken.bmp"}));
  EXPECT_EQ(ErrorOf([&] { CreateWholeFile(dir / "none/palette.bmp", Bytes{1}); }),
            "Impossible de créer le fichier \"" + dir / "none/palette.bmp" + "\". No such file or directory");
  ::umask(old_mask);
}

TEST(FolderTest, ListsEveryEntryIncludingHiddenOnesWithoutDots) {
  TempFolder dir;
  WriteWholeFile(dir / "a.bmp", {});
  WriteWholeFile(dir / ".hidden.bmp", {});
  ASSERT_TRUE(CreateFolder(dir / "sub.bmp"));
  ASSERT_EQ(::symlink((dir / "sub.bmp").c_str(), (dir / "link").c_str()), 0);
  std::vector<FolderEntry> entries = ListFolder(dir.Path());
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  // Four, so . and .. are left out and the link to a folder is kept. ASSERT because the loop below
  // indexes expected, which has four entries.
  ASSERT_EQ(entries.size(), 4u);
  const std::pair<std::string, bool> expected[] = {
      {".hidden.bmp", false}, {"a.bmp", false}, {"link", true}, {"sub.bmp", true}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].first);
    EXPECT_EQ(entries[i].is_folder, expected[i].second) << entries[i].name;
  }
  // Empty and missing differ: no entries for the one, an exception for the other.
  EXPECT_EQ(ListFolder(dir / "sub.bmp").size(), 0u);
  EXPECT_THROW(ListFolder(dir / "none"), std::runtime_error);
}

TEST(FolderTest, ExistenceTestsAndFolderCreation) {
  TempFolder dir;
  WriteWholeFile(dir / "file", {});
  EXPECT_TRUE(FileExists(dir / "file"));
  EXPECT_FALSE(FolderExists(dir / "file"));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_TRUE(FolderExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir / "none"));
  // A trailing slash is accepted. False covers both a folder already there and a missing parent,
  // so a caller that must tell them apart needs a further check.
  EXPECT_TRUE(CreateFolder(dir / "Velmorant/"));
  EXPECT_FALSE(CreateFolder(dir / "Velmorant"));  // already there
  EXPECT_FALSE(CreateFolder(dir / "x/y"));        // one level only
  EXPECT_TRUE(FolderExists(dir / "Velmorant"));
}

TEST(PathTest, FolderAndFileNameSplitAtTheLastSlash) {
  // The folder part keeps its slash, so folder and name joined give the path back. A path ending
  // in a slash has an empty name, one without a slash an empty folder.
  const std::array<std::array<std::string, 3>, 5> cases{{
      {"dir/sub/name.ext", "dir/sub/", "name.ext"},
      {"/root.bin", "/", "root.bin"},
      {"plain.GUI", "", "plain.GUI"},
      {"dir/", "dir/", ""},
      {"", "", ""},
  }};
  for (const auto& [path, folder, name] : cases) {
    EXPECT_EQ(FolderOf(path), folder) << path;
    EXPECT_EQ(FileNameOf(path), name) << path;
  }
}

}  // namespace
}  // namespace ui
