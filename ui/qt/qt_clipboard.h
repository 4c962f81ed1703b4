#pragma once
// The desktop's clipboard through QClipboard.
#include "ui/clipboard.h"

namespace ui {

class QtClipboard : public Clipboard {
 public:
  void PutPng(const Bytes& png) override;
  // A PNG offered as such is read from its own bytes, so that its colour
  // table and indices survive; any other image is taken as Qt gives it.
  std::optional<Picture> GetPicture() override;
};

}  // namespace ui
