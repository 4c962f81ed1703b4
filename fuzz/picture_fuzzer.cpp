// The picture loader on a file holding the input: a .png, .gif or .jpg when
// the input starts as one, else a .bmp. A PNG is also read as the
// clipboard's bytes are (PictureFromPng), which must agree with the file.
// An indexed picture's table is also looked at as the import does, for an
// entry a pixel editor moved to the front.
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "fuzz/fuzz_input.h"
#include "ui/picture.h"
#include "workbench/table_order.h"

using namespace velmorant;

namespace {

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic) {
  const std::size_t n = std::strlen(magic);
  return size >= n && std::memcmp(data, magic, n) == 0;
}

const char* NameFor(const std::uint8_t* data, std::size_t size) {
  if (StartsWith(data, size, "\x89PNG")) return "picture.png";
  if (StartsWith(data, size, "GIF8")) return "picture.gif";
  if (StartsWith(data, size, "\xFF\xD8\xFF")) return "picture.jpg";
  return "picture.bmp";
}

// What the import relies on: an index per pixel, in the table.
void CheckIndices(const ui::Picture& picture) {
  const std::size_t pixels = picture.bitmap.Data().size();
  fuzz::Require(picture.alpha.empty() || picture.alpha.size() == pixels, "alpha values not one per pixel");
  if (picture.colour_table.empty()) return;
  fuzz::Require(picture.indices.size() == pixels, "indices not one per pixel");
  for (const std::uint8_t i : picture.indices)
    fuzz::Require(i < picture.colour_table.size(), "an index beyond the colour table");
}

}  // namespace

// The clipboard's reading of the same PNG bytes: the same picture, or the
// same refusal.
void CheckClipboardReading(const std::uint8_t* data, std::size_t size, const ui::Picture* from_file) {
  if (!StartsWith(data, size, "\x89PNG")) return;
  try {
    const ui::Picture picture = ui::PictureFromPng(Bytes(data, data + size));
    fuzz::Require(from_file != nullptr && picture == *from_file, "the clipboard reads a PNG otherwise than a file");
  } catch (const std::runtime_error&) {
    fuzz::Require(from_file == nullptr, "the clipboard refuses a PNG that a file passes");
  }
}

// A palette that the table is the move of: the table's first colour put back
// at the middle. A move found must give the table again.
void CheckMovedEntry(const ui::Picture& picture) {
  const std::vector<ui::Colour>& table = picture.colour_table;
  if (table.size() < 2 || table.size() > 256) return;
  std::array<std::uint32_t, 256> display{};
  const std::size_t k = table.size() / 2;
  for (std::size_t i = 0; i < table.size(); ++i) display[i] = i < k ? table[i + 1] : i == k ? table[0] : table[i];
  const std::optional<int> moved = velmorant::EntryMovedToFront(table, display, static_cast<int>(table[0] & 0xFF));
  fuzz::Require(moved.has_value(), "a table moved by one entry not recognised");
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::uint8_t before = velmorant::IndexBeforeMove(static_cast<std::uint8_t>(i), *moved);
    fuzz::Require(((display[before] ^ table[i]) & 0xFFFFFF) == 0, "a recognised move that gives other colours");
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::WriteInput(NameFor(data, size), data, size);
  ui::Picture picture;
  try {
    picture = ui::LoadPictureFile(path);
  } catch (const std::runtime_error&) {
    CheckClipboardReading(data, size, nullptr);
    return 0;  // refused with the user's message
  }
  CheckClipboardReading(data, size, &picture);
  const ui::Bitmap& b = picture.bitmap;
  fuzz::Require(picture.kind == ui::PictureKind::Bitmap, "a picture file loaded as something else");
  fuzz::Require(b.Width() >= 1 && b.Height() >= 1, "a bitmap without pixels loaded");
  fuzz::Require(b.Width() <= 65535 && b.Height() <= 65535, "a bitmap too large for a graphic loaded");
  fuzz::Require(static_cast<long long>(b.Width()) * b.Height() <= (1ll << 24), "a bitmap over the pixel bound");
  CheckIndices(picture);
  CheckMovedEntry(picture);
  return 0;
}
