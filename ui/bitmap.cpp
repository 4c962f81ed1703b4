/*
 * Creates, fills and resizes the canvas. Negative sizes become 0, giving an empty bitmap instead
 * of a huge allocation. Resize builds a second bitmap and moves it into place, since the zeroed
 * storage must not be resized in place.
 */
#include "ui/bitmap.h"

#include <algorithm>
#include <cstddef>

namespace ui {

namespace {

int NotNegative(int n) { return n < 0 ? 0 : n; }

}  // namespace

Bitmap::Bitmap(int width, int height, Colour fill)
    : width_(NotNegative(width)),
      height_(NotNegative(height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
  static_assert(kBlack == 0, "the storage starts black");
  // Black is already there from the zeroed allocation; writing it again would touch all the memory
  // of a large canvas.
  if (fill != kBlack) std::fill(pixels_.begin(), pixels_.end(), fill);
}

void Bitmap::FillRect(int left, int top, int right, int bottom, Colour c) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  // Leaves before an iterator is formed from a rectangle that clipping has emptied.
  if (left >= right || top >= bottom) return;
  // One row filled, the others copied from it: far cheaper per pixel.
  const auto first = pixels_.begin() + static_cast<std::ptrdiff_t>(top) * width_ + left;
  std::fill(first, first + (right - left), c);
  for (int y = top + 1; y < bottom; ++y)
    std::copy(first, first + (right - left), first + static_cast<std::ptrdiff_t>(y - top) * width_);
}

void Bitmap::Resize(int width, int height, Colour fill) {
  Bitmap resized(width, height, fill);
  // Uses the new bitmap's own width, in which a negative request is already 0.
  const int keep_width = std::min(width_, resized.width_);
  const int keep_height = std::min(height_, resized.height_);
  for (int y = 0; y < keep_height; ++y) {
    auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    std::copy(from, from + keep_width,
              resized.pixels_.begin() + static_cast<std::ptrdiff_t>(y) * resized.width_);
  }
  *this = std::move(resized);
}

}  // namespace ui
