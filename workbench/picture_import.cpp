// Bringing bitmaps in: their new colours join the palette, a loaded picture
// becomes palette indices and run-length code, and can replace a graphic.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "app/main_window.h"
#include "core/text.h"
#include "script/colour.h"
#include "script/rle.h"
#include "ui/file_system.h"
#include "workbench/colour_match.h"
#include "workbench/table_order.h"

namespace velmorant {
namespace {

// The picture's row length in bytes: its width rounded up to a multiple of 4
// (a width of 0 still takes 4).
std::uint32_t StrideOf(int width) { return static_cast<std::uint32_t>(4 * ((width - 1) / 4 + 1)); }

// The picture types the picture dialog loads, and so the import takes.
constexpr std::array<std::string_view, 5> kPictureTypes{"bmp", "png", "gif", "jpg", "jpeg"};

// What follows the last dot of the name, as written; "" without a dot.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool IsPictureType(const std::string& extension) {
  return std::find(kPictureTypes.begin(), kPictureTypes.end(), extension) != kPictureTypes.end();
}

// The pictures the folder command merges. The names' case counts.
bool IsFolderPicture(const std::string& name) { return IsPictureType(ExtensionOf(name)); }

// The picture types an import takes, whatever the letter case. An icon or a
// metafile holds no bitmap to take colours and indices from, and is refused
// before it is read.
void CheckImportType(const std::string& path) {
  const std::string extension = ExtensionOf(ui::FileNameOf(path));
  std::string kind = extension;
  std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
  if (IsPictureType(kind)) return;
  if (kind == "ico" || kind == "wmf" || kind == "emf")
    throw std::runtime_error("A ." + extension +
                             " picture cannot be imported: only .bmp, .png, .gif, .jpg and .jpeg pictures can.");
}

bool IsTransparentPixel(std::span<const std::uint8_t> alpha, std::size_t i) {
  return i < alpha.size() && alpha[i] == 0;
}

// An indexed picture whose table is in another order: where a pixel's
// colour is held by several palette entries, which one it had is unknown.
std::size_t AmbiguousPixels(const ui::Picture& picture, const std::array<ui::Colour, 256>& palette) {
  ColourTable once, shared;
  for (const ui::Colour c : palette) {
    if (once.Has(c)) shared.Set(c);
    once.Set(c);
  }
  std::size_t ambiguous = 0;
  const std::span<const ui::Colour> pixels = picture.bitmap.Data();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    ambiguous += !IsTransparentPixel(picture.alpha, i) && shared.Has(pixels[i]);
  return ambiguous;
}

// The pixels of a picture, read without taking a copy of a shared one (as
// the control's canvas would).
const ui::Bitmap& BitmapOf(const ui::Picture& picture) {
  if (picture.kind != ui::PictureKind::Bitmap) throw std::runtime_error(ui::kNotABitmapMessage);
  return picture.bitmap;
}

// Pad bytes are no part of a picture: a graphic replaced by a picture of
// its own size keeps its own, so that its unedited picture brings it back
// byte for byte. Only where the rows are laid out as a picture's would be.
bool KeepsPadBytes(const TGFX& target, const TGFX& imported) {
  return target.Width == imported.Width && target.Height == imported.Height &&
         target.RowPad == imported.RowPad && target.PixelSize == imported.PixelSize &&
         target.Pixels.size() == imported.Pixels.size() && target.RowPad > 0;
}

std::array<bool, 256> TransparentEntries(const std::array<PaletteEntry, 256>& entries) {
  std::array<bool, 256> transparent{};
  for (std::size_t i = 0; i < entries.size(); ++i) transparent[i] = IsTransparentEntry(entries[i]);
  return transparent;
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
  CheckImportType(*path);
  const std::size_t added = TakeImportedPicture(ui::LoadPictureFile(*path));
  last_picture_folder_ = ui::FolderOf(*path);
  const TGFX& g = state_.ImportedGraphic;
  std::string text = "Loaded " + ui::FileNameOf(*path) + ": " + std::to_string(g.Width) + " \u00D7 " +
                     std::to_string(g.Height) + ", " + Counted(added, "new colour", "new colours");
  if (import_dither_ != Dither::None && !import_indexing_.kept_indices)
    text += std::string("; dithered (") + DitherName(import_dither_) + ")";
  if (existing_colours_only_) text += "; existing colours only";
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
  const std::size_t added = PictureIndexMap() || existing_colours_only_ ? 0 : MergePictureColours();
  EncodeImportedPicture();
  cmdGFXReplace->SetEnabled(!ListGraphics->Items().empty());
  return added;
}

std::vector<ui::Colour> TformVelmorantEditor::TableAsShown(std::span<const ui::Colour> table) const {
  std::vector<ui::Colour> shown(table.begin(), table.end());
  for (ui::Colour& c : shown) {
    if (std::find(state_.DisplayPalette.begin(), state_.DisplayPalette.end(), c) != state_.DisplayPalette.end())
      continue;
    const std::uint32_t stored = StoredColourOf(velmorant::DisplayToEntry(c, 0));
    for (int i = 0; i < 256; ++i) {
      if (StoredColourOf(state_.PaletteEntries[i]) != stored) continue;
      c = state_.DisplayPalette[i];
      break;
    }
  }
  return shown;
}

bool TformVelmorantEditor::PictureIndicesAgree() const {
  const ui::Picture& picture = imgImport->GetPicture();
  const std::size_t pixels = picture.bitmap.Data().size();
  if (picture.colour_table.empty() || picture.indices.size() != pixels) return false;
  const std::vector<ui::Colour> table = TableAsShown(picture.colour_table);
  std::array<bool, 256> used{};
  for (const std::uint8_t i : picture.indices) used[i] = true;
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) continue;
    if (i >= table.size() || table[i] != state_.DisplayPalette[i]) return false;
  }
  return true;
}

std::optional<std::array<std::uint8_t, 256>> TformVelmorantEditor::PictureIndexMap() const {
  std::array<std::uint8_t, 256> map{};
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint8_t>(i);
  if (PictureIndicesAgree()) return map;
  const ui::Picture& picture = imgImport->GetPicture();
  if (picture.indices.size() != picture.bitmap.Data().size()) return std::nullopt;
  const std::optional<int> moved = EntryMovedToFront(TableAsShown(picture.colour_table), state_.DisplayPalette,
                                                     static_cast<int>(shpTranColor->Tag()));
  if (!moved) return std::nullopt;
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = IndexBeforeMove(static_cast<std::uint8_t>(i), *moved);
  return map;
}

std::size_t TformVelmorantEditor::MergePictureColours() {
  const ui::Picture& picture = imgImport->GetPicture();
  const ui::Bitmap& bitmap = BitmapOf(picture);
  std::array<ui::Colour, 256> palette = state_.DisplayPalette;
  std::array<std::uint32_t, 256> entries = state_.PaletteEntries;
  const ColourMerge merge = MergeColours(palette, state_.PaletteTop, bitmap.Data(), picture.alpha, &entries);
  for (const auto& [slot, colour] : merge.added) StoreColour(slot, colour);
  state_.PaletteTop = merge.top;
  if (!merge.added.empty()) ScriptEdited();
  if (merge.full || merge.missing > 0) {
    Ask(ui::MsgKind::Error,
        "Too much colors for the palette! " + std::to_string(merge.missing) +
            (merge.missing == 1 ? " colour was" : " colours were") + " coded as the nearest colour of the palette.",
        ui::MsgButtons::Yes);
  }
  return merge.added.size();
}

int TformVelmorantEditor::PaletteIndexOf(ui::Colour colour) const {
  for (int i = 0; i < 256; ++i)
    if (state_.DisplayPalette[i] == colour) return i;
  for (int i = 0; i < 256; ++i)
    if (StoresAs(colour, state_.PaletteEntries[i])) return i;
  return NearestPaletteIndex(colour);
}

int TformVelmorantEditor::NearestPaletteIndex(ui::Colour colour) const {
  return PaletteMatcher(state_.DisplayPalette, TransparentEntries(state_.PaletteEntries)).NearestBySearch(colour);
}

void TformVelmorantEditor::EncodeImportedPicture() {
  const ui::Picture& picture = imgImport->GetPicture();
  const ui::Bitmap& bitmap = BitmapOf(picture);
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
  TGFX& g = state_.ImportedGraphic;
  g.Width = static_cast<std::uint16_t>(width);
  g.Height = static_cast<std::uint16_t>(height);
  g.RowPad = RowPadFor(g.Width);
  g.PixelSize = static_cast<std::uint32_t>(height) * stride;
  import_indexing_.kept_indices = agrees || index_map;
  if (agrees || index_map) {
    g.Pixels.assign(g.PixelSize, 0);
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = g.Pixels.data() + static_cast<std::size_t>(y) * stride;
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        if (agrees) {
          row[x] = picture.indices[i];
        } else {
          row[x] = IsTransparentPixel(picture.alpha, i) ? transparent : (*index_map)[picture.indices[i]];
        }
      }
    }
  } else {
    if (import_dither_ == Dither::None) {
      PaletteMatcher matcher(state_.DisplayPalette, TransparentEntries(state_.PaletteEntries),
                             &state_.PaletteEntries);
      g.Pixels = CodePixels(matcher, bitmap.Data(), picture.alpha, width, height, stride, transparent);
    } else {
      // Dithering picks among neighbouring colours: never the transparent
      // index, nor an entry of alpha 0, for a pixel that is to be seen.
      std::array<bool, 256> hidden = TransparentEntries(state_.PaletteEntries);
      hidden[transparent] = true;
      PaletteMatcher matcher(state_.DisplayPalette, hidden, &state_.PaletteEntries, true);
      g.Pixels = DitherPixels(matcher, import_dither_, bitmap.Data(), picture.alpha, width, height, stride,
                              transparent);
    }
    if (!picture.colour_table.empty()) import_indexing_.ambiguous = AmbiguousPixels(picture, state_.DisplayPalette);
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

void TformVelmorantEditor::OverviewPictureDropped(std::size_t graphic, const std::string& path) {
  if (graphic >= std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size())) return;
  CheckImportType(path);
  UsageGraphicChosen(graphic);
  TakeImportedPicture(ui::LoadPictureFile(path));
  last_picture_folder_ = ui::FolderOf(path);
  cmdGFXReplaceClick();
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
    target.RowPad = imported.RowPad;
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
  std::string shown = RelativeToWorkFolder(folder);
  if (shown == "./") shown = folder;
  ReportStatus("Colours of " + shown + ": " + Counted(pictures, "picture", "pictures") + ", " +
               Counted(added, "new colour", "new colours"));
}

}  // namespace velmorant
