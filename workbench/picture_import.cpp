// Bringing bitmaps in: their new colours join the palette, a loaded picture
// becomes palette indices and run-length code, and can replace a graphic.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "app/main_window.h"
#include "core/text.h"
#include "script/colour.h"
#include "script/rle.h"
#include "ui/file_system.h"
#include "workbench/table_order.h"

namespace velmorant {
namespace {

// The picture's row length in bytes: its width rounded up to a multiple of 4
// (a width of 0 still takes 4).
std::uint32_t StrideOf(int width) { return static_cast<std::uint32_t>(4 * ((width - 1) / 4 + 1)); }

bool HasExtension(const std::string& name, const char* extension) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot, std::string::npos, extension) == 0;
}

// The pictures the folder command merges: the types the picture dialog
// loads. The names' case counts.
bool IsFolderPicture(const std::string& name) {
  return HasExtension(name, ".bmp") || HasExtension(name, ".png") || HasExtension(name, ".gif") ||
         HasExtension(name, ".jpg") || HasExtension(name, ".jpeg");
}

// Pad bytes are no part of a picture: a graphic replaced by a picture of
// its own size keeps its own, so that its unedited picture brings it back
// byte for byte. Only where the rows are laid out as a picture's would be.
bool KeepsPadBytes(const TGFX& target, const TGFX& imported) {
  return target.Width == imported.Width && target.Height == imported.Height &&
         target.RowPad == RowPadFor(target.Width) && target.PixelSize == imported.PixelSize &&
         target.Pixels.size() == imported.Pixels.size() && target.RowPad > 0;
}

bool IsTransparentPixel(const ui::Picture& picture, std::size_t i) {
  return i < picture.alpha.size() && picture.alpha[i] == 0;
}

// How far apart two colours look: the "redmean" weighting of the squared
// red, green and blue differences, (2 + r/256) dR² + 4 dG² + (2 + (255 - r)/256)
// dB² with r the two reds' mean, here scaled by 512 to stay in integers. It
// follows the eye much better than plain RGB distance at no cost; ties go
// to the lower palette index.
std::int64_t ColourDistance(ui::Colour a, ui::Colour b) {
  const std::int64_t red_sum = ui::RedOf(a) + ui::RedOf(b);
  const std::int64_t dr = std::int64_t{ui::RedOf(a)} - ui::RedOf(b);
  const std::int64_t dg = std::int64_t{ui::GreenOf(a)} - ui::GreenOf(b);
  const std::int64_t db = std::int64_t{ui::BlueOf(a)} - ui::BlueOf(b);
  return (1024 + red_sum) * dr * dr + 2048 * dg * dg + (1534 - red_sum) * db * db;
}

}  // namespace

ui::FileDialogOptions& TformVelmorantEditor::PictureDialog(const char* title) {
  ui::FileDialogOptions& dialog = ForPurpose(dlgImgOpen, title, true);
  if (!last_picture_folder_.empty()) dialog.initial_folder = last_picture_folder_;
  return dialog;
}

void TformVelmorantEditor::cmdLoadGFXClick() {
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(PictureDialog(kLoadPictureTitle));
  if (!path) return;
  const std::size_t added = TakeImportedPicture(ui::LoadPictureFile(*path));
  last_picture_folder_ = ui::FolderOf(*path);
  const TGFX& g = state_.ImportedGraphic;
  std::string text = "Loaded " + ui::FileNameOf(*path) + ": " + std::to_string(g.Width) + " \u00D7 " +
                     std::to_string(g.Height) + ", " + Counted(added, "new colour", "new colours");
  if (import_indexing_.moved_entry)
    text += "; the colour table had entry " + std::to_string(*import_indexing_.moved_entry) +
            " moved to the front: indices restored";
  if (import_indexing_.ambiguous > 0)
    text += "; " + Counted(import_indexing_.ambiguous, "pixel", "pixels") +
            " ambiguous (a colour of several entries: the first one taken)";
  ReportStatus(text);
}

std::size_t TformVelmorantEditor::TakeImportedPicture(ui::Picture picture) {
  imgImport->SetPicture(std::move(picture));
  // As Image::LoadFromFile: a metafile has no size we can read.
  const ui::Rect b = imgImport->Bounds();
  const ui::Picture& shown = imgImport->GetPicture();
  if (imgImport->AutoSize && shown.kind != ui::PictureKind::Metafile)
    imgImport->SetBounds({b.left, b.top, shown.bitmap.Width(), shown.bitmap.Height()});
  const std::size_t added = PictureIndexMap() ? 0 : MergePictureColours();
  EncodeImportedPicture();
  cmdGFXReplace->SetEnabled(!ListGraphics->Items().empty());
  return added;
}

bool TformVelmorantEditor::PictureIndicesAgree() const {
  const ui::Picture& picture = imgImport->GetPicture();
  const std::size_t pixels = picture.bitmap.Data().size();
  if (picture.colour_table.empty() || picture.indices.size() != pixels) return false;
  std::array<bool, 256> used{};
  for (const std::uint8_t i : picture.indices) used[i] = true;
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) continue;
    if (i >= picture.colour_table.size() || picture.colour_table[i] != state_.DisplayPalette[i]) return false;
  }
  return true;
}

std::optional<std::array<std::uint8_t, 256>> TformVelmorantEditor::PictureIndexMap() const {
  std::array<std::uint8_t, 256> map{};
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i);
  if (PictureIndicesAgree()) return map;
  const ui::Picture& picture = imgImport->GetPicture();
  if (picture.indices.size() != picture.bitmap.Data().size()) return std::nullopt;
  const std::optional<int> moved =
      EntryMovedToFront(picture.colour_table, state_.DisplayPalette, static_cast<int>(shpTranColor->Tag()));
  if (!moved) return std::nullopt;
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = IndexBeforeMove(static_cast<std::uint8_t>(i), *moved);
  return map;
}

std::size_t TformVelmorantEditor::MergePictureColours() {
  const ui::Picture& picture = imgImport->GetPicture();
  const ui::Bitmap& bitmap = imgImport->Canvas();
  // How many slots hold each colour. A slot that takes a new colour gives up
  // its old one, which may then be missing from the palette.
  std::unordered_map<ui::Colour, int> slots;
  for (const ui::Colour c : state_.DisplayPalette) ++slots[c];
  bool full = false;
  std::size_t added = 0;
  const std::span<const ui::Colour> pixels = bitmap.Data();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const ui::Colour c = pixels[i];
    if (IsTransparentPixel(picture, i) || slots[c] > 0) continue;
    if (state_.PaletteTop >= 256) {
      full = true;
      continue;
    }
    const int s = state_.PaletteTop;
    --slots[state_.DisplayPalette[s]];
    ++slots[c];
    state_.DisplayPalette[s] = c;
    PaintSwatch(s, c);
    DisplayToEntry(s);
    state_.PaletteTop = s + 1;
    ++added;
  }
  if (added > 0) ScriptEdited();
  const std::size_t missing = MissingPictureColours();
  if (full || missing > 0) {
    Ask(ui::MsgKind::Error,
        "Too much colors for the palette! " + std::to_string(missing) +
            (missing == 1 ? " colour was" : " colours were") + " coded as the nearest colour of the palette.",
        ui::MsgButtons::Yes);
  }
  return added;
}

std::size_t TformVelmorantEditor::MissingPictureColours() const {
  const ui::Picture& picture = imgImport->GetPicture();
  std::unordered_set<ui::Colour> palette(state_.DisplayPalette.begin(), state_.DisplayPalette.end());
  std::unordered_set<ui::Colour> missing;
  const std::span<const ui::Colour> pixels = picture.bitmap.Data();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (!IsTransparentPixel(picture, i) && !palette.count(pixels[i])) missing.insert(pixels[i]);
  return missing.size();
}

int TformVelmorantEditor::PaletteIndexOf(ui::Colour colour) const {
  for (int i = 0; i < 256; ++i)
    if (state_.DisplayPalette[i] == colour) return i;
  return NearestPaletteIndex(colour);
}

int TformVelmorantEditor::NearestPaletteIndex(ui::Colour colour) const {
  // The transparent entries are left out while any other is there: a
  // visible colour should not vanish.
  bool any_opaque = false;
  for (const PaletteEntry e : state_.PaletteEntries) any_opaque = any_opaque || !IsTransparentEntry(e);
  int best = 0;
  std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
  for (int i = 0; i < 256; ++i) {
    if (any_opaque && IsTransparentEntry(state_.PaletteEntries[i])) continue;
    const std::int64_t d = ColourDistance(colour, state_.DisplayPalette[i]);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

void TformVelmorantEditor::EncodeImportedPicture() {
  const ui::Picture& picture = imgImport->GetPicture();
  const ui::Bitmap& bitmap = imgImport->Canvas();
  const int width = bitmap.Width();
  const int height = bitmap.Height();
  const std::uint32_t stride = StrideOf(width);
  // An agreeing table keeps every index as it is; a table with one entry
  // moved to the front gives each pixel its index from before the move.
  const bool agrees = PictureIndicesAgree();
  const std::optional<std::array<std::uint8_t, 256>> index_map = PictureIndexMap();
  const auto transparent = static_cast<std::uint8_t>(shpTranColor->Tag());
  import_indexing_ = {};
  if (index_map && !agrees) import_indexing_.moved_entry = (*index_map)[0];
  // Colour to index: the first index of an exact colour, else the nearest.
  std::unordered_map<ui::Colour, std::uint8_t> index_of;
  std::unordered_map<ui::Colour, int> entries_of;
  for (int i = 255; i >= 0; --i) {
    index_of[state_.DisplayPalette[i]] = static_cast<std::uint8_t>(i);
    ++entries_of[state_.DisplayPalette[i]];
  }
  const bool indexed = !picture.colour_table.empty();

  TGFX& g = state_.ImportedGraphic;
  g.Width = static_cast<std::uint16_t>(width);
  g.Height = static_cast<std::uint16_t>(height);
  g.PixelSize = static_cast<std::uint32_t>(height) * stride;
  g.Pixels.assign(g.PixelSize, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = g.Pixels.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (agrees) {
        row[x] = picture.indices[i];
      } else if (IsTransparentPixel(picture, i)) {
        row[x] = transparent;
      } else if (index_map) {
        row[x] = (*index_map)[picture.indices[i]];
      } else {
        const ui::Colour c = bitmap.Data()[i];
        auto found = index_of.find(c);
        if (found == index_of.end())
          found = index_of.emplace(c, static_cast<std::uint8_t>(NearestPaletteIndex(c))).first;
        row[x] = found->second;
        // An indexed picture whose table is in another order: where its
        // colour is held by several entries, which one it had is unknown.
        if (indexed && entries_of[c] > 1) ++import_indexing_.ambiguous;
      }
    }
  }
  g.Encoded = RleEncodePairs(g.Pixels);
  g.EncodedSize = static_cast<std::uint32_t>(g.Encoded.size());
}

void TformVelmorantEditor::cmdGFXReplaceClick() {
  const int i = ListGraphics->ItemIndex();
  if (i < 0 || static_cast<std::size_t>(i) >= state_.Graphics.size()) return;
  const std::uint64_t loaded = state_.LoadRevision;
  const TGFX& imported = state_.ImportedGraphic;
  if (state_.Graphics[i].Height != imported.Height || state_.Graphics[i].Width != imported.Width) {
    // Escape or the close button is no "go on": only Yes replaces.
    if (Ask(ui::MsgKind::Warning, "The graphics has not the same size! Do you want to continue?",
            ui::MsgButtons::YesNo) != ui::MsgAnswer::Yes)
      return;
    // The question's loop may have opened another file: the graphic asked
    // about is gone then, whatever now sits at index i.
    if (state_.LoadRevision != loaded || static_cast<std::size_t>(i) >= state_.Graphics.size()) return;
  }
  GraphicEdit edit{static_cast<std::size_t>(i), state_.Graphics[i]};
  ReplaceGraphic(static_cast<std::size_t>(i), imported);
  ScriptEdited(std::move(edit));
  ListGraphicsClick();
  ReportStatus("Replaced graphic " + std::to_string(i + 1) + " with the picture (" + std::to_string(imported.Width) +
               " × " + std::to_string(imported.Height) + ")");
}

void TformVelmorantEditor::ReplaceGraphic(std::size_t index, const TGFX& imported) {
  TGFX& target = state_.Graphics[index];
  if (KeepsPadBytes(target, imported)) {
    Bytes pixels = imported.Pixels;
    const std::size_t row = std::size_t{target.Width} + target.RowPad;
    for (std::size_t at = target.Width; at < pixels.size(); at += row)
      std::copy_n(target.Pixels.begin() + static_cast<std::ptrdiff_t>(at), target.RowPad,
                  pixels.begin() + static_cast<std::ptrdiff_t>(at));
    target.Encoded = RleEncodePairs(pixels);
    target.EncodedSize = static_cast<std::uint32_t>(target.Encoded.size());
    target.Pixels = std::move(pixels);
  } else {
    target.Height = imported.Height;
    target.Width = imported.Width;
    target.EncodedSize = imported.EncodedSize;
    target.PixelSize = imported.PixelSize;
    target.RowPad = RowPadFor(imported.Width);
    target.Encoded = imported.Encoded;
    target.Pixels = imported.Pixels;
  }
}

void TformVelmorantEditor::GetfromDirectory1Click() {
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(PictureDialog(kFolderColoursTitle));
  if (!path) return;
  const std::string folder = ui::FolderOf(*path);
  last_picture_folder_ = folder;
  if (state_.WorkFolder.empty()) {
    state_.WorkFolder = folder;
    state_.ScriptFolder.clear();
    state_.ResourceFolder.clear();
  }
  const std::uint64_t loaded = state_.LoadRevision;
  std::size_t pictures = 0;
  std::size_t added = 0;
  for (const ui::FolderEntry& entry : ui::ListFolder(folder)) {
    if (entry.is_folder || !IsFolderPicture(entry.name)) continue;
    imgImport->LoadFromFile(folder + entry.name);
    ++pictures;
    added += MergePictureColours();
    // A full palette asks; another file opened meanwhile ends the command.
    if (state_.LoadRevision != loaded) return;
  }
  ReportStatus(Counted(pictures, "picture", "pictures") + ", " + Counted(added, "new colour", "new colours"));
}

}  // namespace velmorant
