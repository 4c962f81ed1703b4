/*
 * Counts, finds and rewrites palette indices in the pixels of graphics. The pixel functions share
 * one row walk that skips the pad bytes, so these counts can differ from IsColourShared, which
 * includes padding. The two rewriting functions change the graphic in place and return whether any
 * pixel changed.
 */
#include "workbench/palette_usage.h"

#include <algorithm>
#include <utility>

namespace velmorant {
namespace {

// Calls visit(pixel) for every visible pixel of g that its array holds.
template <class Visit>
void ForEachPixel(TGFX& g, Visit visit) {
  // With Width 6 and RowPad 2 the stride is 8: row 1 covers bytes 8 to 13, and 6 and 7 are passed
  // over.
  const std::size_t stride = std::size_t{g.Width} + g.RowPad;
  for (std::size_t row = 0; row < g.Height; ++row) {
    const std::size_t start = row * stride;
    // A pixel array shorter than the size implies ends the walk early, its last row cut by the min
    // below.
    if (start >= g.Pixels.size()) return;
    const std::size_t end = std::min(start + g.Width, g.Pixels.size());
    for (std::size_t at = start; at < end; ++at) visit(g.Pixels[at]);
  }
}

template <class Visit>
void ForEachPixel(const TGFX& g, Visit visit) {
  // The cast only reuses the walk above; as_const keeps visitors from writing to a const graphic.
  ForEachPixel(const_cast<TGFX&>(g), [&](std::uint8_t& pixel) { visit(std::as_const(pixel)); });
}

constexpr std::uint32_t kRgbMask = 0xFFFFFF;

}  // namespace

PaletteUsage CountUsage(const TTGFX& graphics, std::size_t count) {
  PaletteUsage usage{};
  count = std::min(count, graphics.size());
  for (std::size_t i = 0; i < count; ++i) {
    // Tallied per graphic first, so 40 pixels of one index add 40 to pixels but 1 to graphics.
    std::array<std::uint64_t, 256> pixels{};
    ForEachPixel(graphics[i], [&](std::uint8_t index) { ++pixels[index]; });
    for (std::size_t e = 0; e < 256; ++e) {
      usage[e].pixels += pixels[e];
      if (pixels[e] > 0) ++usage[e].graphics;
    }
  }
  return usage;
}

std::vector<std::size_t> GraphicsUsing(const TTGFX& graphics, std::size_t count, std::uint8_t index) {
  std::vector<std::size_t> using_it;
  count = std::min(count, graphics.size());
  for (std::size_t i = 0; i < count; ++i) {
    bool found = false;
    ForEachPixel(graphics[i], [&](std::uint8_t pixel) { found = found || pixel == index; });
    if (found) using_it.push_back(i);
  }
  return using_it;
}

std::vector<int> SameColourEntries(const std::array<std::uint32_t, 256>& display, int index) {
  std::vector<int> same;
  if (index < 0 || index > 255) return same;
  // The top byte is masked off, so entries differing only there count as the same colour.
  const std::uint32_t colour = display[static_cast<std::size_t>(index)] & kRgbMask;
  for (int i = 0; i < 256; ++i)
    if (i != index && (display[static_cast<std::size_t>(i)] & kRgbMask) == colour) same.push_back(i);
  return same;
}

bool SwapPixelIndices(TGFX& g, std::uint8_t a, std::uint8_t b) {
  bool changed = false;
  if (a == b) return false;
  ForEachPixel(g, [&](std::uint8_t& pixel) {
    if (pixel != a && pixel != b) return;
    // Each pixel is decided from its old value in a single pass; two merges in turn would lose the
    // distinction.
    pixel = pixel == a ? b : a;
    changed = true;
  });
  return changed;
}

bool MergePixelIndex(TGFX& g, std::uint8_t from, std::uint8_t to) {
  bool changed = false;
  if (from == to) return false;
  ForEachPixel(g, [&](std::uint8_t& pixel) {
    if (pixel != from) return;
    pixel = to;
    changed = true;
  });
  return changed;
}

}  // namespace velmorant
