// Undo and redo: each command of the user that edits the loaded script is
// one step; a step keeps what the command changed, before and after. The
// dirty flag (edits no compile has picked up) rides on the revision number.
#include <nettle/sha2.h>

#include <algorithm>

#include "app/main_window.h"

namespace velmorant {
namespace {

std::size_t GraphicBytes(const TGFX& g) { return sizeof g + g.Pixels.capacity() + g.Encoded.capacity(); }

std::size_t SideBytes(const EditSide& side) {
  std::size_t bytes = 0;
  for (const std::string& hint : side.palette.hints) bytes += hint.capacity();
  for (const auto& [index, g] : side.graphics) bytes += GraphicBytes(g);
  if (side.import) {
    bytes += GraphicBytes(side.import->graphic) + side.import->picture->bitmap.Data().size_bytes();
  }
  if (side.list) {
    for (const std::string& item : *side.list) bytes += sizeof item + item.capacity();
  }
  return bytes;
}

void HashField(sha256_ctx& context, std::uint32_t value) {
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                           static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  sha256_update(&context, sizeof bytes, bytes);
}

void HashBytes(sha256_ctx& context, const Bytes& bytes) {
  HashField(context, static_cast<std::uint32_t>(bytes.size()));
  sha256_update(&context, bytes.size(), bytes.data());
}

// Clears a flag however the scope ends.
struct Running {
  int& count;
  explicit Running(int& c) : count(c) { ++count; }
  ~Running() { --count; }
};

}  // namespace

bool SameGraphic(const TGFX& a, const TGFX& b) {
  return a.EncodedSize == b.EncodedSize && a.Height == b.Height && a.Width == b.Width && a.ID == b.ID &&
         a.PixelSize == b.PixelSize && a.RowPad == b.RowPad && a.Pixels == b.Pixels && a.Encoded == b.Encoded;
}

std::size_t EditStep::MemoryBytes() const { return sizeof *this + SideBytes(before) + SideBytes(after); }

// ---- the dirty flag ----

ContentPrint TformVelmorantEditor::PrintContent() const {
  ContentPrint print;
  print.entries = state_.PaletteEntries;
  sha256_ctx context;
  sha256_init(&context);
  HashField(context, state_.GraphicCount);
  for (const TGFX& g : state_.Graphics) {
    for (const std::uint32_t field : {g.EncodedSize, std::uint32_t{g.Height}, std::uint32_t{g.Width}, g.ID,
                                      g.PixelSize, std::uint32_t{g.RowPad}})
      HashField(context, field);
    HashBytes(context, g.Pixels);
    HashBytes(context, g.Encoded);
  }
  sha256_digest(&context, print.graphics.size(), print.graphics.data());
  return print;
}

// Back to what was opened or compiled (a reset to the loaded colours, say):
// the revision of then, and no mark. The graphics are hashed only when the
// palette agrees.
bool TformVelmorantEditor::BackToPickedUp() const {
  const std::optional<ContentPrint>& then = history_.picked_up;
  return then && then->entries == state_.PaletteEntries && then->graphics == PrintContent().graphics;
}

void TformVelmorantEditor::ScriptEdited(std::optional<GraphicEdit> graphic) {
  if (graphic) KeepGraphicBefore(std::move(*graphic));
  state_.EditRevision = BackToPickedUp() ? state_.PickedUpRevision : ++state_.RevisionsIssued;
  ShowEditState();
  RedrawZoom();  // also after edits that leave the view as it is (the palette reset)
  UpdateBudget();
}

void TformVelmorantEditor::TakeOpenedPrint() {
  if (!history_.picked_up && state_.EditRevision == state_.PickedUpRevision) {
    history_.picked_up = PrintContent();
    TakePickedUpGraphics();
  }
}

void TformVelmorantEditor::ScriptPickedUp() {
  state_.PickedUpRevision = state_.EditRevision;
  if (!unattended_) history_.picked_up = PrintContent();
  TakePickedUpGraphics();
  ShowEditState();
  RefreshOverview();
}

// Colours merged before any file was opened belong to no script: nothing to
// lose yet.
bool TformVelmorantEditor::HasUnsavedEdits() const {
  return !state_.Script.empty() && state_.EditRevision != state_.PickedUpRevision;
}

bool TformVelmorantEditor::MayDiscardEdits(const char* question) {
  if (unattended_ || !HasUnsavedEdits()) return true;
  return Ask(ui::MsgKind::Confirmation, question, ui::MsgButtons::YesNoDefaultNo) == ui::MsgAnswer::Yes;
}

void TformVelmorantEditor::StartNewHistory() {
  history_.steps.Clear();
  ++state_.LoadRevision;
  history_.seen = SeenState{};
  history_.picked_up.reset();
  picked_up_graphics_.reset();
  ++picked_up_takes_;
  state_.PickedUpRevision = state_.EditRevision;
  ShowEditState();
}

void TformVelmorantEditor::ShowEditState() {
  mnuUndo->SetEnabled(CanUndo());
  mnuRedo->SetEnabled(CanRedo());
  const std::string& caption = form_.Caption();
  const bool marked = !caption.empty() && caption.front() == '*';
  if (HasUnsavedEdits() && !marked) form_.SetCaption("*" + caption);
  if (!HasUnsavedEdits() && marked) form_.SetCaption(caption.substr(1));
  RecoveryDue();
}

// ---- recording ----

PaletteSide TformVelmorantEditor::CapturePalette() const {
  PaletteSide p;
  p.entries = state_.PaletteEntries;
  p.loaded = state_.LoadedPalette;
  p.display = state_.DisplayPalette;
  p.top = state_.PaletteTop;
  for (int i = 0; i < 256; ++i) {
    p.fills[i] = state_.Swatches[i]->BrushColour();
    p.hints[i] = state_.Swatches[i]->Hint();
  }
  p.transparent_fill = shpTranColor->BrushColour();
  p.transparent_tag = shpTranColor->Tag();
  p.transparent_checked = chkUseTranColor->Checked();
  return p;
}

ImportSide TformVelmorantEditor::CaptureImport() const {
  return {state_.ImportedGraphic, imgImport->SharedPicture(), imgImport->Bounds(), cmdGFXReplace->Enabled()};
}

void TformVelmorantEditor::ReadSeenState() {
  SeenState& seen = history_.seen;
  seen.import = std::make_shared<const ImportSide>(CaptureImport());
  seen.list = ListGraphics->Items();
  seen.stale = false;
}

EditSide TformVelmorantEditor::CaptureSide(int item_index, std::uint32_t current_index) const {
  EditSide side;
  side.palette = CapturePalette();
  side.item_index = item_index;
  side.current_index = current_index;
  side.revision = state_.EditRevision;
  side.graphic_slots = state_.Graphics.size();
  side.graphic_count = state_.GraphicCount;
  return side;
}

// The first value a command hands over for a graphic is the one before the
// command; later ones are its own intermediate states.
void TformVelmorantEditor::KeepGraphicBefore(GraphicEdit edit) {
  NoteGraphicChanged(edit.index);
  EditStep* step = history_.recording;
  if (step == nullptr) return;
  auto& kept = step->before.graphics;
  const bool known = std::any_of(kept.begin(), kept.end(), [&](const auto& g) { return g.first == edit.index; });
  if (!known) kept.emplace_back(edit.index, std::move(edit.before));
}

void TformVelmorantEditor::RunAsStep(const std::function<void()>& command) {
  // A command in the middle of a stroke (a shortcut pressed while drawing):
  // the stroke is taken back first and does not mix with the command.
  zoom_.CancelStroke();
  if (unattended_ || history_.running > 0) {
    command();
    return;
  }
  if (history_.seen.stale) ReadSeenState();
  TakeOpenedPrint();
  const std::uint64_t loaded = state_.LoadRevision;
  EditStep step;
  step.before = CaptureSide(ListGraphics->ItemIndex(), state_.CurrentIndex);
  const std::uint64_t reports = status_reports_;
  history_.recording = &step;
  try {
    Running running(history_.running);
    command();
  } catch (...) {
    // What the command changed before it failed is a step too.
    history_.recording = nullptr;
    CommitStep(std::move(step), loaded, reports);
    throw;
  }
  history_.recording = nullptr;
  CommitStep(std::move(step), loaded, reports);
}

void TformVelmorantEditor::CommitStep(EditStep step, std::uint64_t loaded, std::uint64_t reports) {
  // A file opened while the command waited: the step belongs to a history
  // that is gone.
  if (loaded == state_.LoadRevision) {
    const EditSide& before = step.before;
    step.after = CaptureSide(ListGraphics->ItemIndex(), state_.CurrentIndex);
    if (status_reports_ != reports) step.told = StatusBar1->Text();
    const bool changed = RecordChanges(step);
    if (changed || before.palette != step.after.palette || before.revision != step.after.revision)
      history_.steps.Add(std::move(step));
  }
  ShowEditState();
}

// Puts the new values of the graphics the command changed into the step's
// after side, and finds the changes of the edit tab and the list by
// comparing with what was seen (the changed parts move into the before
// side, their new values become what was seen).
bool TformVelmorantEditor::RecordChanges(EditStep& step) {
  SeenState& seen = history_.seen;
  EditSide& before = step.before;
  EditSide& after = step.after;
  bool changed = before.graphic_slots != after.graphic_slots || before.graphic_count != after.graphic_count ||
                 !before.graphics.empty();
  for (const auto& [i, g] : before.graphics) {
    if (i < state_.Graphics.size()) after.graphics.emplace_back(i, state_.Graphics[i]);
  }

  const ImportSide& shown = *seen.import;
  const bool same_picture = shown.picture == imgImport->SharedPicture() || *shown.picture == imgImport->GetPicture();
  if (!SameGraphic(shown.graphic, state_.ImportedGraphic) || !same_picture || shown.bounds != imgImport->Bounds() ||
      shown.replace_enabled != cmdGFXReplace->Enabled()) {
    before.import = std::move(seen.import);
    after.import = std::make_shared<const ImportSide>(CaptureImport());
    seen.import = after.import;
    changed = true;
  }
  if (seen.list != ListGraphics->Items()) {
    before.list = std::move(seen.list);
    after.list = ListGraphics->Items();
    seen.list = *after.list;
    changed = true;
  }
  return changed;
}

// ---- undo and redo ----

void TformVelmorantEditor::ApplyPalette(const PaletteSide& p) {
  state_.PaletteEntries = p.entries;
  state_.LoadedPalette = p.loaded;
  state_.DisplayPalette = p.display;
  state_.PaletteTop = p.top;
  for (int i = 0; i < 256; ++i) {
    state_.Swatches[i]->SetBrushColour(p.fills[i]);
    state_.Swatches[i]->SetHint(p.hints[i]);
  }
  shpTranColor->SetBrushColour(p.transparent_fill);
  shpTranColor->SetTag(p.transparent_tag);
  state_.SettingTransparentCheck = true;
  chkUseTranColor->SetChecked(p.transparent_checked);
  state_.SettingTransparentCheck = false;
}

void TformVelmorantEditor::ApplyImport(const ImportSide& import) {
  state_.ImportedGraphic = import.graphic;
  imgImport->SetPicture(import.picture);
  imgImport->SetBounds(import.bounds);
  cmdGFXReplace->SetEnabled(import.replace_enabled);
}

void TformVelmorantEditor::ApplySide(const EditSide& side) {
  SeenState& seen = history_.seen;
  ApplyPalette(side.palette);
  state_.Graphics.resize(side.graphic_slots);
  for (const auto& [i, g] : side.graphics) {
    state_.Graphics[i] = g;
    NoteGraphicChanged(i);
  }
  state_.GraphicCount = side.graphic_count;
  if (side.import) {
    ApplyImport(*side.import);
    seen.import = side.import;
  }
  if (side.list) {
    ListGraphics->ClearItems();
    for (const std::string& item : *side.list) ListGraphics->AddItem(item);
    seen.list = *side.list;
  }
  ListGraphics->SetItemIndex(side.item_index);
  state_.CurrentIndex = side.current_index;
  state_.EditRevision = side.revision;
}

// The view is redrawn last, through the list's own redraw: events it lets
// run may start other commands, and the step is not touched after it.
void TformVelmorantEditor::mnuUndoClick() {
  if (history_.running > 0 || !CanUndo()) return;
  zoom_.CancelStroke();
  const EditStep& step = history_.steps.Undo();
  ApplySide(step.before);
  ReportStatus(step.told.empty() ? "Undone" : "Undone: " + step.told);
  ShowEditState();
  UpdateBudget();
  ListGraphicsClick();
}

void TformVelmorantEditor::mnuRedoClick() {
  if (history_.running > 0 || !CanRedo()) return;
  zoom_.CancelStroke();
  const EditStep& step = history_.steps.Redo();
  ApplySide(step.after);
  ReportStatus(step.told.empty() ? "Redone" : "Redone: " + step.told);
  ShowEditState();
  UpdateBudget();
  ListGraphicsClick();
}

}  // namespace velmorant
