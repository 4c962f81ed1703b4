// Writes sample-sized firmware images for the command-line benchmark: 1 MiB,
// the GUI block at 0x20000, a compressed script of twelve graphics in the
// shapes of a device's screens and icons, each image a little different.
//   velmorant-cli-samples FOLDER COUNT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/editor/editor_fixture.h"

namespace {

using namespace velmorant;
using namespace velmorant::testing;

struct Shape {
  std::uint16_t width;
  std::uint16_t height;
};

// A dithered full-screen background first, then bars and icons.
constexpr Shape kShapes[] = {{176, 220}, {176, 32}, {32, 32}, {32, 32}, {32, 32}, {32, 32},
                             {64, 48},   {64, 48},  {120, 20}, {100, 80}, {48, 48}, {160, 24}};

std::uint8_t Noise(int x, int y, unsigned seed) {
  return static_cast<std::uint8_t>(((x * 37u + y * 11u + seed) * 2654435761u) >> 26);
}

// A vertical gradient with dithering: nearly every pixel starts a literal.
std::uint8_t BackgroundPixel(int x, int y, const Shape& s, unsigned seed) {
  return static_cast<std::uint8_t>(16 + y * 64 / s.height + Noise(x, y, seed) % 3);
}

// Flat background, a filled disc with a two-colour rim, and bands of fine
// detail: the runs and literals that icons give.
std::uint8_t IconPixel(int x, int y, const Shape& s, unsigned seed) {
  const int dx = 2 * x - s.width;
  const int dy = 2 * y - s.height;
  const int r2 = dx * dx + dy * dy;
  const int radius = std::min(s.width, s.height) - 2;
  if (y % 6 == 3 && x > 4) return Noise(x, y, seed);
  if (r2 < (radius - 4) * (radius - 4)) return static_cast<std::uint8_t>(80 + (seed + y / 4) % 40);
  if (r2 < radius * radius) return static_cast<std::uint8_t>(200 + (x + y) % 2);
  return 1;
}

Bytes SampleImage(unsigned seed) {
  TTGFX graphics;
  std::uint32_t id = 0x10000;
  for (const Shape& s : kShapes) {
    const bool background = graphics.empty();
    graphics.push_back(MakeGraphic(id, s.width, s.height, [&](int x, int y) {
      return background ? BackgroundPixel(x, y, s, seed) : IconPixel(x, y, s, seed);
    }));
    id += 0x11;
  }
  return MakeFirmware(MakeScript(graphics, GreyPalette(), MakeTable(12)), true, 0x20000, 0x100000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: velmorant-cli-samples FOLDER COUNT\n");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sample%03d.bin", i);
    const Bytes image = SampleImage(static_cast<unsigned>(i));
    std::FILE* out = std::fopen((folder + name).c_str(), "wb");
    if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), name);
      return 1;
    }
  }
  return 0;
}
