#pragma once
// The zoomed picture of a graphic: every pixel a square of `scale` screen
// pixels (nearest neighbour), an optional grid between them, and the hidden
// colour as a checkerboard. Only the part that shows is ever drawn, so a
// graphic of any size costs what the window shows.
#include <array>
#include <cstdint>
#include <optional>

#include "core/graphic.h"
#include "ui/bitmap.h"
#include "ui/controls.h"

namespace velmorant {

inline constexpr std::array<int, 5> kZoomScales{1, 2, 4, 8, 16};
// Below this scale a grid line would hide most of each pixel: none is drawn.
inline constexpr int kGridMinScale = 4;
inline constexpr int kCheckerCell = 4;
inline constexpr ui::Colour kCheckerLight = 0xFFFFFF;
inline constexpr ui::Colour kCheckerDark = 0xC0C0C0;
inline constexpr ui::Colour kGridColour = 0x808080;
inline constexpr ui::Colour kZoomBackground = 0x404040;
inline constexpr ui::Colour kMarkLight = 0xFFFFFF;
inline constexpr ui::Colour kMarkDark = 0x000000;

struct ZoomLook {
  int scale = 8;
  bool grid = false;
  // The palette index drawn as a checkerboard; -1 for none.
  int hidden = -1;
  // The palette index whose pixels are outlined by a black and white dashed
  // ring (filled with that pattern below 4x): the entry chosen in the usage
  // window; -1 for none.
  int marked = -1;
  bool GridShows() const { return grid && scale >= kGridMinScale; }
};

struct PixelSpot {
  int x = 0;
  int y = 0;
  bool operator==(const PixelSpot&) const = default;
};

struct ZoomSize {
  int width = 0;
  int height = 0;
  bool operator==(const ZoomSize&) const = default;
};

// The whole zoomed picture: with the grid, one more column and row close it.
ZoomSize ZoomedSize(const TGFX& g, const ZoomLook& look);
// The graphic's pixel under the point (x, y) of the zoomed picture; nothing
// outside the graphic or on the closing grid line.
std::optional<PixelSpot> PixelUnder(const TGFX& g, const ZoomLook& look, int x, int y);
// The palette index of the graphic's pixel; nothing outside the graphic or
// past the pixels it holds.
std::optional<std::uint8_t> IndexAt(const TGFX& g, PixelSpot spot);
// Fills `out` with the part of the zoomed picture whose top-left corner is
// its point (left, top), both 0 or more; what lies beyond the picture is the
// background.
void DrawZoomed(const TGFX& g, const std::array<std::uint32_t, 256>& palette, const ZoomLook& look, int left,
                int top, ui::Bitmap& out);
// The same for the part `part` of `out` only (clipped to it): what a stroke
// changed.
void DrawZoomedPart(const TGFX& g, const std::array<std::uint32_t, 256>& palette, const ZoomLook& look, int left,
                    int top, ui::Bitmap& out, const ui::Rect& part);
// The graphic's pixel under the point (x, y) of the zoomed picture, also
// outside the graphic (a stroke that leaves it goes on there).
PixelSpot SpotAt(const ZoomLook& look, int x, int y);

}  // namespace velmorant
