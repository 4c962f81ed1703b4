#pragma once
// What of a PNG file reaches the decoder. A PNG may carry any number of
// text, profile and other chunks that the decoder would inflate and copy
// (a few kilobytes each can inflate to megabytes); the picture needs none
// of them.
#include "ui/file_system.h"

namespace ui {

// The PNG with only its IHDR, PLTE, tRNS, IDAT and IEND chunks, in their
// order, up to IEND or the first chunk that runs past the end of the file
// (whose length could make the decoder allocate up to 4 GiB). Bytes that
// are no PNG go on as they are: the decoder refuses them.
Bytes KeepPictureChunks(const Bytes& png);

// Whether the PNG is damaged in a way its decoder would refuse only after
// long work, or with lines of its own on standard error: image data (its
// IDAT chunks, inflated) that runs on past what the header's size needs by
// more than a small margin (a few megabytes can inflate to gigabytes, all of
// which the decoder would inflate), that ends short of it, that does not
// inflate, or a critical chunk whose CRC is wrong. Stops inflating at the
// bound. False for what is no PNG, and for a header the decoder refuses
// anyway (too many pixels, a wrong type).
bool ImageDataDamaged(const Bytes& png);

// An icon file (.ico) with each of its PNG images cut as KeepPictureChunks
// does; its bitmap images stay as they are. An image the directory places
// outside the file is left out; a file that is no icon goes on as it is.
Bytes KeepIconPictureChunks(const Bytes& ico);

}  // namespace ui
