/*
 * Draws one icon in two formats from a single list of rounded rectangles. IconShapes gives the
 * list on a 48 x 48 canvas, AppIconSvg writes each entry as a rect element, and SaveAppIconPng
 * paints the entries with QPainter, scaled to the side asked for. List order is paint order in
 * both, so later shapes cover earlier ones.
 */
#include "tools/make-samples/app_icon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace samples {
namespace {

struct Shape {
  double x, y, width, height, radius;
  const char* colour;  // #rrggbb
};

constexpr std::array<const char*, 16> kGridColours{"#e8453c", "#f28c28", "#f7c531", "#9ccc3c", "#3fb37f", "#27a9c8",
                                                   "#3d7be0", "#6a52d9", "#b04fc8", "#e0509a", "#8c5a3c", "#f4f1ea",
                                                   "#c9ccd3", "#8d93a0", "#565c6b", "#2a2f3b"};

// On a 48 x 48 canvas: four pins on each side, the chip, its lighter rim,
// then a 4 x 4 grid of palette swatches.
std::vector<Shape> IconShapes() {
  std::vector<Shape> shapes;
  for (int k = 0; k < 4; ++k) {
    // Pins start at 10, 18, 26 and 34 and are 4 wide, so a row ends at 38 and leaves 10 free at
    // both ends.
    const double along = 10 + 8 * k;
    shapes.push_back({along, 3, 4, 7, 1, "#aab2bf"});
    shapes.push_back({along, 38, 4, 7, 1, "#aab2bf"});
    shapes.push_back({3, along, 7, 4, 1, "#aab2bf"});
    shapes.push_back({38, along, 7, 4, 1, "#aab2bf"});
  }
  // Comes after the pins: the chip spans 7 to 41 and hides the inner 3 units of each pin.
  shapes.push_back({7, 7, 34, 34, 5, "#3a4152"});
  shapes.push_back({9, 9, 30, 30, 3.5, "#232835"});
  for (int i = 0; i < 16; ++i) {
    // Swatch 6 is in column 2, row 1, at (24.5, 18.5).
    shapes.push_back({12.5 + 6 * (i % 4), 12.5 + 6 * (i / 4), 5, 5, 1, kGridColours[i]});
  }
  return shapes;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

std::string AppIconSvg() {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" viewBox=\"0 0 48 48\">\n"
      "  <title>Velmorant Editor</title>\n";
  for (const Shape& s : IconShapes()) {
    svg += "  <rect x=\"" + Number(s.x) + "\" y=\"" + Number(s.y) + "\" width=\"" + Number(s.width) + "\" height=\"" +
           Number(s.height) + "\" rx=\"" + Number(s.radius) + "\" fill=\"" + s.colour + "\"/>\n";
  }
  return svg + "</svg>\n";
}

void SaveAppIconPng(const std::string& path, int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the image before save reads
    // it.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 48.0, side / 48.0);
    painter.setPen(Qt::NoPen);
    for (const Shape& s : IconShapes()) {
      painter.setBrush(QColor(s.colour));
      painter.drawRoundedRect(QRectF(s.x, s.y, s.width, s.height), s.radius, s.radius);
    }
  }
  if (!image.save(QFile::decodeName(path.c_str()), "PNG")) throw std::runtime_error("cannot write " + path);
}

}  // namespace samples
