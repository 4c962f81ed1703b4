// Bringing bitmaps in: their new colours join the palette, a loaded picture
// becomes palette indices and run-length code, and can replace a graphic.
#include <unordered_map>

#include "app/main_window.h"
#include "script/rle.h"
#include "ui/file_system.h"

namespace velmorant {
namespace {

// The picture's row length in bytes: its width rounded up to a multiple of 4
// (a width of 0 still takes 4).
std::uint32_t StrideOf(int width) { return static_cast<std::uint32_t>(4 * ((width - 1) / 4 + 1)); }

bool HasBitmapExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot, std::string::npos, ".bmp") == 0;
}

}  // namespace

void TformVelmorantEditor::cmdLoadGFXClick() {
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(dlgImgOpen);
  if (!path) return;
  imgImport->LoadFromFile(*path);
  MergePictureColours();
  EncodeImportedPicture();
  cmdGFXReplace->SetEnabled(!ListGraphics->Items().empty());
}

void TformVelmorantEditor::MergePictureColours() {
  const ui::Bitmap& picture = imgImport->Canvas();
  // How many slots hold each colour. A slot that takes a new colour gives up
  // its old one, which may then be missing from the palette.
  std::unordered_map<ui::Colour, int> slots;
  for (const ui::Colour c : state_.DisplayPalette) ++slots[c];
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const ui::Colour c = picture.Pixel(x, y);
      if (slots[c] > 0) continue;
      if (state_.PaletteTop >= 256) {
        Ask(ui::MsgKind::Error, "Too much colors for the palette!", ui::MsgButtons::Yes);
        return;
      }
      const int s = state_.PaletteTop;
      --slots[state_.DisplayPalette[s]];
      ++slots[c];
      state_.DisplayPalette[s] = c;
      PaintSwatch(s, c);
      DisplayToEntry(s);
      state_.PaletteTop = s + 1;
      ScriptEdited();
    }
  }
}

int TformVelmorantEditor::PaletteIndexOf(ui::Colour colour) const {
  for (int i = 0; i < 256; ++i)
    if (state_.DisplayPalette[i] == colour) return i;
  return 0;
}

void TformVelmorantEditor::EncodeImportedPicture() {
  const ui::Bitmap& picture = imgImport->Canvas();
  const int width = picture.Width();
  const int height = picture.Height();
  const std::uint32_t stride = StrideOf(width);
  // Colour to index, first index winning, as PaletteIndexOf answers.
  std::unordered_map<ui::Colour, std::uint8_t> index_of;
  for (int i = 255; i >= 0; --i) index_of[state_.DisplayPalette[i]] = static_cast<std::uint8_t>(i);

  TGFX& g = state_.ImportedGraphic;
  g.Width = static_cast<std::uint16_t>(width);
  g.Height = static_cast<std::uint16_t>(height);
  g.PixelSize = static_cast<std::uint32_t>(height) * stride;
  g.Pixels.assign(g.PixelSize, 0);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = g.Pixels.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      const auto found = index_of.find(picture.Pixel(x, y));
      row[x] = found == index_of.end() ? 0 : found->second;
    }
  }
  g.Encoded = RleEncodePairs(g.Pixels);
  g.EncodedSize = static_cast<std::uint32_t>(g.Encoded.size());
}

void TformVelmorantEditor::cmdGFXReplaceClick() {
  const int i = ListGraphics->ItemIndex();
  if (i < 0 || static_cast<std::size_t>(i) >= state_.Graphics.size()) return;
  TGFX& target = state_.Graphics[i];
  const TGFX& imported = state_.ImportedGraphic;
  if (target.Height != imported.Height || target.Width != imported.Width) {
    if (Ask(ui::MsgKind::Warning, "The graphics has not the same size! Do you want to continue?",
            ui::MsgButtons::YesNo) == ui::MsgAnswer::No)
      return;
  }
  target.Height = imported.Height;
  target.Width = imported.Width;
  target.EncodedSize = imported.EncodedSize;
  target.PixelSize = imported.PixelSize;
  target.RowPad = RowPadFor(imported.Width);
  target.Encoded = imported.Encoded;
  target.Pixels = imported.Pixels;
  ScriptEdited();
  ListGraphicsClick();
}

void TformVelmorantEditor::GetfromDirectory1Click() {
  const std::optional<std::string> path = app_.GetDialogs().OpenFile(dlgImgOpen);
  if (!path) return;
  const std::string folder = ui::FolderOf(*path);
  if (state_.WorkFolder.empty()) {
    state_.WorkFolder = folder;
    state_.ScriptFolder.clear();
    state_.ResourceFolder.clear();
  }
  for (const ui::FolderEntry& entry : ui::ListFolder(folder)) {
    if (entry.is_folder || !HasBitmapExtension(entry.name)) continue;
    imgImport->LoadFromFile(folder + entry.name);
    MergePictureColours();
  }
}

}  // namespace velmorant
