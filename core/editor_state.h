#pragma once
// The one store of the editor: what was opened, the palette in its three
// forms, the graphics, the last imported picture, the view and the compile
// outputs. Every handler of the main window reads and changes it in place.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/graphic.h"

namespace ui {
class Shape;
}

namespace velmorant {

// What the block compile would build now takes of its slot: the header and
// the script as compile would store it, before the zero padding.
struct BlockBudget {
  std::size_t block_bytes = 0;
  std::size_t slot = 0;
  bool Fits() const { return block_bytes <= slot; }
  bool operator==(const BlockBudget&) const = default;
};

// Where the script held now came from: the file opened and what it was.
enum class SourceKind { Firmware, Block, Script };
struct OpenedSource {
  std::string file_name;
  SourceKind kind = SourceKind::Script;
  // The block header's texts as stored (single bytes); empty for a script.
  std::string name;
  std::string version;
  std::string date;
  bool compressed = false;
};

struct EditorState {
  // Output folders and version. Each folder text ends in "/" unless emptied.
  const std::string VersionText = "0.6";
  std::string ScriptFolder = "Velmorant/";
  std::string ResourceFolder = "Ressource/";
  const std::string PaletteFolder = "Pallete/";
  const std::string PictureFolder = "Picture/";

  // The loaded file.
  std::string WorkFolder;  // empty or ending in "/"
  std::string BaseName;
  bool WasCompressed = false;
  Bytes Script;
  // Set with Script by the open command. WasCompressed is not enough: after
  // a bare script it keeps the block before's value, which compile reads.
  std::optional<OpenedSource> Source;

  // The palette, indexed by palette index.
  std::array<std::uint32_t, 256> PaletteEntries{};  // Y, Cb, Cr, alpha
  std::array<std::uint32_t, 256> LoadedPalette{};
  std::array<std::uint32_t, 256> DisplayPalette{};  // red, green, blue
  std::array<ui::Shape*, 256> Swatches{};            // owned by the window
  std::int32_t PaletteTop = 0;

  // Counts the scripts handed to the parser (each starts a new undo
  // history, see TformVelmorantEditor::StartNewHistory). A handler that waited on a
  // question, a dialog or the pending events compares it with the count it
  // started with: a file may have been opened meanwhile and replaced the
  // palette and the graphics it was working on.
  std::uint64_t LoadRevision = 0;
  // The graphics.
  TTGFX Graphics;
  std::uint32_t GraphicCount = 0;
  std::uint32_t CurrentIndex = 0;
  TGFX ImportedGraphic;

  // The view and the re-entry guards.
  bool Redrawing = false;
  bool SettingTransparentCheck = false;
  std::int32_t DrawnLeft = 0;
  std::int32_t DrawnTop = 0;
  std::int32_t DrawnHeight = 0;
  std::int32_t DrawnWidth = 0;  // 0: nothing drawn yet

  // Names the content that compile picks up (palette entries, graphics):
  // each edit gives it a number never used before (see
  // TformVelmorantEditor::ScriptEdited), and undo and redo give it back the
  // number it had then. Equal numbers mean equal content.
  std::uint64_t EditRevision = 0;
  // Of the script held now; none while no script is loaded. Out of date
  // after every open and every edit, see TformVelmorantEditor::Budget.
  std::optional<BlockBudget> Budget;
  bool BudgetOutOfDate = false;
  std::uint64_t RevisionsIssued = 0;
  // The revision the last compile, or the open, picked up.
  std::uint64_t PickedUpRevision = 0;

  // The outputs of the last compile.
  Bytes CompiledScript;
  Bytes CompiledBlock;
};

}  // namespace velmorant
