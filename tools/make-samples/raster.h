#pragma once
// A graphic being drawn: one palette index per pixel, 0 (the transparent key)
// wherever nothing has been drawn. Shapes are regions tested at pixel
// centres, so every picture comes out the same on every machine.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/graphic.h"

namespace samples {

// A run of palette indices from dark to light.
struct Ramp {
  std::uint8_t first;
  int count;
  std::uint8_t operator[](int i) const;
  // t from 0 (first) to 1 (last).
  std::uint8_t At(double t) const;
};

struct Point {
  double x;
  double y;
};

// Whether the point (x, y) lies inside.
using Region = std::function<bool(double x, double y)>;
Region RoundRect(double left, double top, double width, double height, double radius);
Region Box(double left, double top, double width, double height);
Region Disc(double cx, double cy, double radius);
Region Ring(double cx, double cy, double inner, double outer);
Region Polygon(std::vector<Point> corners);
Region Both(Region a, Region b);
Region Either(Region a, Region b);
Region Without(Region a, Region b);

class Raster {
 public:
  Raster(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint8_t At(int x, int y) const;  // 0 outside
  void Set(int x, int y, std::uint8_t index);

  void Fill(const Region& region, std::uint8_t index);
  // Each pixel inside takes the index that `index_at` gives for it.
  void Paint(const Region& region, const std::function<std::uint8_t(int x, int y)>& index_at);
  // Rows from `top` to `bottom` run through the ramp, light at the top when
  // `light_on_top`.
  void Shade(const Region& region, const Ramp& ramp, double top, double bottom, bool light_on_top = true);
  // A dark line one pixel wide around everything drawn so far.
  void Outline(std::uint8_t index);
  // Copies the drawn pixels of `other` with its top-left corner at (left, top).
  void Draw(const Raster& other, int left, int top);
  // Upper-case letters in a 5 x 7 font, one blank column between them.
  void Text(int left, int top, std::string_view text, std::uint8_t index);

  Raster MirroredLeftRight() const;
  Raster MirroredTopBottom() const;
  Raster Transposed() const;

  // The graphic record a script holds: rows padded to a multiple of 4.
  velmorant::TGFX ToGraphic(std::uint32_t id) const;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

int TextWidth(std::string_view text);

}  // namespace samples
