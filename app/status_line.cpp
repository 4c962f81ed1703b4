// The status line: what the last command wrote or opened, and at its right
// how much of the 65,536-byte slot the block compile would build now takes.
#include <exception>

#include "app/main_window.h"
#include "core/text.h"
#include "ui/file_system.h"

namespace velmorant {

// Puts messages on the status bar and keeps the block budget at its right current. Messages end in
// ReportStatus or ReportAlert, which count them in status_reports_; CommitStep compares that count
// across a command to learn whether the bar's text belongs to the undo step. The budget is cached
// in state_.Budget: UpdateBudget marks it out of date and Budget recomputes it on demand.
void TformVelmorantEditor::ReportStatus(const std::string& text) {
  StatusBar1->SetText(text);
  ++status_reports_;
}

void TformVelmorantEditor::ReportAlert(const std::string& text) {
  StatusBar1->SetText(text, true);
  ++status_reports_;
}

std::string TformVelmorantEditor::RelativeToWorkFolder(const std::string& path) const {
  const std::string& folder = state_.WorkFolder;
  // A plain text prefix test: with the folder "/w/", "/w/a.bin" becomes "a.bin" and "/w/" itself
  // "./".
  if (!folder.empty() && path.compare(0, folder.size(), folder) == 0) {
    return path.size() == folder.size() ? "./" : path.substr(folder.size());
  }
  return path;
}

void TformVelmorantEditor::ReportWritten(const std::string& path, std::uint64_t bytes) {
  ReportStatus("Wrote " + RelativeToWorkFolder(path) + " (" + WithThousands(bytes) + " bytes)");
}

void TformVelmorantEditor::WriteAndReport(const std::string& path, const Bytes& bytes) {
  try {
    ui::WriteWholeFile(path, bytes);
  } catch (const std::exception&) {
    ReportStatus("Could not write " + RelativeToWorkFolder(path));
    throw;
  }
  ReportWritten(path, bytes.size());
}

void TformVelmorantEditor::ReportExported(std::size_t count, const std::string& things,
                                          const std::string& folder) {
  ReportStatus("Exported " + WithThousands(count) + " " + things + " to " + RelativeToWorkFolder(folder));
}

void TformVelmorantEditor::UpdateBudget() {
  state_.BudgetOutOfDate = true;
  // Unattended, the flag stays set, so the budget is computed only if something calls Budget().
  if (unattended_) return;
  const std::optional<BlockBudget>& budget = Budget();
  if (!budget) {
    StatusBar1->SetRight("Block: no script", false);
    return;
  }
  const BlockBudget& b = *budget;
  std::string text = "Block: " + WithThousands(b.block_bytes) + " / " + WithThousands(b.slot) + " bytes";
  // A block of 66,000 bytes in a slot of 65,536 adds ", 464 over".
  if (!b.Fits()) text += ", " + WithThousands(b.block_bytes - b.slot) + " over";
  StatusBar1->SetRight(text, !b.Fits());
}

const std::optional<BlockBudget>& TformVelmorantEditor::Budget() {
  if (state_.BudgetOutOfDate) {
    state_.Budget = ComputeBudget();
    // Cleared only after ComputeBudget returns: if it throws, the next call tries again.
    state_.BudgetOutOfDate = false;
  }
  return state_.Budget;
}

}  // namespace velmorant
