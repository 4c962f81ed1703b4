/*
 * Edits a graphic's palette indices in place. The drawing operations write through Put, and
 * PlaceOf turns a spot into an array offset or refuses it, so the shapes need no bounds checks of
 * their own. Each written pixel comes back as a rectangle, and Union gathers these into the area
 * the caller gets. RestorePixels and SamePixels go the other way: they take such a rectangle and a
 * second pixel array, and copy or compare at the same offsets.
 */
#include "workbench/drawing_tools.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace velmorant {
namespace {

// The distance between the starts of two rows. With Width 5 and RowPad 3 it is 8, so row 2 starts
// at offset 16.
std::size_t RowLength(const TGFX& g) { return std::size_t{g.Width} + g.RowPad; }

// Where pixel (x, y) of the graphic lies in its array; nothing outside the
// graphic or past the array's end.
std::optional<std::size_t> PlaceOf(const TGFX& g, int x, int y) {
  // x is checked against Width, not the row length, which is what keeps pad bytes out of reach.
  if (x < 0 || y < 0 || x >= g.Width || y >= g.Height) return std::nullopt;
  const std::size_t at = static_cast<std::size_t>(y) * RowLength(g) + static_cast<std::size_t>(x);
  if (at >= g.Pixels.size()) return std::nullopt;
  return at;
}

PixelRect SpotRect(int x, int y) { return {x, y, x + 1, y + 1}; }

// Sets the pixel when it lies inside; the rectangle it wrote, if any.
PixelRect Put(TGFX& g, int x, int y, std::uint8_t index) {
  const std::optional<std::size_t> at = PlaceOf(g, x, y);
  if (!at) return {};
  g.Pixels[*at] = index;
  return SpotRect(x, y);
}

// Row y from x = left to right - 1, clipped to the graphic.
PixelRect PutRow(TGFX& g, int y, int left, int right, std::uint8_t index) {
  // Clipping before the loop bounds the work by the graphic's width, however far the row reaches
  // outside it.
  const PixelRect r = ClipTo({left, y, right, y + 1}, g);
  PixelRect written;
  for (int x = r.left; x < r.right; ++x) written = Union(written, Put(g, x, y, index));
  return written;
}

// The pixels from (x, y) to the left and right that hold `from`: the run
// [left, right) of the scanline fill.
std::pair<int, int> RunAround(const TGFX& g, int x, int y, std::uint8_t from) {
  // The pixel at (x, y) is taken into the run unchecked; FloodFill tests it with Holds first.
  int left = x;
  int right = x + 1;
  while (true) {
    const std::optional<std::size_t> at = PlaceOf(g, left - 1, y);
    if (!at || g.Pixels[*at] != from) break;
    --left;
  }
  while (true) {
    const std::optional<std::size_t> at = PlaceOf(g, right, y);
    if (!at || g.Pixels[*at] != from) break;
    ++right;
  }
  return {left, right};
}

bool Holds(const TGFX& g, int x, int y, std::uint8_t index) {
  const std::optional<std::size_t> at = PlaceOf(g, x, y);
  return at && g.Pixels[*at] == index;
}

}  // namespace

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  // Without these two tests an empty rectangle would drag the result to the origin: {} and {5, 5,
  // 6, 6} would give {0, 0, 6, 6}.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

PixelRect ClipTo(const PixelRect& r, const TGFX& g) {
  const PixelRect c{std::max(r.left, 0), std::max(r.top, 0), std::min<int>(r.right, g.Width),
                    std::min<int>(r.bottom, g.Height)};
  // Clipping can leave crossed edges, such as left 12 and right 10; these become the default
  // rectangle, so empty results compare equal.
  return c.Empty() ? PixelRect{} : c;
}

PixelRect WholeOf(const TGFX& g) { return ClipTo({0, 0, g.Width, g.Height}, g); }

PixelRect PutPixel(TGFX& g, PixelSpot at, std::uint8_t index) { return Put(g, at.x, at.y, index); }

PixelRect DrawLine(TGFX& g, PixelSpot from, PixelSpot to, std::uint8_t index) {
  // Widened before subtracting, since the difference of two ints may not fit an int.
  const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
  const long long dy = -std::llabs(static_cast<long long>(to.y) - from.y);
  const int step_x = from.x < to.x ? 1 : -1;
  const int step_y = from.y < to.y ? 1 : -1;
  // dy is kept negative, so the error starts at dx - |dy|. From (0, 0) to (3, 1) it starts at 2,
  // and the line takes (0, 0), (1, 0), (2, 1), (3, 1).
  long long error = dx + dy;
  int x = from.x;
  int y = from.y;
  PixelRect written;
  while (true) {
    written = Union(written, Put(g, x, y, index));
    // Tested after the write, so the end spot is drawn and a line from a spot to itself gives one
    // pixel.
    if (x == to.x && y == to.y) break;
    // Taken once for both tests: the first one changes error, and a diagonal step needs both to
    // judge the same value.
    const long long twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y += step_y;
    }
  }
  return written;
}

PixelRect DrawRectangle(TGFX& g, PixelSpot a, PixelSpot b, std::uint8_t index, bool filled) {
  const int left = std::min(a.x, b.x);
  const int right = std::max(a.x, b.x) + 1;
  const int top = std::min(a.y, b.y);
  const int bottom = std::max(a.y, b.y) + 1;
  PixelRect written;
  if (filled) {
    const PixelRect rows = ClipTo({left, top, right, bottom}, g);
    for (int y = rows.top; y < rows.bottom; ++y) written = Union(written, PutRow(g, y, left, right, index));
    return written;
  }
  written = Union(PutRow(g, top, left, right, index), PutRow(g, bottom - 1, left, right, index));
  // Only the rows of this clipped rectangle are used. The loop writes at the unclipped left and
  // right - 1, so a side that lies outside is dropped and not drawn along the graphic's border.
  const PixelRect sides = ClipTo({left, top + 1, right, bottom - 1}, g);
  for (int y = sides.top; y < sides.bottom; ++y) {
    written = Union(written, Put(g, left, y, index));
    written = Union(written, Put(g, right - 1, y, index));
  }
  return written;
}

// A scanline fill: each run of the old index is filled whole, and the rows
// above and below it are searched for runs still to fill.
PixelRect FloodFill(TGFX& g, PixelSpot at, std::uint8_t index) {
  const std::optional<std::size_t> start = PlaceOf(g, at.x, at.y);
  // Filling with the index already there would leave the pixels matching, and two touching rows
  // would push each other without end.
  if (!start || g.Pixels[*start] == index) return {};
  const std::uint8_t from = g.Pixels[*start];
  std::vector<PixelSpot> pending{at};
  PixelRect written;
  while (!pending.empty()) {
    const PixelSpot s = pending.back();
    pending.pop_back();
    // A spot may have been filled through another run since it was pushed.
    if (!Holds(g, s.x, s.y, from)) continue;
    const auto [left, right] = RunAround(g, s.x, s.y, from);
    // Filled before the neighbours are searched: these pixels no longer hold the old index, so no
    // run is filled twice and the loop ends.
    written = Union(written, PutRow(g, s.y, left, right, index));
    for (const int y : {s.y - 1, s.y + 1}) {
      for (int x = left; x < right; ++x) {
        // One spot for each run of the neighbouring row that touches this one.
        if (Holds(g, x, y, from) && (x == left || !Holds(g, x - 1, y, from))) pending.push_back({x, y});
      }
    }
  }
  return written;
}

PixelRect ReplaceIndex(TGFX& g, std::uint8_t from, std::uint8_t to) {
  PixelRect written;
  if (from == to) return written;
  for (int y = 0; y < g.Height; ++y) {
    for (int x = 0; x < g.Width; ++x) {
      if (Holds(g, x, y, from)) written = Union(written, Put(g, x, y, to));
    }
  }
  return written;
}

void RestorePixels(TGFX& g, const Bytes& pixels, const PixelRect& rect) {
  // Offsets come from g's present Width and RowPad, so `pixels` must have been taken with the same
  // layout.
  const PixelRect r = ClipTo(rect, g);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const std::optional<std::size_t> at = PlaceOf(g, x, y);
      if (at && *at < pixels.size()) g.Pixels[*at] = pixels[*at];
    }
  }
}

bool SamePixels(const TGFX& g, const Bytes& pixels, const PixelRect& rect) {
  const PixelRect r = ClipTo(rect, g);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const std::optional<std::size_t> at = PlaceOf(g, x, y);
      // A pixel that g has but `pixels` is too short for counts as different, while RestorePixels
      // leaves it alone. An empty rectangle gives true.
      if (at && (*at >= pixels.size() || g.Pixels[*at] != pixels[*at])) return false;
    }
  }
  return true;
}

}  // namespace velmorant
