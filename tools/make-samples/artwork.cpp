/*
 * Draws the sample graphics from geometry into Raster objects. The helpers at the top build
 * Regions, tests on a point that Both, Either and Without combine, and the drawing functions fill,
 * shade or paint such regions in order, so later calls cover earlier ones. Coordinates grow to the
 * right and downwards. Panel reuses Speaker, Sun and Wifi as its icons, and AllArtwork pairs each
 * finished drawing with its ID and name.
 */
#include "tools/make-samples/artwork.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/make-samples/palette.h"

namespace samples {
namespace {

constexpr Ramp kLightGrey{kGrey.first + 5, 3};

// Rays and teeth: near one of the four lines through (cx, cy) at 0, 45, 90
// and 135 degrees.
Region NearSpokes(double cx, double cy, double half_width) {
  const double s = std::sqrt(0.5);
  return [=](double x, double y) {
    const double dx = x - cx;
    const double dy = y - cy;
    // The four distances are to the vertical, the horizontal and the two diagonals; s is one over
    // the square root of 2 and turns the difference or sum into a true distance. At dx 3, dy 1 the
    // nearest is 1, so a half width of 1.9 takes the point and 0.9 does not. The lines have no
    // ends, so callers cut them with a disc or a ring.
    const double nearest = std::min({std::abs(dx), std::abs(dy), std::abs(dx - dy) * s, std::abs(dx + dy) * s});
    return nearest <= half_width;
  };
}

// A wedge opening from (cx, cy) towards the top (a right angle) or the right.
Region WedgeUp(double cx, double cy) {
  return [=](double x, double y) { return y < cy && std::abs(x - cx) <= cy - y; };
}

// The + 1 keeps the wedge clear of its own tip. With a slope of 1.1, a point 5 to the right is
// inside while it is less than 5.5 above or below.
Region WedgeRight(double cx, double cy, double slope) {
  return [=](double x, double y) { return x > cx + 1 && std::abs(y - cy) < (x - cx) * slope; };
}

// One segment of a seven-segment digit: a long hexagon from `from` to `to`.
Region Segment(Point from, Point to) {
  // Half the thickness. The from point must be the left or upper end, because the tips are cut
  // inwards from both ends: a vertical segment from (10.5, 3.3) to (10.5, 9.7) is 3 wide between y
  // 4.8 and 8.2.
  const double h = 1.5;
  if (from.y == to.y) {
    return Polygon({{from.x, from.y},
                    {from.x + h, from.y - h},
                    {to.x - h, to.y - h},
                    {to.x, to.y},
                    {to.x - h, to.y + h},
                    {from.x + h, from.y + h}});
  }
  return Polygon({{from.x, from.y},
                  {from.x + h, from.y + h},
                  {to.x + h, to.y - h},
                  {to.x, to.y},
                  {to.x - h, to.y - h},
                  {from.x - h, from.y + h}});
}

// A slider: a track with its filled part and a round knob.
void DrawSlider(Raster& panel, int top, int knob_x, bool colour_scale) {
  const int left = 78;
  const int length = 60;
  panel.Fill(Box(left - 1, top - 1, length + 2, 5), kInk);
  panel.Fill(Box(left, top, length, 3), kGrey[2]);
  if (colour_scale) {
    // x runs from left to left + 59, so the index stays below kScale.count.
    panel.Paint(Box(left, top, length, 3), [&](int x, int) { return kScale[(x - left) * kScale.count / length]; });
  } else {
    // The filled part ends at the knob: with knob_x at 114 it covers 36 of the 60 pixels.
    panel.Shade(Box(left, top, knob_x - left, 3), Ramp{kBlue.first + 6, 6}, top, top + 3);
  }
  panel.Fill(Disc(knob_x, top + 1.5, 5.5), kInk);
  panel.Shade(Disc(knob_x, top + 1.5, 4.5), kLightGrey, top - 3, top + 6);
}

void DrawButton(Raster& panel, int left, const char* caption, const Ramp& ramp, std::uint8_t ink) {
  const int top = 92;
  panel.Fill(RoundRect(left, top, 56, 15, 4), kInk);
  panel.Shade(RoundRect(left + 1, top + 1, 54, 13, 3), ramp, top + 1, top + 14);
  panel.Text(left + (56 - TextWidth(caption)) / 2, top + 4, caption, ink);
}

void DrawToggle(Raster& panel, int left, int top) {
  panel.Fill(RoundRect(left, top, 30, 14, 7), kInk);
  panel.Shade(RoundRect(left + 1, top + 1, 28, 12, 6), kGreen, top + 1, top + 13);
  panel.Fill(Disc(left + 22, top + 7, 6), kInk);
  panel.Shade(Disc(left + 22, top + 7, 5), kLightGrey, top + 1, top + 13);
}

}  // namespace

Raster Panel() {
  Raster p(148, 112);
  p.Fill(RoundRect(1, 1, 146, 110, 6), kInk);
  const Region inside = RoundRect(2, 2, 144, 108, 5);
  p.Fill(inside, kGrey[7]);
  for (int line : {47, 69, 89}) p.Fill(Box(6, line, 136, 1), kGrey[5]);
  // Cutting the title bar to the inside shape keeps the panel's upper corners round.
  p.Shade(Both(inside, Box(0, 0, 148, 19)), Ramp{kBlue.first + 4, 10}, 2, 19);
  p.Fill(Box(2, 19, 144, 1), kBlue[2]);
  p.Text((148 - TextWidth("SETTINGS")) / 2, 7, "SETTINGS", kGrey[7]);

  p.Draw(Speaker(), 8, 27);
  p.Text(34, 32, "VOLUME", kGrey[0]);
  DrawSlider(p, 34, 114, false);
  p.Draw(Sun(), 10, 48);
  p.Text(34, 54, "LIGHT", kGrey[0]);
  DrawSlider(p, 56, 126, true);
  p.Draw(Wifi(), 4, 69);
  p.Text(34, 76, "WI-FI", kGrey[0]);
  DrawToggle(p, 108, 72);
  DrawButton(p, 8, "BACK", Ramp{kGrey.first + 3, 4}, kGrey[0]);
  DrawButton(p, 84, "OK", Ramp{kBlue.first + 5, 8}, kGrey[7]);
  return p;
}

Raster Battery(int cells_lit, bool charging) {
  Raster r(30, 15);
  r.Fill(RoundRect(1, 1, 25, 13, 2.5), kInk);
  r.Fill(RoundRect(2, 2, 23, 11, 1.5), kGrey[1]);
  r.Fill(RoundRect(26, 4.5, 3, 6, 1), kInk);
  r.Fill(Box(27, 5.5, 1, 2), kGrey[4]);
  const Ramp charge = cells_lit <= 1 ? kRed : kGreen;
  // Cells are 5.25 apart, so four fit: the fourth ends at 23.75, and the inside of the case at 25.
  // More would run into the case's right wall.
  for (int k = 0; k < cells_lit; ++k) r.Shade(RoundRect(3.5 + 5.25 * k, 3.5, 4.5, 8, 0.8), charge, 3.5, 11.5);
  if (charging) {
    const Region bolt = Polygon({{16, 1.5}, {9, 8.5}, {13, 8.5}, {11, 13.5}, {18, 6.5}, {14, 6.5}, {17, 1.5}});
    r.Fill(bolt, kAmber[3]);
  }
  return r;
}

Raster Speaker() {
  Raster r(21, 17);
  r.Shade(Polygon({{1.5, 6}, {5.5, 6}, {10.5, 1.5}, {10.5, 15.5}, {5.5, 11}, {1.5, 11}}), kGrey, 1.5, 15.5);
  r.Fill(Both(Ring(10.5, 8.5, 3.8, 5), WedgeRight(10.5, 8.5, 1.1)), kCyan[4]);
  r.Fill(Both(Ring(10.5, 8.5, 6.8, 8), WedgeRight(10.5, 8.5, 1.1)), kCyan[3]);
  r.Outline(kInk);
  return r;
}

Raster Wifi() {
  Raster r(25, 19);
  const double cx = 12.5;
  const double cy = 17.2;
  r.Fill(Disc(cx, cy - 1, 2.2), kCyan[5]);
  r.Fill(Both(Ring(cx, cy, 5, 7.2), WedgeUp(cx, cy)), kCyan[4]);
  r.Fill(Both(Ring(cx, cy, 9.4, 11.6), WedgeUp(cx, cy)), kCyan[3]);
  // WedgeUp keeps a quarter of each ring. This largest one reaches up to y 1.4 and about 11.2 to
  // each side of cx, which leaves a border of about a pixel for the outline.
  r.Fill(Both(Ring(cx, cy, 13.6, 15.8), WedgeUp(cx, cy)), kCyan[2]);
  r.Outline(kInk);
  return r;
}

Raster Lock() {
  Raster r(15, 20);
  const Region arch = Both(Ring(7.5, 7, 3, 5.2), [](double, double y) { return y <= 7; });
  // At y 7 the ring covers 2.3 to 4.5 and 10.5 to 12.7, and the legs carry on at just these
  // places. They run down to 11, where the body, drawn later from 9.5, covers their ends.
  const Region legs = Either(Box(2.3, 7, 2.2, 4), Box(10.5, 7, 2.2, 4));
  r.Shade(Either(arch, legs), kGrey, 1.5, 11);
  r.Shade(RoundRect(1.5, 9.5, 12, 9, 1.5), kAmber, 9.5, 18.5);
  r.Fill(Either(Disc(7.5, 12.8, 1.5), Box(7, 13, 1, 3)), kInk);
  r.Outline(kInk);
  return r;
}

Raster Home() {
  Raster r(22, 20);
  r.Fill(Box(15, 2.5, 2.5, 5), kRed[1]);
  r.Shade(Box(4, 10.5, 14, 8), kLightGrey, 10.5, 18.5);
  // Comes after the chimney, so that the slope of the roof covers its foot.
  r.Shade(Polygon({{11, 1.5}, {20.5, 10.5}, {1.5, 10.5}}), kRed, 1.5, 10.5);
  r.Shade(Box(9, 13, 4, 5.5), Ramp{kBlue.first + 3, 5}, 13, 18.5);
  r.Fill(Box(5.5, 12.5, 2.5, 2.5), kCyan[4]);
  r.Fill(Box(14.5, 12.5, 2.5, 2.5), kCyan[4]);
  r.Outline(kInk);
  return r;
}

Raster Gear() {
  Raster r(24, 24);
  // The teeth are the parts of the eight spokes between radius 8 and 10.8; further in, the solid
  // disc swallows them.
  const Region wheel = Either(Disc(12, 12, 8), Both(Disc(12, 12, 10.8), NearSpokes(12, 12, 1.9)));
  r.Shade(Without(wheel, Disc(12, 12, 3.2)), kGrey, 1, 23);
  r.Fill(Ring(12, 12, 3.2, 4.4), kGrey[1]);
  r.Outline(kInk);
  return r;
}

Raster Sun() {
  Raster r(17, 17);
  r.Fill(Both(Ring(8.5, 8.5, 5, 7.2), NearSpokes(8.5, 8.5, 0.9)), kAmber[2]);
  r.Shade(Disc(8.5, 8.5, 3.6), kAmber, 4.9, 12.1);
  r.Outline(kInk);
  return r;
}

// Drawn pointing left in a width x height box, then turned.
Raster Arrow(int width, int height, Pointing pointing) {
  const bool upright = pointing == Pointing::Up || pointing == Pointing::Down;
  // For up and down the sides are swapped here, since the loop below exchanges the axes of the
  // left-pointing shape.
  const double w = upright ? height : width;
  const double h = upright ? width : height;
  const double mid = h / 2;
  const double neck = 1.5 + (h - 3) / 2;
  std::vector<Point> corners{{1.5, mid},           {neck, 1.5},       {neck, mid - 2.5}, {w - 1.5, mid - 2.5},
                             {w - 1.5, mid + 2.5}, {neck, mid + 2.5}, {neck, h - 1.5}};
  // In a 15 x 15 box the tip starts at (1.5, 7.5) and goes to (13.5, 7.5) for right, (7.5, 1.5)
  // for up and (7.5, 13.5) for down.
  for (Point& p : corners) {
    if (pointing == Pointing::Right) p = {w - p.x, p.y};
    if (pointing == Pointing::Up) p = {p.y, p.x};
    if (pointing == Pointing::Down) p = {p.y, w - p.x};
  }
  Raster r(width, height);
  r.Shade(Polygon(corners), Ramp{kBlue.first + 4, 11}, 1, height - 1);
  r.Outline(kInk);
  return r;
}

Raster CheckBox(bool checked) {
  Raster r(13, 13);
  const Region box = RoundRect(1.5, 1.5, 10, 10, 2);
  if (checked) {
    r.Shade(box, Ramp{kBlue.first + 5, 8}, 1.5, 11.5);
    r.Fill(Polygon({{2.5, 6.5}, {5.5, 9.5}, {10.5, 3.5}, {10.5, 5.5}, {5.5, 11}, {2.5, 8}}), kGrey[7]);
  } else {
    r.Shade(box, kLightGrey, 1.5, 11.5, false);
  }
  r.Outline(kInk);
  return r;
}

Raster ColourScale() {
  Raster r(64, 12);
  r.Paint(RoundRect(1, 1, 62, 10, 2), [](int x, int) { return kScale[(x - 1) * kScale.count / 62]; });
  r.Outline(kInk);
  return r;
}

// Segments a to g, as on a data sheet: a top, b and c right, d bottom,
// e and f left, g middle.
Raster Digit(int digit) {
  static constexpr std::array<const char*, 10> kLit{"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                                    "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
  const double left = 2.5, right = 10.5, top = 2.5, middle = 10.5, bottom = 18.5, gap = 0.8;
  // Must stay in the order a to g, because a letter less 'a' is the index into it. The gap holds
  // the ends of neighbouring segments apart.
  const std::array<Region, 7> segments{
      Segment({left + gap, top}, {right - gap, top}),        Segment({right, top + gap}, {right, middle - gap}),
      Segment({right, middle + gap}, {right, bottom - gap}), Segment({left + gap, bottom}, {right - gap, bottom}),
      Segment({left, middle + gap}, {left, bottom - gap}),   Segment({left, top + gap}, {left, middle - gap}),
      Segment({left + gap, middle}, {right - gap, middle})};
  Raster r(13, 21);
  // Only lit segments are drawn: 7 is abc, the top and the two on the right. The digit indexes
  // kLit directly and must be 0 to 9.
  for (const char segment : std::string(kLit[digit])) {
    r.Shade(segments[segment - 'a'], Ramp{kCyan.first + 1, 5}, 1, 20);
  }
  r.Outline(kInk);
  return r;
}

std::vector<Artwork> AllArtwork() {
  // The layout table in main.cpp places graphics by these IDs, so an ID changed here must change
  // there too. Sun is not in the list; Panel draws it.
  std::vector<Artwork> all;
  all.push_back({0x1000, "settings panel", Panel()});
  all.push_back({0x2001, "battery", Battery(3, false)});
  all.push_back({0x2002, "speaker", Speaker()});
  all.push_back({0x2003, "wi-fi", Wifi()});
  all.push_back({0x2004, "lock", Lock()});
  all.push_back({0x2005, "home", Home()});
  all.push_back({0x2006, "settings gear", Gear()});
  all.push_back({0x3001, "arrow left", Arrow(16, 16, Pointing::Left)});
  all.push_back({0x3002, "arrow right", Arrow(16, 16, Pointing::Right)});
  all.push_back({0x3003, "arrow up", Arrow(15, 15, Pointing::Up)});
  all.push_back({0x3004, "arrow down", Arrow(15, 15, Pointing::Down)});
  all.push_back({0x3010, "check box", CheckBox(false)});
  all.push_back({0x3011, "check box, checked", CheckBox(true)});
  all.push_back({0x4001, "colour scale", ColourScale()});
  for (int d = 0; d < 10; ++d) {
    // Digit 7 gets ID 0x5037. The u suffix keeps the sum unsigned; a signed sum would be a
    // narrowing conversion inside the braces.
    all.push_back({0x5030u + d, "digit " + std::to_string(d), Digit(d)});
  }
  return all;
}

}  // namespace samples
