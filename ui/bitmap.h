#pragma once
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

  Colour Pixel(int x, int y) const;
  void SetPixel(int x, int y, Colour c);
  // Fills [left, right) x [top, bottom), clipped to the bitmap.
  void FillRect(int left, int top, int right, int bottom, Colour c);
  // Gives the bitmap a new size; pixels that stay inside keep their colour,
  // new ones are `fill`.
  void Resize(int width, int height, Colour fill = kBlack);

  const std::vector<Colour>& Data() const { return pixels_; }
  bool operator==(const Bitmap&) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Colour> pixels_;
};

}  // namespace ui
