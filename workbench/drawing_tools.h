#pragma once
// What the drawing tools of the zoom window do to a graphic's palette
// indices: a pixel, a line, a rectangle, a fill. Spots may lie outside the
// graphic (a stroke that leaves it): only pixels inside Width x Height are
// written, never a pad byte, and never past a short pixel array. Each
// operation gives back the rectangle of the pixels it wrote, so that only
// that much is drawn again and kept for undo.
#include <cstdint>

#include "core/graphic.h"
#include "workbench/zoom.h"

namespace velmorant {

// Pixels [left, right) x [top, bottom) of a graphic.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
  int Width() const { return Empty() ? 0 : right - left; }
  int Height() const { return Empty() ? 0 : bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
PixelRect Union(const PixelRect& a, const PixelRect& b);
// The part of `r` inside the graphic.
PixelRect ClipTo(const PixelRect& r, const TGFX& g);
// The whole graphic.
PixelRect WholeOf(const TGFX& g);

PixelRect PutPixel(TGFX& g, PixelSpot at, std::uint8_t index);
// Every pixel of the line from `from` to `to`, both ends included, with no
// gap between them (Bresenham's steps).
PixelRect DrawLine(TGFX& g, PixelSpot from, PixelSpot to, std::uint8_t index);
// The rectangle with corners `a` and `b` (both included): its outline, or
// all of it when `filled`.
PixelRect DrawRectangle(TGFX& g, PixelSpot a, PixelSpot b, std::uint8_t index, bool filled);
// The pixels reached from `at` through left, right, up and down neighbours
// of the same index as `at` take `index`.
PixelRect FloodFill(TGFX& g, PixelSpot at, std::uint8_t index);
// Every pixel of index `from` takes `to`.
PixelRect ReplaceIndex(TGFX& g, std::uint8_t from, std::uint8_t to);

// The pixels of `rect` as `pixels` (an array laid out as g.Pixels) holds
// them, put back into g.
void RestorePixels(TGFX& g, const Bytes& pixels, const PixelRect& rect);
// Whether the pixels of `rect` are the same in g and in `pixels`.
bool SamePixels(const TGFX& g, const Bytes& pixels, const PixelRect& rect);

}  // namespace velmorant
