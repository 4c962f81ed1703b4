// The picture loader on a bitmap file holding the input.
#include <stdexcept>

#include "fuzz/fuzz_input.h"
#include "ui/picture.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput("picture.bmp", data, size);
  ui::Picture picture;
  try {
    picture = ui::LoadPictureFile(path);
  } catch (const std::runtime_error&) {
    return 0;  // refused with the user's message
  }
  const ui::Bitmap& b = picture.bitmap;
  fuzz::Require(picture.kind == ui::PictureKind::Bitmap, "a .bmp file loaded as something else");
  fuzz::Require(b.Width() >= 1 && b.Height() >= 1, "a bitmap without pixels loaded");
  fuzz::Require(b.Width() <= 65535 && b.Height() <= 65535, "a bitmap too large for a graphic loaded");
  fuzz::Require(static_cast<long long>(b.Width()) * b.Height() <= (1ll << 24), "a bitmap over the pixel bound");
  return 0;
}
