#pragma once
#include <string>

#include "ui/bitmap.h"

namespace ui {

enum class PictureKind { None, Bitmap, Icon, Metafile };

// A picture as an image control holds it. Only a bitmap picture can be read
// or drawn on; an icon keeps a rendering to show, a metafile shows nothing.
struct Picture {
  PictureKind kind = PictureKind::None;
  Bitmap bitmap;  // the pixels of a bitmap, or the rendering of an icon
};

// Loads a picture file, choosing the reader by the extension without regard
// to letter case: "bmp" a bitmap, "ico" an icon, "wmf"/"emf" a metafile.
// Throws std::runtime_error with the user's message:
//   "Extension de fichier image inconnue (.%s)"   unknown extension
//   "Image bitmap incorrecte"                     a damaged bitmap
//   the file-open error naming the file           cannot be opened
//   a clear message for a picture over 65535 pixels wide or high
Picture LoadPictureFile(const std::string& path);

// The error of reading pixels from a picture that holds no bitmap.
inline constexpr const char* kNotABitmapMessage =
    "Une image ne peut être modifiée que si elle contient un bitmap";

}  // namespace ui
