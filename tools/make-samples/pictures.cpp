#include "tools/make-samples/pictures.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "tools/make-samples/artwork.h"
#include "tools/make-samples/palette.h"

namespace samples {
namespace {

// The raster in the colours that the editor shows for its indices, so that
// the import finds every one of them in the palette.
ui::Bitmap InPaletteColours(const Raster& raster, const velmorant::PaletteEntries& palette) {
  ui::Bitmap bitmap(raster.Width(), raster.Height());
  for (int y = 0; y < raster.Height(); ++y)
    for (int x = 0; x < raster.Width(); ++x) bitmap.SetPixel(x, y, Shown(palette[raster.At(x, y)]));
  return bitmap;
}

ui::Colour Mix(ui::Colour a, ui::Colour b, int t, int of) {
  const auto mix = [t, of](unsigned u, unsigned v) { return (u * (of - t) + v * t) / of; };
  return ui::Rgb(mix(ui::RedOf(a), ui::RedOf(b)), mix(ui::GreenOf(a), ui::GreenOf(b)),
                 mix(ui::BlueOf(a), ui::BlueOf(b)));
}

// Where the hill on the left rises from the horizon.
int HillTop(int x, int horizon) { return horizon - 1 - std::max(0, (18 - x) / 3) - (x / 5) % 2; }

// A sunset over the sea in colours of its own: the sky in bands, a sun, a
// hill, and the sea mirroring the sky.
ui::Bitmap Sunset() {
  const int width = 48, height = 32, horizon = 20, bands = 10;
  const ui::Colour high_sky = ui::Rgb(72, 40, 122), low_sky = ui::Rgb(255, 150, 64);
  ui::Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool sky = y < horizon;
      const int band = sky ? y * bands / horizon : (height - 1 - y) * bands / (height - horizon);
      ui::Colour c = Mix(high_sky, low_sky, band, bands - 1);
      if (!sky) c = Mix(c, ui::Rgb(20, 40, 90), 2, 5);
      const int dx = 2 * x - 60, dy = 2 * y - 30;  // the sun's centre is (30, 15) / 2
      if (sky && dx * dx + dy * dy <= 100)
        c = dx * dx + dy * dy <= 36 ? ui::Rgb(255, 250, 214) : ui::Rgb(255, 222, 120);
      if (sky && y >= HillTop(x, horizon)) c = ui::Rgb(46, 26, 64);
      picture.SetPixel(x, y, c);
    }
  }
  return picture;
}

void CheckColoursAreNew(const ui::Bitmap& picture, const velmorant::PaletteEntries& palette) {
  std::set<ui::Colour> known;
  for (velmorant::PaletteEntry e : palette) known.insert(Shown(e));
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (known.count(picture.Pixel(x, y))) throw std::logic_error("the sunset shares a colour with the palette");
}

}  // namespace

std::vector<Picture> ImportPictures(const velmorant::PaletteEntries& palette) {
  std::vector<Picture> pictures;
  pictures.push_back({"battery-charging.bmp", InPaletteColours(Battery(4, true), palette)});
  pictures.push_back({"back-arrow.bmp", InPaletteColours(Arrow(24, 16, Pointing::Left), palette)});
  const ui::Bitmap sunset = Sunset();
  CheckColoursAreNew(sunset, palette);
  pictures.push_back({"sunset.bmp", sunset});
  return pictures;
}

}  // namespace samples
