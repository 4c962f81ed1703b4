#pragma once
// The colour usage window: the 256 palette entries in a sortable list, each
// with its colour, alpha byte, the visible pixels and graphics that use it,
// and marks for unused, transparent and shared colours. Choosing an entry
// lists the graphics that use it and has the zoom window outline its
// pixels; two buttons swap it with another entry or merge it into one. It
// stays open beside the main window and follows every edit.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "ui/controls.h"
#include "workbench/palette_usage.h"

namespace velmorant {

// The list's columns, in order.
enum UsageColumn { kUsageIndex, kUsageSwatch, kUsageRgb, kUsageAlpha, kUsagePixels, kUsageGraphics, kUsageMarks };

// The marks of an entry, as the list shows them ("unused, transparent,
// same colour as 7").
std::string UsageMarks(const EntryUsage& usage, bool transparent, const std::vector<int>& same_colour);

class TformUsage {
 public:
  explicit TformUsage(EditorState& state);
  ui::Form& Form() { return form_; }
  // Until the window is first shown it counts nothing.
  void Opened();
  bool IsOpen() const { return opened_; }
  // Counts again when the graphics changed since the last count (a new
  // revision or another file), and shows the palette as it is now.
  // `transparent` is the transparent index (-1 for none).
  void Refresh(int transparent);
  const PaletteUsage& Usage() const { return usage_; }
  // The entry chosen in the list (A), -1 for none; the other entry (B).
  int SelectedEntry() const { return lvEntries->Selected(); }
  int OtherEntry() const { return cmbOther->ItemIndex(); }
  // Selects the rows of `entries`, `current` the chosen one (A) when it is
  // among them, as the main window's grid selected them.
  void ShowSelection(const std::vector<int>& entries, int current);
  // The graphics that use the chosen entry, as listed.
  const std::vector<std::size_t>& GraphicsShown() const { return graphics_; }

  std::function<void(int entry)> OnEntryChosen;
  // A double click on an entry's row: its entry editor.
  std::function<void(int entry)> OnEntryActivated;
  std::function<void(std::size_t graphic)> OnGraphicChosen;
  std::function<void()> OnSwap;
  std::function<void()> OnMerge;

  ui::ListView* lvEntries = nullptr;
  ui::Label* lblEntry = nullptr;
  ui::Label* lblUsedBy = nullptr;
  ui::ListBox* lstGraphics = nullptr;
  ui::Label* lblOther = nullptr;
  ui::ComboBox* cmbOther = nullptr;
  ui::Button* cmdSwap = nullptr;
  ui::Button* cmdMerge = nullptr;

 private:
  void FormResize();
  void ShowRows();
  void ShowChosen();
  void EntryChosen();

  EditorState& state_;
  bool opened_ = false;
  int transparent_ = -1;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> counted_;  // load and edit revision
  PaletteUsage usage_{};
  std::vector<std::size_t> graphics_;
  ui::Form form_;
};

}  // namespace velmorant
