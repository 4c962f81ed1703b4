// What the window keeps between runs: the recovery copy of unsaved edits,
// offered again after a run that died, and the recent-files list of the
// file menu.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <exception>

#include "app/main_window.h"
#include "session/recent_files.h"
#include "theme/pixel_hash.h"
#include "ui/file_system.h"

namespace velmorant {
namespace {

// What stays beside the block budget while edits have no recovery copy.
constexpr const char* kNoRecoveryMark = "No recovery copy";
constexpr const char* kRecoveryOffMark = "Recovery off";

// "14:32", or "2026-12-15 14:32" for a copy of another day.
std::string TimeOfCopy(std::int64_t saved_at) {
  const std::time_t then = static_cast<std::time_t>(saved_at);
  const std::time_t now = std::time(nullptr);
  std::tm then_tm{};
  std::tm now_tm{};
  localtime_r(&then, &then_tm);
  localtime_r(&now, &now_tm);
  const bool today = then_tm.tm_year == now_tm.tm_year && then_tm.tm_yday == now_tm.tm_yday;
  char text[32];
  std::strftime(text, sizeof text, today ? "%H:%M" : "%Y-%m-%d %H:%M", &then_tm);
  return text;
}

// What the file is now, as a recovery copy names it; nothing when it
// cannot be read (a copy of it then never matches).
std::optional<OriginalFile> OriginalNow(const std::string& path) {
  try {
    // In pieces: an image of 128 MiB costs a small buffer, not its size.
    ui::InputFile file(path);
    Sha256Stream hash;
    file.Follow([&](const std::uint8_t* data, std::size_t size) { hash.Add(data, size); });
    file.FollowToEnd();
    return OriginalFile{path, file.Stamp(), hash.Hex()};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

OriginalState StateOf(const OriginalFile& then) {
  const std::optional<ui::FileStamp> stamp = ui::StampOf(then.path);
  if (!stamp) return OriginalState::Gone;
  if (*stamp != then.stamp) return OriginalState::Changed;
  const std::optional<OriginalFile> now = OriginalNow(then.path);
  if (!now) return OriginalState::Gone;
  return now->sha256 == then.sha256 ? OriginalState::Same : OriginalState::Changed;
}

std::string RecoverQuestion(const RecoveryCopy& copy, OriginalState original) {
  const std::string& path = copy.original.path;
  std::string question =
      "Recover the unsaved changes to " + ui::FileNameOf(path) + " from " + TimeOfCopy(copy.saved_at) + "?";
  if (original == OriginalState::Gone)
    question += " The file \"" + path + "\" is gone: Recover opens the recovered script on its own.";
  if (original == OriginalState::Changed)
    question += " The file \"" + path +
                "\" has changed since (its size, time or content): Recover opens the recovered script on its own.";
  return question;
}

}  // namespace

// ---- the session ----

void TformVelmorantEditor::KeepSession(ui::Settings& settings, const std::string& recovery_root) {
  settings_ = &settings;
  ShowRecentFiles(Cleaned(settings.List(kRecentFilesKey)));
  ReadImportOptions();
  if (!recovery_root.empty()) recovery_.emplace(recovery_root);
}

void TformVelmorantEditor::EndSession() {
  if (recovery_) recovery_->End();
  recovery_.reset();
}

// ---- recent files ----

void TformVelmorantEditor::ShowRecentFiles(const std::vector<std::string>& list) {
  for (std::size_t i = 0; i < kMaxRecentFiles; ++i) {
    ui::MenuItem& item = *mnuRecentFile[i];
    const bool used = i < list.size();
    item.SetCaption(used ? RecentFileCaption(i, list[i]) : "");
    item.SetVisible(used);
    item.SetEnabled(used);
  }
  mnuRecentFiles->SetEnabled(!list.empty());
}

FirmwareFile TformVelmorantEditor::ReadToOpen(const std::string& path, std::optional<FirmwareFile> read,
                                              std::optional<OriginalFile>& original) const {
  if (read) {
    if (recovery_) original = OriginalNow(path);
    return std::move(*read);
  }
  if (!recovery_) return ReadFirmwareFile(path);
  // The hash comes from the open's own reads, which go on to the end of the
  // file: one pass in pieces, never the file whole in memory.
  Sha256Stream hash;
  FirmwareFile file =
      ReadFirmwareFile(path, false, [&](const std::uint8_t* data, std::size_t size) { hash.Add(data, size); });
  if (file.read_whole) original = OriginalFile{path, file.stamp, hash.Hex()};
  return file;
}

void TformVelmorantEditor::NoteOpened(const std::string& path, std::optional<OriginalFile> original) {
  if (recovery_) original_ = std::move(original);
  if (settings_ == nullptr) return;
  // Read again: another window may have opened files since.
  const std::vector<std::string> list = WithOpened(Cleaned(settings_->List(kRecentFilesKey)), path);
  settings_->SetList(kRecentFilesKey, list);
  ShowRecentFiles(list);
}

void TformVelmorantEditor::mnuRecentFileClick(std::size_t index) {
  if (settings_ == nullptr) return;
  std::vector<std::string> list = Cleaned(settings_->List(kRecentFilesKey));
  if (index >= list.size()) return;
  const std::string path = list[index];
  if (!ui::FileExists(path)) {
    list = Without(std::move(list), path);
    settings_->SetList(kRecentFilesKey, list);
    ShowRecentFiles(list);
    ReportStatus(ui::FileNameOf(path) + " is gone; it was taken off the recent files");
    return;
  }
  OpenFile(path);
}

// ---- the recovery copy ----

RecoveryCopy TformVelmorantEditor::TakeRecoveryCopy() const {
  RecoveryCopy copy;
  if (original_) copy.original = *original_;
  if (copy.original.sha256.empty()) copy.original.sha256.assign(64, '0');
  if (copy.original.path.empty()) copy.original.path = state_.WorkFolder + (state_.Source ? state_.Source->file_name : "");
  copy.saved_at = std::time(nullptr);
  copy.script = AssembleScriptOf(state_.Graphics, state_.GraphicCount, state_.PaletteEntries, state_.Script);
  copy.display = state_.DisplayPalette;
  for (std::uint32_t& colour : copy.display) colour &= 0xFFFFFF;
  copy.transparent_index = static_cast<int>(std::clamp<std::intptr_t>(shpTranColor->Tag(), 0, 255));
  copy.transparent_colour = shpTranColor->BrushColour() & 0xFFFFFF;
  copy.transparent_checked = chkUseTranColor->Checked();
  copy.shown = ShownGraphic();
  return copy;
}

void TformVelmorantEditor::RecoveryDue() {
  if (!recovery_ || recovery_due_) return;
  recovery_due_ = true;
  using std::chrono::steady_clock;
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - last_recovery_write_);
  const auto wait = std::max(kRecoveryInterval - since, std::chrono::milliseconds(0));
  app_.GetBackend().CallLater(static_cast<int>(wait.count()), [this] { KeepRecoveryCopyNow(); });
}

bool TformVelmorantEditor::KeepRecoveryCopyNow() {
  recovery_due_ = false;
  if (!recovery_) return false;
  if (!HasUnsavedEdits()) {
    recovery_->RemoveCopy();
    return true;
  }
  last_recovery_write_ = std::chrono::steady_clock::now();
  try {
    recovery_->Write(EncodeRecoveryCopy(TakeRecoveryCopy()));
  } catch (const UnsafeRecoveryFolder& e) {
    TurnRecoveryOff(e.what());
    return false;
  } catch (const std::exception& e) {
    ReportRecoveryFailure(e.what());
    return false;
  }
  if (recovery_failing_) StatusBar1->SetMark("", "");
  recovery_failing_ = false;
  return true;
}

// Once, until a write succeeds again: editing goes on without a copy.
void TformVelmorantEditor::ReportRecoveryFailure(const std::string& reason) {
  if (recovery_failing_) return;
  recovery_failing_ = true;
  const std::string words = "No recovery copy could be written (" + reason + "); editing goes on without one";
  ReportStatus(words);
  // The next edit's words take the line; the mark keeps saying it.
  StatusBar1->SetMark(kNoRecoveryMark, words);
}

// ---- recovery at start ----

void TformVelmorantEditor::OfferRecovery() {
  if (!recovery_) return;
  LeftRuns left;
  try {
    left = TakeLeftRuns(recovery_->Root());
  } catch (const UnsafeRecoveryFolder& e) {
    TurnRecoveryOff(e.what());
    return;
  }
  if (!left.unreadable.empty())
    ReportStatus("A damaged recovery copy was removed: " + left.unreadable.front());
  RemoveDeadRunsLater(recovery_->Root(), std::move(left.without_copy));
  if (left.runs.size() == 1) OfferLeftRun(left.runs.front());
  if (left.runs.size() > 1) OfferLeftRuns(left.runs);
}

// Several runs died: one question with a row each. The rows tell only what
// the file's size and time show; its content is compared for the copy
// chosen, as the single question does.
void TformVelmorantEditor::OfferLeftRuns(const std::vector<LeftRun>& runs) {
  std::vector<ui::RecoveryRow> rows;
  for (const LeftRun& run : runs) {
    const std::optional<ui::FileStamp> stamp = ui::StampOf(run.copy.original.path);
    const char* note = !stamp ? "the file is gone" : *stamp != run.copy.original.stamp ? "the file has changed" : "";
    rows.push_back({ui::FileNameOf(run.copy.original.path), TimeOfCopy(run.copy.saved_at), note});
  }
  const std::string question = std::to_string(runs.size()) +
                               " runs of the editor ended with changes that no compile picked up. Choose what to do "
                               "with each copy (one may be recovered):";
  const std::vector<ui::MsgAnswer> answers = app_.GetDialogs().AskRecoveries(question, rows);
  const std::string root = recovery_->Root();
  std::optional<std::size_t> chosen;
  std::size_t discarded = 0;
  for (std::size_t i = 0; i < runs.size() && i < answers.size(); ++i) {
    if (answers[i] == ui::MsgAnswer::Recover && !chosen) chosen = i;
    if (answers[i] != ui::MsgAnswer::Discard) continue;
    // Another start may have taken the copy since the list was read: it
    // stays, and is not counted.
    LeftRunHold hold(root, runs[i]);
    if (!hold.Held()) continue;
    hold.Remove();
    ++discarded;
  }
  // A copy recovered says so itself; otherwise the line tells what became
  // of the copies.
  ReportStatus("Recovery copies: " + std::to_string(discarded) + " discarded, " +
               std::to_string(runs.size() - discarded) + " kept for the next start");
  if (!chosen || !MayDiscardEdits(kOpenQuestion)) return;
  LeftRunHold hold(root, runs[*chosen]);
  if (hold.Held()) RecoverLeftRun(hold, runs[*chosen].folder, StateOf(runs[*chosen].copy.original));
}

// 64 folders at a time, when the window is idle: thousands of
// them would keep the first window waiting for seconds.
void TformVelmorantEditor::RemoveDeadRunsLater(std::string root, std::vector<std::string> names) {
  if (names.empty()) return;
  static constexpr std::size_t kBatch = 64;
  app_.GetBackend().CallLater(0, [this, root = std::move(root), names = std::move(names)]() mutable {
    const std::size_t count = std::min(kBatch, names.size());
    RemoveDeadRuns(root, std::vector<std::string>(names.end() - static_cast<std::ptrdiff_t>(count), names.end()));
    names.resize(names.size() - count);
    RemoveDeadRunsLater(std::move(root), std::move(names));
  });
}

// The recovery folder may not be trusted: this run keeps no copy, says so
// once, and editing goes on.
void TformVelmorantEditor::TurnRecoveryOff(const std::string& why) {
  recovery_.reset();
  recovery_due_ = false;
  ReportStatus(why);
  StatusBar1->SetMark(kRecoveryOffMark, why);
}

TformVelmorantEditor::RecoveryChoice TformVelmorantEditor::OfferLeftRun(const LeftRun& run) {
  // Locked while asked, so that another start does not ask too.
  LeftRunHold hold(recovery_->Root(), run);
  if (!hold.Held()) return RecoveryChoice::Later;
  const OriginalState original = StateOf(run.copy.original);
  const ui::MsgAnswer answer =
      Ask(ui::MsgKind::Confirmation, RecoverQuestion(run.copy, original), ui::MsgButtons::RecoverDiscardLater);
  const std::string name = ui::FileNameOf(run.copy.original.path);
  if (answer == ui::MsgAnswer::Discard) {
    hold.Remove();
    ReportStatus("Discarded the unsaved changes to " + name);
    return RecoveryChoice::Discarded;
  }
  if (answer != ui::MsgAnswer::Recover || !MayDiscardEdits(kOpenQuestion)) {
    ReportStatus("The unsaved changes to " + name + " are kept for the next start");
    return RecoveryChoice::Later;
  }
  return RecoverLeftRun(hold, run.folder, original);
}

// Reads the whole copy only now that it is chosen.
TformVelmorantEditor::RecoveryChoice TformVelmorantEditor::RecoverLeftRun(LeftRunHold& hold, const std::string& folder,
                                                                          OriginalState original) {
  RecoveryCopy copy;
  try {
    copy = hold.ReadCopy();
  } catch (const RecoveryCopyError&) {
    hold.Remove();
    ReportStatus("A damaged recovery copy was removed: " + folder);
    return RecoveryChoice::Discarded;
  }
  if (original == OriginalState::Same) {
    OpenWithoutAsking(copy.original.path, std::nullopt);
    if (state_.Source && state_.WorkFolder + state_.Source->file_name == copy.original.path) {
      LayRecoveredCopy(copy, true);
    } else {
      return RecoveryChoice::Later;  // the open failed and said why
    }
  } else {
    LayRecoveredCopy(copy, false);
  }
  // The dead run's folder goes only once this run holds the edits safely.
  if (KeepRecoveryCopyNow()) hold.Remove();
  return RecoveryChoice::Recovered;
}

// Over the original the script is laid as a bare script opened over a
// firmware image is: the header and the compression stay the file's, and the
// caption names it. On its own it is a bare script named after the original.
void TformVelmorantEditor::LayRecoveredCopy(const RecoveryCopy& copy, bool over_original) {
  const ContentPrint opened = PrintContent();
  if (!over_original) {
    UseFileNames(copy.original.path);
    if (!ui::FolderExists(state_.WorkFolder)) state_.WorkFolder.clear();
    state_.ScriptFolder.clear();
    OpenedSource source;
    source.file_name = ui::FileNameOf(copy.original.path);
    source.kind = SourceKind::Script;
    state_.Source = source;
    original_.reset();
    ShowDocumentName();
  }
  // The palette reset goes back to the file's colours, as it would have in
  // the run that died.
  const std::array<std::uint32_t, 256> loaded = state_.LoadedPalette;
  state_.Script = copy.script;
  ParseScript(state_.Script);
  if (over_original) state_.LoadedPalette = loaded;
  for (int i = 0; i < 256; ++i) {
    state_.DisplayPalette[i] = copy.display[i];
    PaintSwatch(i, copy.display[i]);
  }
  state_.SettingTransparentCheck = true;
  shpTranColor->SetBrushColour(copy.transparent_colour);
  shpTranColor->SetTag(copy.transparent_index);
  chkUseTranColor->SetChecked(copy.transparent_checked);
  state_.SettingTransparentCheck = false;
  if (copy.shown >= 0 && static_cast<std::size_t>(copy.shown) < ListGraphics->Items().size())
    ListGraphics->SetItemIndex(copy.shown);
  // Undo starts here, and the edits are unsaved: coming back to the
  // original's content clears the mark.
  if (over_original) history_.picked_up = opened;
  state_.EditRevision = ++state_.RevisionsIssued;
  ListGraphicsClick();
  ShowEditState();
  UpdateBudget();
  ReportStatus("Recovered the unsaved changes to " + ui::FileNameOf(copy.original.path));
}

}  // namespace velmorant
