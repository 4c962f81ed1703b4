// Writing what the editor holds beside the opened file: the palette as a
// picture, every graphic as a picture, and the loaded script.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "app/main_window.h"
#include "script/colour.h"
#include "core/text.h"
#include "theme/pixel_hash.h"
#include "ui/bmp_file.h"
#include "ui/file_system.h"
#include "ui/png_file.h"

namespace velmorant {
namespace {

constexpr int kCellPitch = 16;
constexpr int kCellSize = 14;

// Makes each level below `base` that is missing, top down; `base` itself is
// the opened file's folder and is taken as it is. A failure shows later, as
// the error of the file written into it.
std::string MakeFolders(const std::string& base, std::initializer_list<std::string> levels) {
  std::string path = base;
  for (const std::string& level : levels) {
    path += level;
    if (!level.empty() && !ui::FolderExists(path)) ui::CreateFolder(path);
  }
  return path;
}

// "palette.bmp", else "paletteN.bmp" with the smallest free N: an earlier
// palette picture is never overwritten, nor anything else that took the
// name, also while the picture was being written.
// Gives the path written.
std::string SaveNewPalettePicture(const std::string& folder, const Bytes& picture) {
  for (unsigned n = 0;; ++n) {
    const std::string name = n == 0 ? "palette.bmp" : "palette" + std::to_string(n) + ".bmp";
    if (ui::CreateWholeFile(folder + name, picture)) return folder + name;
  }
}

// A graphic's picture is as large as its Width and Height say, whatever
// pixels it holds; a damaged one may claim 65535 x 65535 (16 GB as a
// picture). No real graphic comes near this bound, under which the picture
// (4 bytes a pixel) and its file (3) take at most 112 MiB.
constexpr std::uint64_t kMaxExportedPixels = std::uint64_t{1} << 24;

void CheckExportable(const TGFX& g) {
  const std::uint64_t pixels = std::uint64_t{g.Width} * g.Height;
  if (pixels <= kMaxExportedPixels) return;
  throw std::runtime_error("The graphic " + std::to_string(g.ID) + " is " + WithThousands(g.Width) + " \u00D7 " +
                           WithThousands(g.Height) + " pixels, too large to export (at most " +
                           WithThousands(kMaxExportedPixels) + " pixels).");
}

}  // namespace

void TformVelmorantEditor::mnuPLTExtractClick() { ExportPaletteBitmap(); }

void TformVelmorantEditor::ExportPaletteBitmap() {
  ui::Bitmap& picture = imgPLT->Canvas();
  picture.FillRect(0, 0, 256, 256, ui::kBlack);
  for (int c = 0; c < 16; ++c) {
    for (int r = 0; r < 16; ++r) {
      const int left = kCellPitch * c;
      const int top = kCellPitch * r;
      picture.FillRect(left, top, left + kCellSize, top + kCellSize, state_.DisplayPalette[16 * r + c]);
    }
  }
  imgPLT->Invalidate();
  const std::string folder = MakeFolders(
      state_.WorkFolder, {state_.ScriptFolder, state_.ResourceFolder, state_.PaletteFolder});
  const Bytes bytes = ui::EncodeBmp(picture);
  ReportWritten(SaveNewPalettePicture(folder, bytes), bytes.size());
}

void TformVelmorantEditor::mnuGFXExtractClick() {
  ExportEachGraphic([this](std::uint32_t i) {
    ExportGraphicBitmap(i);
    return true;
  });
}

void TformVelmorantEditor::ExportEachGraphic(const std::function<bool(std::uint32_t index)>& export_one) {
  const std::string folder =
      MakeFolders(state_.WorkFolder, {state_.ScriptFolder, state_.ResourceFolder, state_.PictureFolder});
  const std::size_t count = std::min<std::size_t>(state_.GraphicCount, state_.Graphics.size());
  std::size_t written = 0;
  std::size_t i = 0;
  try {
    for (; i < count; ++i) written += export_one(static_cast<std::uint32_t>(i));
  } catch (const std::exception&) {
    ReportStatus("Exported " + WithThousands(written) + " of " + WithThousands(count) + " pictures to " +
                 RelativeToWorkFolder(folder) + ", then stopped");
    throw;
  }
  ReportExported(written, written == 1 ? "picture" : "pictures", folder);
}

void TformVelmorantEditor::ExportGraphicBitmap(std::uint32_t index) {
  const TGFX& g = state_.Graphics[index];
  CheckExportable(g);
  ui::Bitmap picture(g.Width, g.Height);
  const std::size_t row_length = std::size_t{g.Width} + g.RowPad;
  for (std::size_t y = 0; y < g.Height; ++y) {
    for (std::size_t x = 0; x < g.Width; ++x) {
      const std::size_t i = y * row_length + x;
      if (i >= g.Pixels.size()) break;
      picture.SetPixel(static_cast<int>(x), static_cast<int>(y), state_.DisplayPalette[g.Pixels[i]]);
    }
  }
  const std::string folder =
      state_.WorkFolder + state_.ScriptFolder + state_.ResourceFolder + state_.PictureFolder;
  ui::SaveBitmapToFile(picture, folder + "Im_ID_" + std::to_string(g.ID) + ".bmp");
}

void TformVelmorantEditor::mnuGFXExtractPngClick() {
  // A graphic without pixels has no picture.
  ExportEachGraphic([this](std::uint32_t i) {
    const bool has_pixels = state_.Graphics[i].Width != 0 && state_.Graphics[i].Height != 0;
    ExportGraphicPng(i);
    return has_pixels;
  });
}

// The indices as they are, so that a pixel editor's indexed mode keeps them;
// an entry whose stored alpha byte is 0 is transparent in the picture.
ui::IndexedPicture TformVelmorantEditor::IndexedPictureOf(std::uint32_t index) const {
  const TGFX& g = state_.Graphics[index];
  CheckExportable(g);
  ui::IndexedPicture picture;
  picture.width = g.Width;
  picture.height = g.Height;
  picture.colours = state_.DisplayPalette;
  for (int i = 0; i < 256; ++i) picture.alpha[i] = IsTransparentEntry(state_.PaletteEntries[i]) ? 0 : 255;
  picture.indices = PixelIndices(g);
  return picture;
}

void TformVelmorantEditor::ExportGraphicPng(std::uint32_t index) {
  const std::string folder =
      state_.WorkFolder + state_.ScriptFolder + state_.ResourceFolder + state_.PictureFolder;
  WriteGraphicPng(index, folder + "Im_ID_" + std::to_string(state_.Graphics[index].ID) + ".png");
}

void TformVelmorantEditor::WriteGraphicPng(std::uint32_t index, const std::string& path) {
  const TGFX& g = state_.Graphics[index];
  CheckExportable(g);
  if (g.Width == 0 || g.Height == 0) return;
  ui::SaveIndexedPng(IndexedPictureOf(index), path);
}

void TformVelmorantEditor::ExtractVelmorantClick() {
  const std::string folder = MakeFolders(state_.WorkFolder, {state_.ScriptFolder});
  const std::string path = folder + state_.BaseName + ".GUI";
  if (ScriptExportReplacesUsersFile(path) &&
      Ask(ui::MsgKind::Confirmation,
          "The file \"" + EscapedForMessage(path) + "\" already exists. Do you want to replace it?",
          ui::MsgButtons::YesNoDefaultNo) != ui::MsgAnswer::Yes) {
    ReportStatus("Script not exported: " + RelativeToWorkFolder(path) + " kept");
    return;
  }
  WriteAndReport(path, state_.Script);
}

// Inside Velmorant/ the program overwrites its own exports. Without that
// level (after a bare script or block, or the folder command) the script
// goes beside the opened file, where a file of that name is the user's:
// replacing it needs a Yes, unless it is the opened file itself.
bool TformVelmorantEditor::ScriptExportReplacesUsersFile(const std::string& path) const {
  if (!state_.ScriptFolder.empty() || !ui::FileExists(path)) return false;
  return !state_.Source || !ui::SameFile(path, state_.WorkFolder + state_.Source->file_name);
}

}  // namespace velmorant
