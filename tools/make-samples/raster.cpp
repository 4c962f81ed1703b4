/*
 * Draws small pictures of palette indices. Regions are predicates on points, which Both, Either
 * and Without combine into new ones; the fill methods ask them about each pixel centre. Drawing
 * goes through Set, which drops pixels outside the raster, so shapes and text may overhang its
 * edges. Index 0 means undrawn throughout, and Outline and Draw depend on that. The mirrored and
 * transposed forms are new rasters, and ToGraphic flattens the result into a record.
 */
#include "tools/make-samples/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace samples {

// Positions past either end take the end index: with first 2 and count 8, position 9 gives 9 and
// -1 gives 2. The count must be at least 1 for the clamp to have valid bounds.
std::uint8_t Ramp::operator[](int i) const { return static_cast<std::uint8_t>(first + std::clamp(i, 0, count - 1)); }

// Splits 0 to 1 into `count` equal steps: with 6 indices, 0.5 gives position 3. At t = 1 the
// product is 6, which operator[] brings back to 5.
std::uint8_t Ramp::At(double t) const { return (*this)[static_cast<int>(std::floor(t * count))]; }

Region RoundRect(double left, double top, double width, double height, double radius) {
  return [=](double x, double y) {
    if (x < left || x > left + width || y < top || y > top + height) return false;
    // The nearest point of the rectangle shrunk by `radius` on each side. Along the straight sides
    // the distance to it stays within the radius, so the final test only cuts the corners. The
    // radius must not exceed half the shorter side, or the clamp bounds would cross.
    const double cx = std::clamp(x, left + radius, left + width - radius);
    const double cy = std::clamp(y, top + radius, top + height - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

// With radius 0 the clamps return the point itself, so the distance is 0 and the bounds alone
// decide.
Region Box(double left, double top, double width, double height) { return RoundRect(left, top, width, height, 0); }

Region Disc(double cx, double cy, double radius) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

Region Ring(double cx, double cy, double inner, double outer) {
  return Without(Disc(cx, cy, outer), Disc(cx, cy, inner));
}

// Even-odd rule over the edges.
Region Polygon(std::vector<Point> corners) {
  return [corners = std::move(corners)](double x, double y) {
    bool inside = false;
    // j trails i by one and starts at the last corner, so the closing edge is tested as well.
    // Without corners the loop never runs and no point is inside.
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      const Point& a = corners[i];
      const Point& b = corners[j];
      // An edge counts when exactly one end has a y greater than the point's. This skips
      // horizontal edges, which would divide by zero, and counts a corner shared by two edges
      // consistently. The flip happens for crossings to the right of the point.
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
  };
}

Region Both(Region a, Region b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && b(x, y); };
}

Region Either(Region a, Region b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) || b(x, y); };
}

Region Without(Region a, Region b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) && !b(x, y); };
}

Raster::Raster(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 0) {}

std::uint8_t Raster::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Raster::Set(int x, int y, std::uint8_t index) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = index;
}

void Raster::Fill(const Region& region, std::uint8_t index) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (region(x + 0.5, y + 0.5)) Set(x, y, index);
}

void Raster::Paint(const Region& region, const std::function<std::uint8_t(int x, int y)>& index_at) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (region(x + 0.5, y + 0.5)) Set(x, y, index_at(x, y));
}

void Raster::Shade(const Region& region, const Ramp& ramp, double top, double bottom, bool light_on_top) {
  for (int y = 0; y < height_; ++y) {
    // Rows above `top` or below `bottom` take the end shades; the two must differ. From 0 to 4
    // with a ramp of 6, light on top, the row centres give positions 5, 3, 2 and 0.
    const double t = std::clamp((y + 0.5 - top) / (bottom - top), 0.0, 0.999);
    const std::uint8_t index = ramp.At(light_on_top ? 1.0 - t : t);
    for (int x = 0; x < width_; ++x)
      if (region(x + 0.5, y + 0.5)) Set(x, y, index);
  }
}

void Raster::Outline(std::uint8_t index) {
  // Neighbours are read from a copy, since pixels set here would otherwise count as drawn and the
  // line would spread across the row.
  Raster before = *this;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (before.At(x, y) != 0) continue;
      // Only the four direct neighbours count, so outer corners stay open. At the border, At gives
      // 0 for the neighbours outside.
      if (before.At(x - 1, y) || before.At(x + 1, y) || before.At(x, y - 1) || before.At(x, y + 1)) Set(x, y, index);
    }
  }
}

void Raster::Draw(const Raster& other, int left, int top) {
  for (int y = 0; y < other.height_; ++y)
    for (int x = 0; x < other.width_; ++x)
      if (other.At(x, y) != 0) Set(left + x, top + y, other.At(x, y));
}

namespace {

// Rows of each letter, top first; bit 4 is the left column.
using Glyph = std::array<std::uint8_t, 7>;

struct Letter {
  char letter;
  Glyph rows;
};

constexpr Letter kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {' ', {}},
};

// Searches the table in order and throws for a character it lacks, such as a digit, a lower-case
// letter or J, Q, X and Z.
Glyph GlyphOf(char letter) {
  for (const Letter& l : kFont) {
    if (l.letter == letter) return l.rows;
  }
  throw std::invalid_argument(std::string("no letter '") + letter + "' in the sample font");
}

}  // namespace

// Six columns per letter less the gap after the last: three letters take 17.
int TextWidth(std::string_view text) { return text.empty() ? 0 : static_cast<int>(text.size()) * 6 - 1; }

void Raster::Text(int left, int top, std::string_view text, std::uint8_t index) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Looked up letter by letter, so an unknown one throws after those before it are already
    // drawn.
    const Glyph glyph = GlyphOf(text[i]);
    for (int row = 0; row < 7; ++row)
      for (int column = 0; column < 5; ++column)
        if (glyph[row] & (0x10 >> column)) Set(left + static_cast<int>(i) * 6 + column, top + row, index);
  }
}

Raster Raster::MirroredLeftRight() const {
  Raster out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.Set(width_ - 1 - x, y, At(x, y));
  return out;
}

Raster Raster::MirroredTopBottom() const {
  Raster out(width_, height_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.Set(x, height_ - 1 - y, At(x, y));
  return out;
}

Raster Raster::Transposed() const {
  // Width and height swap here, as pixel (x, y) moves to (y, x).
  Raster out(height_, width_);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.Set(y, x, At(x, y));
  return out;
}

velmorant::TGFX Raster::ToGraphic(std::uint32_t id) const {
  velmorant::TGFX g;
  g.ID = id;
  // The record holds its sides in 16 bits, so larger rasters don't fit.
  g.Width = static_cast<std::uint16_t>(width_);
  g.Height = static_cast<std::uint16_t>(height_);
  g.RowPad = velmorant::RowPadFor(g.Width);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) g.Pixels.push_back(At(x, y));
    g.Pixels.insert(g.Pixels.end(), g.RowPad, 0);
  }
  // Taken after the loop so that it includes the padding of the rows.
  g.PixelSize = static_cast<std::uint32_t>(g.Pixels.size());
  return g;
}

}  // namespace samples
