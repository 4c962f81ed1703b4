/*
 * Chooses where a new window frame goes among those already shown, and turns frames to text and
 * back. PlaceBeside builds four candidates per existing window and takes the first that is whole
 * on screen and overlaps nothing. Failing that, it pulls each onto the screen with KeepWithin and
 * compares the covered areas. No state is kept between calls.
 */
#include "ui/window_placement.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace ui {
namespace {

std::int64_t Overlap(const Rect& a, const Rect& b) {
  const std::int64_t w = std::min<std::int64_t>(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
  const std::int64_t h = std::min<std::int64_t>(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
  // Both sides must be positive: for frames apart in both directions, two negatives would multiply
  // to a positive area. Touching edges give 0.
  return w > 0 && h > 0 ? w * h : 0;
}

bool Within(const Rect& r, const Rect& screen) {
  return r.left >= screen.left && r.top >= screen.top && r.left + r.width <= screen.left + screen.width &&
         r.top + r.height <= screen.top + screen.height;
}

// An area where two of the others overlap counts once for each.
std::int64_t Covered(const Rect& r, const std::vector<Rect>& others) {
  std::int64_t total = 0;
  for (const Rect& o : others) total += Overlap(r, o);
  return total;
}

}  // namespace

Rect KeepWithin(Rect frame, const Rect& screen) {
  // The screen's left edge is applied last, so it wins for an oversized frame: width 1200 on a
  // screen from 0 to 1000 gives at most -200, then 0.
  frame.left = std::max(screen.left, std::min(frame.left, screen.left + screen.width - frame.width));
  frame.top = std::max(screen.top, std::min(frame.top, screen.top + screen.height - frame.height));
  return frame;
}

Rect PlaceBeside(const std::vector<Rect>& others, int width, int height, const Rect& screen) {
  std::vector<Rect> candidates;
  for (const Rect& o : others) {
    candidates.push_back({o.left + o.width + kWindowGap, o.top, width, height});
    candidates.push_back({o.left, o.top + o.height + kWindowGap, width, height});
    candidates.push_back({o.left - kWindowGap - width, o.top, width, height});
    candidates.push_back({o.left, o.top - kWindowGap - height, width, height});
  }
  for (const Rect& c : candidates) {
    if (Within(c, screen) && Covered(c, others) == 0) return c;
  }
  // No free place: each candidate pulled onto the screen, the one that
  // covers the least; the screen's corner when there are no others.
  Rect best = KeepWithin({screen.left, screen.top, width, height}, screen);
  std::int64_t least = others.empty() ? 0 : INT64_MAX;
  for (const Rect& c : candidates) {
    const Rect moved = KeepWithin(c, screen);
    const std::int64_t covered = Covered(moved, others);
    // Strictly less, so a tie keeps the earlier candidate.
    if (covered < least) {
      least = covered;
      best = moved;
    }
  }
  return best;
}

std::string PlaceText(const Rect& frame) {
  return std::to_string(frame.left) + "," + std::to_string(frame.top) + "," + std::to_string(frame.width) + "," +
         std::to_string(frame.height);
}

std::optional<Rect> PlaceOfText(const std::string& text) {
  int values[4] = {};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
    // Takes a minus sign but no leading space or plus; a number too large for int is an error.
    const auto [next, error] = std::from_chars(at, end, values[i]);
    if (error != std::errc() || next == at) return std::nullopt;
    at = next;
  }
  // Text left after the fourth number is refused too.
  if (at != end || values[2] <= 0 || values[3] <= 0 || values[2] > 100000 || values[3] > 100000) return std::nullopt;
  return Rect{values[0], values[1], values[2], values[3]};
}

}  // namespace ui
