#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/bitmap.h"

namespace ui {

enum class PictureKind { None, Bitmap, Icon, Metafile };

// A picture as an image control holds it. Only a bitmap picture can be read
// or drawn on; an icon keeps a rendering to show, a metafile shows nothing.
struct Picture {
  PictureKind kind = PictureKind::None;
  Bitmap bitmap;  // the pixels of a bitmap, or the rendering of an icon
  // An 8-bit picture with a colour table (a palette PNG, an 8-bit bitmap)
  // also keeps its table and one index per pixel, rows from the top: an
  // import can then take the indices as they are. Empty otherwise.
  std::vector<Colour> colour_table = {};
  std::vector<std::uint8_t> indices = {};
  // One alpha value per pixel, rows from the top, when the picture has an
  // alpha channel or transparent table entries; empty when all is opaque.
  std::vector<std::uint8_t> alpha = {};
  bool operator==(const Picture&) const = default;
};

// Loads a picture file, choosing the reader by the extension without regard
// to letter case: "bmp", "png" and "gif" a bitmap, "ico" an icon, "wmf"/"emf"
// a metafile.
// Throws std::runtime_error with the user's message:
//   "Extension de fichier image inconnue (.%s)"   unknown extension
//   "Image bitmap incorrecte"                     a damaged bitmap
//   "Image PNG incorrecte", "Image GIF incorrecte" a damaged PNG or GIF
//   the file-open error naming the file           cannot be opened
//   a clear message for a picture over 65535 pixels wide or high
Picture LoadPictureFile(const std::string& path);

struct PictureSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
// The size a picture file declares in its first bytes (a PNG's IHDR, a GIF's
// logical screen, a bitmap's header), read without decoding anything; none
// for other kinds and for bytes that declare nothing. Lets a command sum
// what several pictures will take before it decodes the first.
std::optional<PictureSize> DeclaredPictureSize(const std::string& path);
// The bytes of a PNG file (from the clipboard, say), read as LoadPictureFile
// reads a .png file, with the same errors.
Picture PictureFromPng(std::vector<std::uint8_t> png);

// The error of reading pixels from a picture that holds no bitmap.
inline constexpr const char* kNotABitmapMessage =
    "Une image ne peut être modifiée que si elle contient un bitmap";

}  // namespace ui
