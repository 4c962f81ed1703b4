#pragma once
// Bitmap pictures to try the import with: one of a sample graphic's size in
// the palette's own colours, one of another size, and one whose colours the
// palette lacks.
#include <string>
#include <vector>

#include "script/chunks.h"
#include "ui/bitmap.h"

namespace samples {

struct Picture {
  std::string file_name;
  ui::Bitmap bitmap;
};

std::vector<Picture> ImportPictures(const velmorant::PaletteEntries& palette);

}  // namespace samples
