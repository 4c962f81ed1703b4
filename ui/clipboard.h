#pragma once
// The system clipboard as the editor sees it: a picture goes on it as a PNG
// file's bytes, and a picture comes off it as a picture file would be read.
// The Qt backend uses the desktop's clipboard; the headless backend keeps a
// clipboard of its own that tests fill and read.
#include <optional>

#include "ui/file_system.h"
#include "ui/picture.h"

namespace ui {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces what the clipboard holds by a picture: `png` exactly as given
  // for programs that ask for PNG (an indexed PNG stays indexed), and the
  // same picture as an image for those that take any image.
  virtual void PutPng(const Bytes& png) = 0;
  // The picture on the clipboard, read as LoadPictureFile reads a PNG file
  // (an indexed one keeps its colour table and indices); nothing when the
  // clipboard holds no picture. A damaged or too large picture throws as
  // a file would.
  virtual std::optional<Picture> GetPicture() = 0;
};

}  // namespace ui
