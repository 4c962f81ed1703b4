#pragma once
// Where a window that opens beside others goes: next to one of them, whole on
// the screen and over none, when there is such a place; else where it covers
// the least of them. All rectangles are frames, title bar included.
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

// The gap left between two windows placed side by side.
inline constexpr int kWindowGap = 8;

// The top-left corner for a frame of `width` x `height` on `screen` beside
// `others` (the windows shown now, the first the main one), tried in this
// order for each of them: to its right, below it, to its left, above it.
Rect PlaceBeside(const std::vector<Rect>& others, int width, int height, const Rect& screen);

// `frame` moved as little as it can to lie whole on `screen`; a frame larger
// than the screen keeps its top-left corner on it.
Rect KeepWithin(Rect frame, const Rect& screen);

// A window's place and size as the settings keep them ("left,top,width,
// height"), and back; nothing for a text that is not four numbers with a
// positive size.
std::string PlaceText(const Rect& frame);
std::optional<Rect> PlaceOfText(const std::string& text);

}  // namespace ui
