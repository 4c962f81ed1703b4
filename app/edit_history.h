#pragma once
// What the undo history of the main window keeps: for each command of the
// user, the parts of the editor it changed, as they were before and after.
// The palette side is small and kept whole; graphics, the imported picture
// and the list only where the command changed them. Steps hold values,
// never pointers into the editor state.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/graphic.h"
#include "ui/colour.h"
#include "ui/controls.h"
#include "ui/picture.h"
#include "undo/history.h"

namespace velmorant {

// The palette in its three forms, the swatches and the transparent colour.
struct PaletteSide {
  std::array<std::uint32_t, 256> entries{};
  std::array<std::uint32_t, 256> loaded{};
  std::array<std::uint32_t, 256> display{};
  std::int32_t top = 0;
  std::array<ui::Colour, 256> fills{};
  std::array<std::string, 256> hints{};
  ui::Colour transparent_fill = 0;
  std::intptr_t transparent_tag = 0;
  bool transparent_checked = false;
  bool operator==(const PaletteSide&) const = default;
};

// The edit tab: the last picture loaded, what it became, and whether the
// replace button may use it.
struct ImportSide {
  TGFX graphic;
  std::shared_ptr<const ui::Picture> picture;  // shared with the control that shows it
  ui::Rect bounds;
  bool replace_enabled = false;
};

struct EditSide {
  PaletteSide palette;
  // Graphics: how many slots and graphics, and the changed slots.
  std::size_t graphic_slots = 0;
  std::uint32_t graphic_count = 0;
  std::vector<std::pair<std::size_t, TGFX>> graphics;
  // Shared with what the history saw last: an import is held once.
  std::shared_ptr<const ImportSide> import;
  std::optional<std::vector<std::string>> list;
  // Where the user was: the list's selection and the graphic shown.
  int item_index = -1;
  std::uint32_t current_index = 0;
  std::uint64_t revision = 0;
};

struct EditStep {
  EditSide before;
  EditSide after;
  // What the command told on the status line, told again by its undo and
  // redo; empty when it told nothing.
  std::string told;
  std::size_t MemoryBytes() const;
};

// What the history saw last of the edit tab and the list, which steps store
// only when they change: a command's changes there are found by comparing
// with it. Graphics are not compared: a command that changes one says so
// (TformVelmorantEditor::ScriptEdited) and hands over its old value.
struct SeenState {
  bool stale = true;  // to be read again before the next command
  std::shared_ptr<const ImportSide> import;
  std::vector<std::string> list;
};

// What compile picks up, in short: the palette entries, and a SHA-256 over
// every graphic's fields, pixels and code.
struct ContentPrint {
  std::array<std::uint32_t, 256> entries{};
  std::array<std::uint8_t, 32> graphics{};
  bool operator==(const ContentPrint&) const = default;
};

// A graphic that an edit changed, and its value before the edit.
struct GraphicEdit {
  std::size_t index = 0;
  TGFX before;
};

struct EditHistory {
  undo::History<EditStep> steps;
  SeenState seen;
  // Commands running, counting those run inside another one's message
  // processing; only the outermost records a step.
  int running = 0;
  // Of what was last opened or compiled: an edit that comes back to it
  // clears the mark of unsaved edits. Taken before the first command after
  // an open (the parser fills the graphics after the history starts).
  std::optional<ContentPrint> picked_up;
  // The step the outermost running command records into; nullptr between
  // commands.
  EditStep* recording = nullptr;
};

bool SameGraphic(const TGFX& a, const TGFX& b);

}  // namespace velmorant
