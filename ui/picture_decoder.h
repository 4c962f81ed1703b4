#pragma once
// The picture codecs that Qt provides: decoding picture files with its image
// readers (here) and writing indexed PNG (ui/png_file.h). The window links
// them in; the command-line tool loads them, and Qt with them, only when it
// first reads or writes a picture, so that its other commands start without
// Qt's libraries.
#include <cstdint>
#include <string>

#include "ui/file_system.h"
#include "ui/picture.h"
#include "ui/png_file.h"

namespace ui {

inline constexpr int kMaxPictureSide = 65535;
// A picture becomes a graphic of the device, far smaller than this; the
// bound keeps a tiny compressed file from claiming gigabytes.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;
inline constexpr const char* kPictureTooLarge =
    "L'image est trop grande (plus de 65535 pixels de large ou de haut).";
inline constexpr const char* kPictureTooMuchMemory =
    "L'image est trop grande pour être chargée (plus de 16777216 pixels).";

inline bool PictureTooLarge(std::int64_t width, std::int64_t height) {
  return width > kMaxPictureSide || height > kMaxPictureSide;
}

// Decodes the bytes of a picture file, `format` "BMP", "PNG", "GIF" or
// "ICO", into a bitmap picture (with its colour table, indices and alpha
// where it has them). Throws std::runtime_error with `bad_message` for a
// damaged picture, or with kPictureTooLarge or kPictureTooMuchMemory.
Picture DecodePicture(Bytes bytes, const char* format, const char* bad_message);

// What the loadable module of the codecs hands out (ui/picture_module.cpp).
struct PictureCodecs {
  Picture (*decode)(Bytes bytes, const char* format, const char* bad_message);
  Bytes (*encode_indexed_png)(const IndexedPicture& picture);
};
inline constexpr const char* kPictureModuleName = "velmorant-picture-qt.so";
inline constexpr const char* kPictureModuleEntry = "velmorant_picture_codecs";

}  // namespace ui
