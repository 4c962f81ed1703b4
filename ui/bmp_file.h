#pragma once
#include <string>

#include "ui/bitmap.h"
#include "ui/file_system.h"

namespace ui {

// A 24-bit uncompressed Windows bitmap, rows bottom-up, of exactly the
// bitmap's pixels.
Bytes EncodeBmp(const Bitmap& bitmap);
void SaveBitmapToFile(const Bitmap& bitmap, const std::string& path);

}  // namespace ui
