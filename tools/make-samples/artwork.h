#pragma once
// The graphics of the sample script, drawn here pixel by pixel: a settings
// panel, status icons, arrows, check boxes, a colour scale and the digits of
// a seven-segment display.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/make-samples/raster.h"

namespace samples {

struct Artwork {
  std::uint32_t id;
  std::string name;
  Raster raster;
};

// In the order of the script; the first is what the editor shows on opening.
std::vector<Artwork> AllArtwork();

enum class Pointing { Left, Right, Up, Down };

Raster Panel();
Raster Battery(int cells_lit, bool charging);
Raster Speaker();
Raster Wifi();
Raster Lock();
Raster Home();
Raster Gear();
Raster Sun();
Raster Arrow(int width, int height, Pointing pointing);
Raster CheckBox(bool checked);
Raster ColourScale();
Raster Digit(int digit);

}  // namespace samples
