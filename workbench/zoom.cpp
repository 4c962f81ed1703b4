/*
 * Works out the magnified picture of a graphic one screen point at a time, and converts points
 * back into pixel positions. Drawing runs from the output backwards: DrawZoomedPart walks the
 * bitmap, adds the scroll position and asks ZoomedColour, which divides by the scale to find the
 * pixel. Nothing is kept between calls, and patterns depend on picture points, not bitmap points,
 * so a part drawn alone joins its surroundings.
 */
#include "workbench/zoom.h"

#include <algorithm>

namespace velmorant {
namespace {

ui::Colour CheckerAt(int x, int y) {
  return (x / kCheckerCell + y / kCheckerCell) % 2 == 0 ? kCheckerLight : kCheckerDark;
}

// The ring of a marked pixel: dashes of 2 screen pixels, black and white
// in turn, that no flat colour looks like.
bool OnMarkRing(const ZoomLook& look, int x, int y) {
  if (look.scale < 4) return true;
  const int lx = x % look.scale;
  const int ly = y % look.scale;
  // With the grid, offset 0 of a cell is the grid line, so the ring starts at 1: at scale 8 it
  // runs along offsets 1 and 7.
  const int first = look.GridShows() ? 1 : 0;
  return lx == first || ly == first || lx == look.scale - 1 || ly == look.scale - 1;
}

ui::Colour MarkAt(int x, int y) { return (x + y) / 2 % 2 == 0 ? kMarkDark : kMarkLight; }

// What the zoomed picture shows at (x, y), a point inside it.
ui::Colour ZoomedColour(const TGFX& g, const std::array<std::uint32_t, 256>& palette, const ZoomLook& look, int x,
                        int y) {
  if (look.GridShows() && (x % look.scale == 0 || y % look.scale == 0)) return kGridColour;
  const std::optional<std::uint8_t> index = IndexAt(g, {x / look.scale, y / look.scale});
  if (!index) return kZoomBackground;
  // Tested before the hidden colour, so that a marked entry that is also hidden keeps its ring,
  // with the checkerboard inside.
  if (*index == look.marked && OnMarkRing(look, x, y)) return MarkAt(x, y);
  if (*index == look.hidden) return CheckerAt(x, y);
  return palette[*index];
}

}  // namespace

ZoomSize ZoomedSize(const TGFX& g, const ZoomLook& look) {
  const int closing = look.GridShows() ? 1 : 0;
  return {g.Width * look.scale + closing, g.Height * look.scale + closing};
}

std::optional<PixelSpot> PixelUnder(const TGFX& g, const ZoomLook& look, int x, int y) {
  if (x < 0 || y < 0 || look.scale <= 0) return std::nullopt;
  const PixelSpot spot{x / look.scale, y / look.scale};
  if (spot.x >= g.Width || spot.y >= g.Height) return std::nullopt;
  return spot;
}

std::optional<std::uint8_t> IndexAt(const TGFX& g, PixelSpot spot) {
  if (spot.x < 0 || spot.y < 0 || spot.x >= g.Width || spot.y >= g.Height) return std::nullopt;
  // Rows lie Width + RowPad bytes apart: width 5 and pad 3 put (2, 1) at 10.
  const std::size_t at = static_cast<std::size_t>(spot.y) * (std::size_t{g.Width} + g.RowPad) + spot.x;
  if (at >= g.Pixels.size()) return std::nullopt;
  return g.Pixels[at];
}

void DrawZoomed(const TGFX& g, const std::array<std::uint32_t, 256>& palette, const ZoomLook& look, int left,
                int top, ui::Bitmap& out) {
  DrawZoomedPart(g, palette, look, left, top, out, {0, 0, out.Width(), out.Height()});
}

void DrawZoomedPart(const TGFX& g, const std::array<std::uint32_t, 256>& palette, const ZoomLook& look, int left,
                    int top, ui::Bitmap& out, const ui::Rect& part) {
  const int x0 = std::clamp(part.left, 0, out.Width());
  const int y0 = std::clamp(part.top, 0, out.Height());
  // The start is the lower bound, so a part off the bitmap becomes empty, not reversed.
  const int x1 = std::clamp(part.left + std::max(part.width, 0), x0, out.Width());
  const int y1 = std::clamp(part.top + std::max(part.height, 0), y0, out.Height());
  out.FillRect(x0, y0, x1, y1, kZoomBackground);
  if (look.scale <= 0 || left < 0 || top < 0) return;
  const ZoomSize whole = ZoomedSize(g, look);
  const int rows = std::clamp(whole.height - top, 0, out.Height());
  const int columns = std::clamp(whole.width - left, 0, out.Width());
  for (int r = y0; r < std::min(y1, rows); ++r) {
    for (int c = x0; c < std::min(x1, columns); ++c)
      out.SetPixel(c, r, ZoomedColour(g, palette, look, left + c, top + r));
  }
}

// Rounds down, also left of and above the picture.
PixelSpot SpotAt(const ZoomLook& look, int x, int y) {
  const int s = std::max(look.scale, 1);
  // At scale 8, -1 and -8 give -1, and -9 gives -2; plain division would put -1 in pixel 0.
  const auto down = [s](int v) { return v >= 0 ? v / s : -((-v + s - 1) / s); };
  return {down(x), down(y)};
}

}  // namespace velmorant
