// The picture loader on a file holding the input: a .png, .gif, .jpg or .ico
// when the input starts as one, else a .bmp. A PNG is also read as the
// clipboard's bytes are (PictureFromPng), which must agree with the file.
// An indexed picture's table is also looked at as the import does, for an
// entry a pixel editor moved to the front.
// What loads then goes through the import's colour merge and coding.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "fuzz/fuzz_input.h"
#include "fuzz/png_builder.h"
#include "ui/picture.h"
#include "workbench/table_order.h"
#include "workbench/colour_match.h"

using namespace velmorant;

namespace {

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t n) {
  return size >= n && std::memcmp(data, magic, n) == 0;
}
bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic) {
  return StartsWith(data, size, magic, std::strlen(magic));
}

bool IsIcon(const std::uint8_t* data, std::size_t size) { return StartsWith(data, size, "\0\0\1\0", 4); }

const char* NameFor(const std::uint8_t* data, std::size_t size) {
  if (StartsWith(data, size, "\x89PNG")) return "picture.png";
  if (StartsWith(data, size, "GIF8")) return "picture.gif";
  if (StartsWith(data, size, "\xFF\xD8\xFF")) return "picture.jpg";
  if (IsIcon(data, size)) return "picture.ico";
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

// A palette of 80 colours and free slots after them, its entry 0
// transparent, as a firmware's often is.
std::array<ui::Colour, 256> StartPalette() {
  std::array<ui::Colour, 256> palette{};
  for (std::uint32_t i = 0; i < 80; ++i) palette[i] = ui::Rgb(i * 3, 255 - i * 3, (i * 37) & 0xFF);
  return palette;
}

// The merge puts every colour it takes in a free slot, and counts as
// missing only colours the palette lacks; the coding takes an exact colour's
// first entry, else the nearest that a search of every entry finds.
void MergeAndCode(const ui::Picture& picture, int top) {
  std::array<ui::Colour, 256> palette = StartPalette();
  const std::array<ui::Colour, 256> before = palette;
  const ColourMerge merge = MergeColours(palette, top, picture.bitmap.Data(), picture.alpha);
  fuzz::Require(merge.top == top + static_cast<int>(merge.added.size()) && merge.top <= 256, "slots not taken in order");
  for (int i = 0; i < top; ++i) fuzz::Require(palette[i] == before[i], "the merge changed a used slot");
  fuzz::Require(merge.missing == 0 || merge.full, "colours missing from a palette with free slots");
  std::array<bool, 256> transparent{};
  transparent[0] = true;
  PaletteMatcher matcher(palette, transparent);
  const int width = picture.bitmap.Width(), height = picture.bitmap.Height();
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  const std::vector<std::uint8_t> coded =
      CodePixels(matcher, picture.bitmap.Data(), picture.alpha, width, height, stride, 0);
  fuzz::Require(coded.size() == stride * static_cast<std::size_t>(height), "coded pixels of another size");
  // The first rows are checked against a search of every entry; a whole
  // large picture would slow the run a hundredfold.
  constexpr std::size_t kChecked = 512;
  for (int y = 0; y < height && static_cast<std::size_t>(y) * width < kChecked; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (i < picture.alpha.size() && picture.alpha[i] == 0) continue;
      const ui::Colour c = picture.bitmap.Data()[i];
      const std::uint8_t index = coded[static_cast<std::size_t>(y) * stride + x];
      const auto exact = std::find(palette.begin(), palette.end(), c);
      if (exact != palette.end()) {
        fuzz::Require(index == exact - palette.begin(), "an exact colour not coded as its first entry");
      } else {
        fuzz::Require(index == matcher.NearestBySearch(c), "a colour not coded as its nearest entry");
      }
    }
  // Dithered, the transparent entry 0 goes only to pixels of alpha 0.
  PaletteMatcher never_transparent(palette, transparent, nullptr, true);
  for (const Dither method : {Dither::FloydSteinberg, Dither::Bayer4}) {
    const std::vector<std::uint8_t> dithered =
        DitherPixels(never_transparent, method, picture.bitmap.Data(), picture.alpha, width, height, stride, 0);
    fuzz::Require(dithered.size() == coded.size(), "dithered pixels of another size");
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        const bool clear = i < picture.alpha.size() && picture.alpha[i] == 0;
        fuzz::Require((dithered[static_cast<std::size_t>(y) * stride + x] == 0) == clear,
                      "a dither gave the transparent index to a visible pixel, or another to a clear one");
      }
  }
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

// A mutation of a PNG, alone or as the first image of an icon, keeps right
// chunk checksums: the decoder then reads what the mutation changed.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size)
    __attribute__((weak));
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int /*seed*/) {
  size = LLVMFuzzerMutate(data, size, max_size);
  png_builder::FixCrcs(data, size);
  if (IsIcon(data, size) && size >= 22) {
    const std::size_t offset = data[18] | data[19] << 8 | data[20] << 16 | std::size_t{data[21]} << 24;
    if (offset < size) png_builder::FixCrcs(data + offset, size - offset);
  }
  return size;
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
  if (picture.kind == ui::PictureKind::Icon) return 0;  // shown, never imported
  const ui::Bitmap& b = picture.bitmap;
  fuzz::Require(picture.kind == ui::PictureKind::Bitmap, "a picture file loaded as something else");
  fuzz::Require(b.Width() >= 1 && b.Height() >= 1, "a bitmap without pixels loaded");
  fuzz::Require(b.Width() <= 65535 && b.Height() <= 65535, "a bitmap too large for a graphic loaded");
  fuzz::Require(static_cast<long long>(b.Width()) * b.Height() <= (1ll << 24), "a bitmap over the pixel bound");
  CheckIndices(picture);
  CheckMovedEntry(picture);
  MergeAndCode(picture, 80);
  MergeAndCode(picture, 250);
  return 0;
}
