// The picture codecs as a module that velmorant-cli loads when it first
// reads or writes a picture: Qt comes with it, and only then.
#include "ui/picture_decoder.h"

extern "C" __attribute__((visibility("default"))) const ui::PictureCodecs* velmorant_picture_codecs() {
  static const ui::PictureCodecs codecs{&ui::DecodePicture, &ui::EncodeIndexedPng};
  return &codecs;
}
