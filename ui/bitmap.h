#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "ui/colour.h"

namespace ui {

// A canvas of display colours. Reads and writes outside the bitmap are
// harmless: a write is dropped, a read gives black.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Colour fill = kBlack);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  Colour Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
    return pixels_[Index(x, y)];
  }
  void SetPixel(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[Index(x, y)] = c;
  }
  // The pixels of row y, left to right, for drawing a row at once; empty
  // when y lies outside.
  std::span<Colour> Row(int y) {
    if (y < 0 || y >= height_) return {};
    return {pixels_.data() + Index(0, y), static_cast<std::size_t>(width_)};
  }
  // Fills [left, right) x [top, bottom), clipped to the bitmap.
  void FillRect(int left, int top, int right, int bottom, Colour c);
  // Gives the bitmap a new size; pixels that stay inside keep their colour,
  // new ones are `fill`.
  void Resize(int width, int height, Colour fill = kBlack);

  const std::vector<Colour>& Data() const { return pixels_; }
  bool operator==(const Bitmap&) const = default;

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Colour> pixels_;
};

}  // namespace ui
