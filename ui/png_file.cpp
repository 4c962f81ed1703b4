#include "ui/png_file.h"

namespace ui {

// EncodeIndexedPng is Qt's (ui/png_encoder_qt.cpp), linked in or loaded
// with the picture codecs (ui/picture_decoder.h).
void SaveIndexedPng(const IndexedPicture& picture, const std::string& path) {
  WriteWholeFile(path, EncodeIndexedPng(picture));
}

}  // namespace ui
