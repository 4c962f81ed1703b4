// The recovery copy of unsaved edits and its offer after a run that died,
// and the recent-files list, through the real window on the headless
// backend. Each test keeps its copies and settings in a folder of its own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "editor_fixture.h"
#include "sanitizers.h"
#include "session/recovery_folder.h"
#include "theme/pixel_hash.h"
#include "ui/message_text.h"
#include "ui/settings.h"

namespace velmorant::testing {
namespace {

namespace fs = std::filesystem;

// The tests work on copies of this file in their temporary folder, so a test may change or delete
// its file without harm to the sample.
const std::string kSample = std::string(VELMORANT_SAMPLES_DIR) + "/demo.bin";

// What compile would write, and the choices that it does not write.
struct Kept {
  Bytes script;
  std::array<std::uint32_t, 256> display{};
  // The palette index picked as transparent: a right click on swatch 7 leaves 7 here.
  std::intptr_t transparent_tag = 0;
  ui::Colour transparent_fill = 0;
  bool transparent_checked = false;
  int shown = -1;
  // The comparison takes in every member, so a member added later is compared too, provided KeptOf
  // fills it.
  bool operator==(const Kept&) const = default;
};

Kept KeptOf(TformVelmorantEditor& form, EditorState& state) {
  // The script is assembled from the live state, not read from a file, so the result holds edits
  // that were not compiled yet. The values follow the order of the members of Kept.
  return {AssembleScriptOf(state.Graphics, state.GraphicCount, state.PaletteEntries, state.Script),
          state.DisplayPalette, form.shpTranColor->Tag(), form.shpTranColor->BrushColour(), form.chkUseTranColor->Checked(),
          form.ListGraphics->ItemIndex()};
}

// The run folders under `root`.
std::vector<std::string> RunFolders(const std::string& root) {
  std::vector<std::string> folders;
  // A root that was not made yet counts as one without folders; iterating over it would throw.
  if (!fs::exists(root)) return folders;
  for (const auto& entry : fs::directory_iterator(root)) folders.push_back(entry.path().filename().string());
  // The order of a directory listing is unspecified; sorted names can be compared with a written
  // list.
  std::sort(folders.begin(), folders.end());
  return folders;
}

// The fixture's window plays the run that dies or the one still alive, and NextStart the start
// after it; both are given the same root, which is how the second finds what the first left.
class RecoveryTest : public EditorTest {
 protected:
  RecoveryTest() : root(temp / "state/velmorant-editor/recovery/") {
    // The session begins before anything is opened, but no run folder exists until there is an
    // unsaved edit to write.
    form.KeepSession(settings, root);
    fs::copy_file(kSample, temp / "demo.bin");
  }

  void OpenDemo() {
    Open(temp / "demo.bin");
    form.mnuChecksharedcolor->SetChecked(false);
  }
  // Three kinds of edits: a colour of the view, the transparent pick, and
  // a pencil stroke in the zoom window; then another graphic is shown.
  void Edit() {
    // The answer is queued before the click, because the colour dialog opens while the click is
    // handled and takes its answer from the queue.
    backend.QueueColour(0x123456);
    backend.MouseDown(*form.ImageGFX, ui::kLeft, state.DrawnLeft + state.DrawnWidth / 2, state.DrawnTop + state.DrawnHeight / 2);
    backend.MouseDown(*state.Swatches[7], ui::kRight);
    backend.Choose(*form.mnuGFXZoom);
    ASSERT_TRUE(backend.PressKey(form.Zoom().Form(), "B"));
    ui::ScrollCanvas& canvas = *form.Zoom().imgZoom;
    // Press, move and release make up a single stroke, from (12, 12) to (60, 20) in the canvas's
    // coordinates.
    backend.MouseDown(canvas, ui::kLeft, 12, 12);
    backend.MouseMove(canvas, 60, 20, ui::kLeft);
    backend.MouseUp(canvas, ui::kLeft, 60, 20);
    // The selection is moved as the last step, so that the index 4 has to come back from the copy
    // along with the edits.
    backend.Select(*form.ListGraphics, 4);
  }
  // A copy of this window's document in a folder as a run that died leaves
  // it: unlocked.
  std::string LeaveDeadRun(const std::string& name) {
    // The copy is encoded from the window's present state and not taken from its own run folder,
    // so no later task has to run first. Calling this again with the same name replaces the copy.
    const std::string folder = root + name + "/";
    fs::create_directories(folder);
    const Bytes copy = EncodeRecoveryCopy(form.TakeRecoveryCopy());
    temp.Write("copy", copy);
    fs::copy_file(temp / "copy", folder + kRecoveryCopyName, fs::copy_options::overwrite_existing);
    return folder;
  }
  // Needs a caption that is not empty, as front() of an empty string is undefined.
  bool Marked() { return form.Form().Caption().front() == '*'; }

  ui::MemorySettings settings;
  std::string root;
};

// A second window, as the next start of the program would make it.
struct NextStart : EditorWindow<ui::HeadlessBackend> {
  ui::MemorySettings settings;
  explicit NextStart(const std::string& root) {
    // The hook is set before the session starts, so texts shown during KeepSession are checked for
    // an English form as well.
    backend.text_hook = [](const std::string& text) {
      EXPECT_TRUE(ui::EnglishOf(text)) << "no English for \"" << text << "\"";
    };
    form.KeepSession(settings, root);
  }
  void Offer(std::vector<ui::MsgAnswer> answers) {
    // The answers have to wait in the queue before the question comes up, since the dispatch below
    // does not return until it is answered. An empty list is for starts that should ask nothing.
    for (ui::MsgAnswer a : answers) backend.QueueAnswer(a);
    app.Dispatch([&] { form.OfferRecovery(); });
  }
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    // Messages with other buttons, such as error boxes, are left out, so a count of questions is
    // not disturbed by them.
    for (const ui::MessageRecord& m : backend.Messages())
      if (m.buttons == ui::MsgButtons::RecoverDiscardLater) texts.push_back(m.text);
    return texts;
  }
};

// Opens `path` in `window` and recolours a pixel of the view: an unsaved edit.
void OpenAndEdit(EditorWindow<ui::HeadlessBackend>& window, const std::string& path) {
  // The queued path answers the file dialog that the menu item opens.
  window.backend.QueueFile(path);
  window.backend.Choose(*window.form.mnuLoadFirmware);
  window.form.mnuChecksharedcolor->SetChecked(false);
  window.backend.QueueColour(0x123456);
  window.backend.MouseDown(*window.form.ImageGFX, ui::kLeft, window.state.DrawnLeft + window.state.DrawnWidth / 2,
                           window.state.DrawnTop + window.state.DrawnHeight / 2);
  // A failed ASSERT leaves this helper only; the calling test records the failure and goes on.
  ASSERT_TRUE(window.form.HasUnsavedEdits());
}

// The hour and minute may be any digits, but the match covers the whole text: a question with a
// note after the question mark must be cut first.
const std::regex kQuestion(R"(Recover the unsaved changes to demo\.bin from \d\d:\d\d\?)");

TEST_F(RecoveryTest, AfterSigkillRecoverGivesBackWhatCompileWouldWriteAndTheTransparentPick) {
  // The pipe carries one word from the child to the parent, which waits for it before it kills, so
  // the copy is on disk by then.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The fork duplicates the fixture's window with its session, so the child can edit it while the
  // parent's own window stays untouched.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child is a run of the program: its copy of this window edits,
    // lets its recovery copy be written, tells what it holds, and waits to
    // be killed.
    close(ends[0]);
    {
      std::string report = "ready";
      OpenDemo();
      Edit();
      // Running a task may schedule another, so this goes on until a round finds none.
      while (backend.RunLaterTasks() > 0) {
      }
      // Any error box, a title without its "*" or a missing run folder turns the report into "no
      // copy", which fails the test in the parent.
      if (!backend.ErrorBoxes().empty() || !Marked() || form.Recovery()->Folder().empty()) report = "no copy";
      // What the child holds is lost with the process, so the parent gets it through files to
      // compare with.
      const Kept kept = KeptOf(form, state);
      temp.Write("expected.script", kept.script);
      std::ofstream choices(temp / "expected.choices");
      // The parent reads these fields back in the same order: tag, fill, checked, shown, then the
      // 256 colours, parted by blanks.
      choices << kept.transparent_tag << " " << kept.transparent_fill << " " << kept.transparent_checked << " "
              << kept.shown;
      for (const std::uint32_t colour : kept.display) choices << " " << colour;
      // SIGKILL gives no chance to flush, so the stream is closed before the parent is told that
      // it may kill.
      choices.close();
      (void)!write(ends[1], report.data(), report.size());
      // The child must not return into the test runner, or the rest of the tests would run twice.
      // pause() comes back after a handled signal, hence the loop.
      for (;;) pause();
    }
  }
  // With the parent's write end open, read would block for good if the child died without a word;
  // closed, it gets the end of the pipe and returns 0.
  close(ends[1]);
  // One byte more than read may fill, and all zero, so the text is always terminated.
  char said[16] = {};
  const ssize_t got = read(ends[0], said, sizeof said - 1);
  close(ends[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // A child that ended in any other way had a chance to clean up, and would prove nothing about a
  // killed run.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // read gives -1 on failure; raised to 0, it makes an empty string that fails the comparison, not
  // a huge length.
  ASSERT_EQ(std::string(said, std::max<ssize_t>(got, 0)), "ready");

  Kept expected;
  expected.script = temp.Read("expected.script");
  std::ifstream choices(temp / "expected.choices");
  choices >> expected.transparent_tag >> expected.transparent_fill >> expected.transparent_checked >> expected.shown;
  for (std::uint32_t& colour : expected.display) choices >> colour;
  // 7 and 4 are the swatch and the graphic chosen by Edit. They also catch files that could not be
  // read, which would leave other values here.
  EXPECT_EQ(expected.transparent_tag, 7);
  EXPECT_EQ(expected.shown, 4);
  // The parent's window made no edit and so has no folder; the one found is the child's.
  ASSERT_EQ(RunFolders(root).size(), 1u);
  const std::string dead = RunFolders(root)[0];

  NextStart next(root);
  next.Offer({ui::MsgAnswer::Recover});
  ASSERT_EQ(next.Questions().size(), 1u);
  EXPECT_TRUE(std::regex_match(next.Questions()[0], kQuestion)) << next.Questions()[0];
  EXPECT_TRUE(next.backend.ErrorBoxes().empty());
  EXPECT_TRUE(KeptOf(next.form, next.state) == expected);
  // Laid over the original: its header, its name for the outputs; unsaved,
  // and nothing to undo.
  EXPECT_EQ(next.form.lblName->Caption(), "Name : Velmorant");
  EXPECT_EQ(next.state.WorkFolder, temp.Path());
  EXPECT_EQ(next.state.Source->kind, SourceKind::Firmware);
  EXPECT_EQ(next.form.Form().Caption().front(), '*');
  EXPECT_FALSE(next.form.CanUndo());
  // The dead run's folder went once this run held the edits.
  const std::vector<std::string> folders = RunFolders(root);
  ASSERT_EQ(folders.size(), 1u);
  // The one folder left has another name: it is the new run's own, as the recovered edits are
  // unsaved and need a copy again.
  EXPECT_NE(folders[0], dead);
}

TEST_F(RecoveryTest, TheCopyFollowsEditsAtMostOncePerSecondAndGoesWhenTheyAreUndone) {
  OpenDemo();
  // Opening may leave a task, but running it must not make a folder, as there is nothing unsaved.
  EXPECT_TRUE(backend.LaterTasks().size() <= 1u);
  backend.RunLaterTasks();
  EXPECT_TRUE(RunFolders(root).empty()) << "nothing unsaved: no folder";

  Edit();
  ASSERT_EQ(backend.LaterTasks().size(), 1u) << "one write for the edits of one moment";
  // The first write has no earlier one to keep its distance from, so it is due at once.
  EXPECT_EQ(backend.LaterTasks()[0].milliseconds, 0);
  backend.RunLaterTasks();
  ASSERT_TRUE(form.Recovery()->Folder().size() > 0);
  const std::string copy = form.Recovery()->Folder() + kRecoveryCopyName;
  // The file is decoded and its script compared with one assembled from the window now, which
  // shows that the single write took in all the edits.
  EXPECT_TRUE(DecodeRecoveryCopy(ui::ReadWholeFile(copy)).script ==
              AssembleScriptOf(state.Graphics, state.GraphicCount, state.PaletteEntries, state.Script));

  backend.MouseDown(*state.Swatches[9], ui::kRight);
  ASSERT_EQ(backend.LaterTasks().size(), 1u);
  // The delay is what is left of the second since the last write: if 40 ms have passed, 960
  // remain. The bound of 900 leaves the test 100 ms to get here.
  EXPECT_GT(backend.LaterTasks()[0].milliseconds, 900) << "the next write waits for its second";
  backend.RunLaterTasks();
  EXPECT_EQ(DecodeRecoveryCopy(ui::ReadWholeFile(copy)).transparent_index, 9);

  while (form.CanUndo()) backend.PressShortcut(form.Form(), "Ctrl+Z");
  // Undoing the last edit has to schedule a task too, because the copy goes when that task runs,
  // not during the undo.
  backend.RunLaterTasks();
  EXPECT_FALSE(fs::exists(copy)) << "nothing left to recover";
  EXPECT_TRUE(fs::exists(form.Recovery()->Folder())) << "the run keeps its locked folder";
}

// What the process has read so far, by read(2) and pread(2) of any file.
std::optional<std::uint64_t> BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  // The file is made of pairs such as "rchar: 12345", and the extraction splits them at the blank.
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return std::nullopt;
}

// The copy names the file opened by its stamp and the SHA-256 of its bytes,
// made from the open's own reads: the file is read once, not a second time
// for its hash.
TEST_F(RecoveryTest, TheOpenReadsTheFileOnceAndTheCopyNamesItByItsHash) {
  // Without the counter there is nothing to measure, so the test is skipped rather than passed.
  if (!BytesReadSoFar()) GTEST_SKIP() << "no /proc/self/io to count what is read";
  // The block lies 7 MiB into the image: the open's search reads all that
  // before it finds it, and the rest for the hash.
  Bytes image(std::size_t{7} << 20, 0xA5);
  Append(image, ui::ReadWholeFile(kSample));
  Append(image, Bytes(12345, 0x5A));
  const std::string path = temp / "large.bin";
  ui::WriteWholeFile(path, image);

  // The counter is for the whole process, so it is read directly before and after the open, with
  // nothing else between.
  const std::uint64_t before = *BytesReadSoFar();
  Open(path);
  const std::uint64_t read = *BytesReadSoFar() - before;
  ASSERT_TRUE(backend.ErrorBoxes().empty()) << backend.ErrorBoxes().front();
  ASSERT_TRUE(state.Source);
  EXPECT_GE(read, image.size());
  // An eighth more, a little over 0.9 MiB here, covers small reads such as that of the counter
  // itself; a second pass over the file would double the figure and fail.
  EXPECT_LE(read, image.size() + image.size() / 8) << "the file was read more than once";
  // The expected hash is computed from the image in memory, so it does not rest on the reads made
  // by the open.
  EXPECT_EQ(form.TakeRecoveryCopy().original, (OriginalFile{path, *ui::StampOf(path), Sha256Hex(image)}));
}

TEST_F(RecoveryTest, AChangedOrMissingOriginalIsToldAndRecoverOpensTheScriptOnItsOwn) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> change;
    std::string told;  // after the question mark
  };
  // Puts the old modification time back after the change, so that neither size nor time gives it
  // away and only the content can.
  const auto keep_time = [](const std::string& path, const std::function<void()>& change) {
    const auto time = fs::last_write_time(path);
    change();
    fs::last_write_time(path, time);
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, ""},
      {"a byte more", [](const std::string& p) { std::ofstream(p, std::ios::app) << 'x'; },
       " has changed since (its size, time or content)"},
      {"touched", [](const std::string& p) { fs::last_write_time(p, fs::last_write_time(p) + std::chrono::hours(1)); },
       " has changed since (its size, time or content)"},
      {"same size and time, other bytes",
       [&](const std::string& p) {
         keep_time(p, [&] {
           // Opened for reading and writing, the file is not truncated, so one byte is replaced
           // and the size stays. The stream closes at the end of this function, before the time is
           // put back.
           std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
           f.seekp(10);
           f.put('\x5A');
         });
       },
       " has changed since (its size, time or content)"},
      {"gone", [](const std::string& p) { fs::remove(p); }, " is gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before may have changed or removed the file, so each begins with a new copy of the
    // sample.
    fs::copy_file(kSample, temp / "demo.bin", fs::copy_options::overwrite_existing);
    OpenDemo();
    // Taken before the edits: these are the colours that the palette reset at the end must go back
    // to.
    const PaletteEntries file_palette = state.PaletteEntries;
    Edit();
    const Kept before = KeptOf(form, state);
    // The first letters of the case names differ, which gives the folders the names run-dead-u,
    // -a, -t, -s and -g.
    const std::string dead = LeaveDeadRun(std::string("run-dead-") + c.name[0]);
    // The change comes after the copy was made, so the stamp and hash in the copy still describe
    // the file as it was opened.
    c.change(temp / "demo.bin");

    NextStart next(root);
    next.Offer({ui::MsgAnswer::Recover});
    ASSERT_EQ(next.Questions().size(), 1u);
    const std::string question = next.Questions()[0];
    // Keeps the text up to and with the first question mark; whatever follows is the note on the
    // original file.
    const std::string plain = question.substr(0, question.find('?') + 1);
    EXPECT_TRUE(std::regex_match(plain, kQuestion)) << question;
    if (c.told.empty()) {
      EXPECT_EQ(question, plain);
    } else {
      // The note must name the full path as well as what became of it, so the two are looked for
      // as one string.
      EXPECT_NE(question.find("The file \"" + temp / "demo.bin" + "\"" + c.told), std::string::npos) << question;
      EXPECT_NE(question.find("Recover opens the recovered script on its own."), std::string::npos);
    }
    // The same contents must come back whether or not the original could be used; the cases differ
    // in the kind of source, checked next.
    EXPECT_TRUE(KeptOf(next.form, next.state) == before);
    EXPECT_EQ(next.state.Source->kind, c.told.empty() ? SourceKind::Firmware : SourceKind::Script);
    // The name for the outputs comes from the original's path even if that file is gone.
    EXPECT_EQ(next.state.BaseName, "demo");
    EXPECT_EQ(next.form.Form().Caption().front(), '*');
    EXPECT_FALSE(fs::exists(dead));
    if (c.told.empty()) {  // the reset goes back to the file's colours
      next.backend.Choose(*next.form.mnuPLTReset);
      EXPECT_EQ(next.state.PaletteEntries, file_palette);
    }
    next.app.Dispatch([&] { next.form.EndSession(); });
    // The next case must find no folder but the one that it leaves itself.
    fs::remove_all(root);
    backend.QueueAnswer(ui::MsgAnswer::Yes);  // the next open loses the edits
  }
}

TEST_F(RecoveryTest, DiscardRemovesTheFolderAndLaterOrEscapeKeepItForTheNextStart) {
  OpenDemo();
  Edit();
  const std::string dead = LeaveDeadRun("run-a");
  // Closing the question with Escape arrives as Closed and has to count as Later. The second round
  // finds the same folder, which shows that the first one kept it.
  for (const ui::MsgAnswer later : {ui::MsgAnswer::Later, ui::MsgAnswer::Closed}) {
    NextStart next(root);
    next.Offer({later});
    EXPECT_EQ(next.Questions().size(), 1u);
    EXPECT_FALSE(next.form.HasUnsavedEdits());
    EXPECT_TRUE(fs::exists(dead));
    EXPECT_EQ(next.form.StatusBar1->Text(), "The unsaved changes to demo.bin are kept for the next start");
  }
  NextStart next(root);
  next.Offer({ui::MsgAnswer::Discard});
  EXPECT_FALSE(fs::exists(dead));
  // The fixture's window never ran its later tasks, so it has no folder of its own here and the
  // root ends up empty.
  EXPECT_TRUE(RunFolders(root).empty());
  EXPECT_EQ(next.form.StatusBar1->Text(), "Discarded the unsaved changes to demo.bin");
}

// A copy as another run of `original` left it at `saved_at`.
void LeaveCopy(const std::string& folder, RecoveryCopy copy, const std::string& original, std::int64_t saved_at) {
  fs::create_directories(folder);
  // Just the path and the time are replaced. Stamp and hash stay those of the source of the copy,
  // so any other file at the new path counts as changed.
  copy.original.path = original;
  copy.saved_at = saved_at;
  ui::WriteWholeFile(folder + kRecoveryCopyName, EncodeRecoveryCopy(copy));
}

TEST_F(RecoveryTest, SeveralDeadRunsAreAskedAboutOnceInAListNewestFirst) {
  OpenDemo();
  Edit();
  // The three dead runs share this one copy; they differ only in the path and the time that
  // LeaveCopy puts in.
  const RecoveryCopy copy = form.TakeRecoveryCopy();
  const std::int64_t now = std::time(nullptr);
  fs::copy_file(kSample, temp / "other.bin");
  struct Case {
    const char* name;
    std::vector<ui::MsgAnswer> answers;  // newest first: other.bin, gone.bin, demo.bin
    std::vector<std::string> left;
    std::string recovered;  // the base name of what was recovered, if any
    std::string status;
    std::string held;  // a run's folder another start locks while the list shows
  };
  const Case cases[] = {
      {"all later",
       {ui::MsgAnswer::Later, ui::MsgAnswer::Later, ui::MsgAnswer::Later},
       {"run-1", "run-2", "run-3"},
       "",
       "Recovery copies: 0 discarded, 3 kept for the next start",
       ""},
      {"one discarded",
       {ui::MsgAnswer::Later, ui::MsgAnswer::Discard, ui::MsgAnswer::Later},
       {"run-1", "run-2"},
       "",
       "Recovery copies: 1 discarded, 2 kept for the next start",
       ""},
      {"one discarded, but another start holds it by then",
       {ui::MsgAnswer::Later, ui::MsgAnswer::Discard, ui::MsgAnswer::Later},
       {"run-1", "run-2", "run-3"},
       "",
       "Recovery copies: 0 discarded, 3 kept for the next start",
       "run-3"},
      {"the oldest recovered, the others discarded",
       {ui::MsgAnswer::Discard, ui::MsgAnswer::Discard, ui::MsgAnswer::Recover},
       {},
       "demo",
       "Recovered the unsaved changes to demo.bin",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    // Saved 30, 10 and 20 seconds ago, the runs sort as run-2, run-3, run-1, that is other.bin,
    // gone.bin, demo.bin. The folder names are in another order on purpose of the check, and
    // gone.bin is never made.
    LeaveCopy(root + "run-1/", copy, temp / "demo.bin", now - 30);
    LeaveCopy(root + "run-2/", copy, temp / "other.bin", now - 10);
    LeaveCopy(root + "run-3/", copy, temp / "gone.bin", now - 20);
    NextStart next(root);
    // The answers belong to the rows of the list by position, so the second one is for gone.bin in
    // run-3.
    next.backend.QueueRecoveryAnswers(c.answers);
    // Declared outside the callback, so that the lock is still held when the answers are carried
    // out after the list has closed.
    ui::FileLock other_start;
    if (!c.held.empty())
      next.backend.QueueWhileModal([&] { other_start = ui::FileLock::TryTake(root + c.held + "/" + kRunLockName); });
    next.app.Dispatch([&] { next.form.OfferRecovery(); });
    if (!c.held.empty()) {
      // Getting this lock while the list shows also proves that the asking start does not hold it.
      ASSERT_TRUE(other_start.Held());
    }
    EXPECT_TRUE(next.Questions().empty()) << "no question a copy";
    ASSERT_EQ(next.backend.RecoveryLists().size(), 1u);
    const ui::RecoveryListRecord& list = next.backend.RecoveryLists()[0];
    EXPECT_EQ(list.text, std::to_string(list.rows.size()) +
                             " runs of the editor ended with changes that no compile picked up. Choose what to do "
                             "with each copy (one may be recovered):");
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0].file, "other.bin");
    EXPECT_EQ(list.rows[1].file, "gone.bin");
    EXPECT_EQ(list.rows[2].file, "demo.bin");
    for (const ui::RecoveryRow& row : list.rows) {
      // Either the hour and minute alone or a full date before them will do, so the test does not
      // depend on the time of day.
      EXPECT_TRUE(std::regex_match(row.time, std::regex(R"(\d\d:\d\d|\d{4}-\d\d-\d\d \d\d:\d\d)"))) << row.time;
      // other.bin's copy names demo.bin's size and time.
      const std::string note = row.file == "gone.bin"    ? "the file is gone"
                               : row.file == "other.bin" ? "the file has changed"
                                                         : "";
      EXPECT_EQ(row.note, note);
    }
    EXPECT_TRUE(next.backend.ErrorBoxes().empty());
    EXPECT_EQ(next.form.StatusBar1->Text(), c.status);
    if (c.recovered.empty()) {
      // A folder locked by another start stays although Discard was chosen, and the status counts
      // it as kept: 0 discarded, 3 kept.
      EXPECT_EQ(RunFolders(root), c.left);
      EXPECT_FALSE(next.form.HasUnsavedEdits());
    } else {
      EXPECT_EQ(next.state.BaseName, c.recovered);
      EXPECT_TRUE(next.form.HasUnsavedEdits());
      ASSERT_EQ(RunFolders(root).size(), 1u) << "only this run's own folder";
      // Folder() ends in a slash; it is cut off so that the last part of the path is the folder's
      // name and not empty.
      EXPECT_EQ(RunFolders(root)[0], ui::FileNameOf(next.form.Recovery()->Folder().substr(
                                         0, next.form.Recovery()->Folder().size() - 1)));
      next.app.Dispatch([&] { next.form.EndSession(); });
    }
  }
}

std::size_t OpenDescriptors() {
  // The iterator has a descriptor of its own open while it counts. Each call includes it, so the
  // figure is one too high but differences between two calls are right.
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// What a long use can leave costs the start little: 20 copies of 64 MiB
// (only their headers are read; the copies are sparse files here) asked
// about in one list, 10,000 dead runs' folders with their locks (no
// question; they are removed while the window is idle, not before it
// shows), or 10,000 dead runs with a copy each (one list, no lock held
// while it shows). The start runs in a child under an address-space limit
// 64 MiB above what it holds, its peak resident memory measured;
// /usr/bin/time -v's figures of the real editor are in the manual's limits.
TEST_F(RecoveryTest, StartUpStaysWithin64MiBWhateverEarlierRunsLeft) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space";
  constexpr std::uint64_t kBound = std::uint64_t{64} << 20;
  OpenDemo();
  RecoveryCopy large = form.TakeRecoveryCopy();
  // The script is all zeros because a hole in a sparse file reads as zeros, so the planted files
  // hold the same bytes as this encoding.
  large.script.assign(std::size_t{64} << 20, 0);
  const Bytes encoded = EncodeRecoveryCopy(large);
  // The two lines before the script: the rest is a hole of zeros.
  const std::size_t script_at =
      static_cast<std::size_t>(std::find(encoded.begin() + 21, encoded.end(), '\n') - encoded.begin()) + 1;
  const Bytes header(encoded.begin(), encoded.begin() + static_cast<std::ptrdiff_t>(script_at));
  large.script.clear();
  struct Case {
    const char* name;
    std::function<void()> plant;
    // Not the number of copies: with 10,000 of them the one list has 100 rows.
    std::size_t rows;        // of the one list asked
    std::size_t left;        // run folders once the question is answered
    std::size_t left_idle;   // and once the window was idle
  };
  const Case cases[] = {
      {"20 copies of 64 MiB",
       [&] {
         for (int i = 0; i < 20; ++i) {
           const std::string folder = root + "run-" + std::to_string(i) + "/";
           fs::create_directories(folder);
           std::ofstream(folder + kRecoveryCopyName, std::ios::binary)
               .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
           // Growing the file past the header makes the rest a hole, so 20 copies of 64 MiB take
           // hardly any disk. The stream above is a temporary and closed by now, so its bytes are
           // already in the file.
           fs::resize_file(folder + kRecoveryCopyName, encoded.size());
         }
       },
       20, 20, 20},
      {"10,000 dead runs' folders",
       [&] {
         for (int i = 0; i < 10000; ++i) {
           const std::string folder = root + "run-" + std::to_string(i) + "/";
           fs::create_directories(folder);
           // A folder with a lock file but no copy: there is nothing to ask about, just something
           // to clear away.
           std::ofstream(folder + "lock").put('\n');
         }
       },
       0, 10000, 0},
      {"10,000 dead runs with a copy each",
       [&] {
         const RecoveryCopy small = form.TakeRecoveryCopy();
         temp.Write("small.copy", EncodeRecoveryCopy(small));
         for (int i = 0; i < 10000; ++i) {
           const std::string folder = root + "run-" + std::to_string(i) + "/";
           fs::create_directories(folder);
           // Hard links give 10,000 folders a copy while the bytes are stored once.
           fs::create_hard_link(temp / "small.copy", folder + kRecoveryCopyName);
         }
       },
       100, 10000, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    // The folders are planted by the parent, outside the child whose memory is measured.
    c.plant();
    // The child hands its findings back as a line of text, and the parent does the checking.
    const LimitedRun run = InChildWithin(kBound, [&] {
      NextStart next(root);
      // The baseline is taken once the window stands, so what the window itself keeps open does
      // not count as a leak.
      const std::size_t descriptors = OpenDescriptors();
      std::size_t most_descriptors = descriptors;
      std::size_t shown = 0;
      // This replaces the hook set by NextStart. Descriptors are counted at the first three texts
      // only, because each count walks a directory and a long list shows many texts.
      next.backend.text_hook = [&](const std::string&) {
        if (++shown <= 3) most_descriptors = std::max(most_descriptors, OpenDescriptors());
      };
      next.backend.QueueRecoveryAnswers(std::vector<ui::MsgAnswer>(c.rows, ui::MsgAnswer::Later));
      next.app.Dispatch([&] { next.form.OfferRecovery(); });
      // Counted before any later task runs, which separates what the start removes at once from
      // what it removes when idle.
      const std::size_t left = RunFolders(root).size();
      // The limit of 10,000 rounds ends the loop even if a task keeps scheduling itself again.
      for (int i = 0; i < 10000 && next.backend.RunLaterTasks() > 0;) ++i;
      std::ostringstream out;
      // Each number follows its name, and the parent reads them in this order. The leaked
      // descriptors are taken against the smaller of the two counts, so fewer open than before
      // gives 0 and not a wrapped unsigned number.
      out << "questions " << next.Questions().size() << " lists " << next.backend.RecoveryLists().size() << " rows "
          << (next.backend.RecoveryLists().empty() ? 0 : next.backend.RecoveryLists()[0].rows.size())
          << " errors " << next.backend.ErrorBoxes().size() << " descriptors "
          << (OpenDescriptors() - std::min(descriptors, OpenDescriptors())) << " while_asked "
          << (most_descriptors - descriptors) << " left " << left << " left_idle " << RunFolders(root).size();
      return out.str();
    });
    const std::string& report = run.report;
    std::istringstream fields(report);
    std::string word;
    // 9 is not a value that any case expects, so a field that was never filled is not mistaken for
    // a good one.
    std::size_t questions = 9, lists = 9, rows = 9, errors = 9, descriptors = 9, while_asked = 9, left = 9,
                left_idle = 9;
    fields >> word >> questions >> word >> lists >> word >> rows >> word >> errors >> word >> descriptors >> word >>
        while_asked >> word >> left >> word >> left_idle;
    ASSERT_TRUE(fields) << report;
    // A peak of 0 would mean that nothing was measured, and the bound below would then hold for no
    // reason.
    ASSERT_GT(run.peak_rss, 0u) << report;
    const std::uint64_t peak = run.PeakAboveStart();
    EXPECT_EQ(questions, 0u) << report;
    EXPECT_EQ(lists, c.rows > 0 ? 1u : 0u) << report;
    EXPECT_EQ(rows, c.rows) << report;
    EXPECT_EQ(errors, 0u) << report;
    EXPECT_EQ(descriptors, 0u) << "every lock let go: " << report;
    // One descriptor may be open for the moment while the texts are shown; a lock for each folder
    // would add 20 in the first case.
    EXPECT_LE(while_asked, 1u) << "no lock held a folder while the question shows: " << report;
    EXPECT_EQ(left, c.left) << "nothing removed before the window is idle: " << report;
    EXPECT_EQ(left_idle, c.left_idle) << report;
    EXPECT_LE(peak, kBound) << report;
    std::printf("%s: %.1f MiB above the start\n", c.name, static_cast<double>(peak) / 1048576.0);
  }
}

TEST_F(RecoveryTest, ALiveRunsFolderIsNeverOffered) {
  OpenDemo();
  Edit();
  backend.RunLaterTasks();
  // This window stays open through the test and keeps its lock, which is what tells its folder
  // from a dead run's.
  const std::string live = form.Recovery()->Folder();
  ASSERT_TRUE(fs::exists(live + kRecoveryCopyName));

  NextStart next(root);
  // No answer is queued, since no question may come up.
  next.Offer({});
  EXPECT_TRUE(next.Questions().empty());
  EXPECT_TRUE(fs::exists(live + kRecoveryCopyName));
}

TEST_F(RecoveryTest, ADamagedCopyIsRemovedAndSaidSo) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    bool asked;  // only the header is read before the question
  };
  // Rewrites just the digits after "saved_at" in the encoded copy; all other bytes, the script
  // included, stay as they were.
  const auto with_time = [](Bytes& bytes, const std::string& time) {
    const std::string text = std::regex_replace(std::string(bytes.begin(), bytes.end()),
                                                std::regex(R"("saved_at":\d+)"), "\"saved_at\":" + time);
    bytes.assign(text.begin(), text.end());
  };
  // The first two damages show when the header is read, so nothing is asked. The flipped bit
  // leaves header and length as they were, and comes to light only when Recover reads the script.
  const Case cases[] = {
      {"cut short", [](Bytes& b) { b.pop_back(); }, false},
      // Year 219250468: no question may show it.
      {"an impossible date", [&](Bytes& b) { with_time(b, "6918756326400000"); }, false},
      {"a script byte changed", [](Bytes& b) { b.back() ^= 1; }, true},
  };
  OpenDemo();
  Edit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same name serves for each case, because the start before has removed the folder by then.
    const std::string dead = LeaveDeadRun("run-damaged");
    Bytes copy = ui::ReadWholeFile(dead + kRecoveryCopyName);
    c.damage(copy);
    temp.Write("damaged", copy);
    fs::copy_file(temp / "damaged", dead + kRecoveryCopyName, fs::copy_options::overwrite_existing);

    NextStart next(root);
    // An answer is queued only where the question is expected.
    next.Offer(c.asked ? std::vector<ui::MsgAnswer>{ui::MsgAnswer::Recover} : std::vector<ui::MsgAnswer>{});
    EXPECT_EQ(next.Questions().size(), c.asked ? 1u : 0u);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_EQ(next.form.StatusBar1->Text(), "A damaged recovery copy was removed: " + dead);
    EXPECT_FALSE(next.form.HasUnsavedEdits());
  }
}

TEST_F(RecoveryTest, AFolderOthersMayWriteIsNotUsedAndEditingGoesOn) {
  OpenDemo();
  Edit();
  const std::string dead = LeaveDeadRun("run-planted");
  // All permission bits are set, which is the 0777 in the message. This has to come before the
  // second window's KeepSession, which is given the folder.
  fs::permissions(root, fs::perms::all);
  const auto before = RunFolders(root);

  EditorWindow<ui::HeadlessBackend> window;
  ui::MemorySettings own;
  window.form.KeepSession(own, root);
  window.app.Dispatch([&] { window.form.OfferRecovery(); });
  const std::string told = "Recovery is off for this run: the folder \"" + root + "\" can be written by others (mode 0777)";
  EXPECT_EQ(window.form.StatusBar1->Text(), told);
  EXPECT_TRUE(window.backend.Messages().empty()) << "nothing offered";
  // Recovery() is empty for this run, so the edit made below has nowhere to be copied to.
  EXPECT_FALSE(window.form.Recovery());
  OpenAndEdit(window, temp / "demo.bin");
  window.backend.RunLaterTasks();
  // The list was taken before the second window existed, so it shows both that no folder was added
  // and that none was cleared away.
  EXPECT_EQ(RunFolders(root), before) << "nothing written";
  EXPECT_TRUE(fs::exists(dead + kRecoveryCopyName)) << "nothing removed";
  EXPECT_TRUE(window.backend.ErrorBoxes().empty());
}

TEST_F(RecoveryTest, AnUnwritableStateFolderIsReportedOnceAndEditingGoesOn) {
  // With a plain file where a folder is needed, directories below it cannot be made, not even by a
  // user whom permissions do not stop.
  temp.Write("not-a-folder", {});
  EditorWindow<ui::HeadlessBackend> window;
  ui::MemorySettings own;
  window.form.KeepSession(own, temp / "not-a-folder/velmorant-editor/recovery/");
  OpenAndEdit(window, temp / "demo.bin");
  window.backend.RunLaterTasks();
  const std::string said = window.form.StatusBar1->Text();
  // The reason in the parentheses comes from the system and may vary, so only the words around it
  // are checked.
  EXPECT_TRUE(said.starts_with("No recovery copy could be written (")) << said;
  EXPECT_TRUE(said.ends_with("); editing goes on without one")) << said;
  EXPECT_TRUE(window.backend.ErrorBoxes().empty());

  // The line is overwritten first; otherwise the old message would still stand there and a second
  // report could not be told from it.
  window.form.ReportStatus("something else");
  window.backend.MouseDown(*window.state.Swatches[9], ui::kRight);
  window.backend.QueueColour(kBlue);
  window.backend.MouseDown(*window.form.ImageGFX, ui::kLeft, window.state.DrawnLeft + window.state.DrawnWidth / 2,
                           window.state.DrawnTop + window.state.DrawnHeight / 2);
  // Two more edits give the run another occasion to write and to fail, this time without a word on
  // the status line.
  window.backend.RunLaterTasks();
  EXPECT_FALSE(window.form.StatusBar1->Text().starts_with("No recovery copy")) << "said once";
  EXPECT_EQ(window.form.shpTranColor->Tag(), 9) << "editing went on";
  EXPECT_EQ(window.form.StatusBar1->Mark(), "No recovery copy") << "the mark stays";
  EXPECT_EQ(window.form.StatusBar1->MarkHint(), said);
}

TEST_F(RecoveryTest, AnExitThatLosesNothingRemovesTheRunsFolder) {
  struct Case {
    const char* name;
    // Without a value no answer is queued, as the compile before it leaves nothing to lose.
    std::optional<ui::MsgAnswer> answer;  // to "lose them?"; none when not asked
    bool closed;
  };
  const Case cases[] = {
      {"compiled first", std::nullopt, true},
      {"answered Yes", ui::MsgAnswer::Yes, true},
      {"answered No", ui::MsgAnswer::No, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorWindow<ui::HeadlessBackend> window;
    ui::MemorySettings own;
    // A root for each case, so that a folder left after No does not enter the next count.
    const std::string own_root = temp / (std::string("exit-") + c.name + "/");
    window.form.KeepSession(own, own_root);
    OpenAndEdit(window, temp / "demo.bin");
    window.backend.RunLaterTasks();
    ASSERT_EQ(RunFolders(own_root).size(), 1u);
    if (!c.answer) {
      window.backend.Choose(*window.form.mnuScriptCompile);
      window.backend.RunLaterTasks();
    } else {
      window.backend.QueueAnswer(*c.answer);
    }
    EXPECT_EQ(window.backend.RequestClose(window.form.Form()), c.closed);
    // The folder goes only with a window that really closes; after No the edits are still open and
    // still need their copy.
    EXPECT_EQ(RunFolders(own_root).size(), c.closed ? 0u : 1u);
  }
}

TEST_F(RecoveryTest, WithoutASessionNothingIsWritten) {
  EditorWindow<ui::HeadlessBackend> window;
  OpenAndEdit(window, temp / "demo.bin");
  // KeepSession was not called, so even with an unsaved edit no write is scheduled.
  EXPECT_TRUE(window.backend.LaterTasks().empty());
  EXPECT_FALSE(window.form.Recovery());
  EXPECT_FALSE(window.form.mnuRecentFiles->Enabled());
}

// ---- recent files ----

class RecentFilesTest : public RecoveryTest {
 protected:
  std::vector<std::string> Shown() {
    std::vector<std::string> captions;
    // The menu has fixed slots, and those without a path are hidden; only the visible ones make up
    // the list.
    for (ui::MenuItem* item : form.mnuRecentFile)
      if (item->Visible()) captions.push_back(item->Caption());
    return captions;
  }
  std::string Copy(const std::string& name) {
    // An existing file of that name is overwritten, so a test may ask for the same one again.
    fs::copy_file(kSample, temp / name, fs::copy_options::overwrite_existing);
    return temp / name;
  }
};

TEST_F(RecentFilesTest, TheLastEightOpenedShowNewestFirstEachOnce) {
  EXPECT_FALSE(form.mnuRecentFiles->Enabled()) << "nothing opened yet";
  std::vector<std::string> paths;
  // Nine files are one more than the list holds, so f1.bin, the oldest, drops off.
  for (int i = 1; i <= 9; ++i) {
    paths.push_back(Copy("f" + std::to_string(i) + ".bin"));
    Open(paths.back());
  }
  // paths[4] is f5.bin. It moves from the middle to the top, so the order becomes f5, f9, f8, f7,
  // f6, f4, f3, f2.
  Open(paths[4]);  // again: to the top, once
  const std::vector<std::string> expected = {paths[4], paths[8], paths[7], paths[6],
                                             paths[5], paths[3], paths[2], paths[1]};
  EXPECT_EQ(settings.List(kRecentFilesKey), expected);
  ASSERT_EQ(Shown().size(), 8u);
  // In a menu caption "&1" makes the digit the access key, so the eight slots answer to 1 to 8.
  EXPECT_EQ(Shown()[0], "&1 " + paths[4]);
  EXPECT_EQ(Shown()[7], "&8 " + paths[1]);
  EXPECT_TRUE(form.mnuRecentFiles->Enabled());

  // A file that held nothing to open is not listed.
  temp.Write("nothing.bin", Bytes(16, 0));
  // The list has to stay as it was, in its order too, when an open finds nothing in the file.
  Open(temp / "nothing.bin");
  EXPECT_EQ(settings.List(kRecentFilesKey), expected);
}

TEST_F(RecentFilesTest, ChoosingOneOpensItAndAsksBeforeLosingEdits) {
  const std::string first = Copy("first.bin");
  const std::string second = Copy("second.bin");
  Open(first);
  Open(second);
  form.mnuChecksharedcolor->SetChecked(false);
  backend.QueueColour(0x123456);
  backend.MouseDown(*form.ImageGFX, ui::kLeft, state.DrawnLeft + state.DrawnWidth / 2, state.DrawnTop + state.DrawnHeight / 2);
  ASSERT_TRUE(Marked());
  // Messages so far are taken away, so the check below sees just the question asked by the menu
  // choice.
  TakeMessages();

  backend.QueueAnswer(ui::MsgAnswer::No);
  // Slot 1 is the second entry: second.bin was opened last and stands in slot 0, first.bin below
  // it.
  backend.Choose(*form.mnuRecentFile[1]);
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{kOpenQuestion});
  EXPECT_EQ(state.BaseName, "second") << "No keeps the edits";
  backend.QueueAnswer(ui::MsgAnswer::Yes);
  backend.Choose(*form.mnuRecentFile[1]);
  EXPECT_EQ(state.BaseName, "first");
  // Opening a file from the list moves it to the top just as any other open does.
  EXPECT_EQ(Shown()[0], "&1 " + first);
}

TEST_F(RecentFilesTest, AMissingFileIsTakenOffTheListWithANote) {
  const std::string kept = Copy("kept.bin");
  // An & in a caption marks an access key, so the one in this name has to be doubled to show:
  // a&b.bin appears as a&&b.bin.
  const std::string gone = Copy("a&b.bin");
  Open(kept);
  Open(gone);
  EXPECT_EQ(Shown()[0], "&1 " + temp.Path() + "a&&b.bin") << "an & of the path shows as itself";
  fs::remove(gone);
  // The file went after the menu was filled, so its absence is found only when the entry is
  // chosen.
  backend.Choose(*form.mnuRecentFile[0]);
  EXPECT_EQ(settings.List(kRecentFilesKey), std::vector<std::string>{kept});
  EXPECT_EQ(form.StatusBar1->Text(), "a&b.bin is gone; it was taken off the recent files");
  EXPECT_EQ(Shown(), std::vector<std::string>{"&1 " + kept});
  // With one entry left the second slot must be out of reach as well, not merely without a
  // caption.
  EXPECT_FALSE(form.mnuRecentFile[1]->Reachable());
  EXPECT_EQ(state.BaseName, "a&b") << "nothing else was opened";
}

TEST_F(RecentFilesTest, AListChangedOutsideIsCleanedWhenRead) {
  // Eleven entries with one empty and one repeated leave nine paths. The first eight in their
  // order are shown, and /i falls off.
  settings.SetList(kRecentFilesKey, {"/a", "", "/b", "/a", "/c", "/d", "/e", "/f", "/g", "/h", "/i"});
  EditorWindow<ui::HeadlessBackend> window;
  // An empty root turns recovery off while the recent files still work from the settings.
  window.form.KeepSession(settings, "");
  std::vector<std::string> captions;
  for (ui::MenuItem* item : window.form.mnuRecentFile)
    if (item->Visible()) captions.push_back(item->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"&1 /a", "&2 /b", "&3 /c", "&4 /d", "&5 /e", "&6 /f", "&7 /g",
                                               "&8 /h"}));
  EXPECT_FALSE(window.form.Recovery()) << "no folder, no recovery";
}

}  // namespace
}  // namespace velmorant::testing
