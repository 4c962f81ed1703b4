// Dithering an imported picture against mapping each pixel to its nearest
// colour, side by side in one run: a 1024² photo-like picture (smooth
// gradients, soft shapes and grain, about 400,000 different colours) into a
// palette of 256 colours. Each run starts with a fresh matcher, as an
// import does. The goal: each dither at most 3 times the nearest mapping.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "script/colour.h"
#include "workbench/colour_match.h"

namespace velmorant {
namespace {

constexpr int kSide = 1024;

std::vector<ui::Colour> Photo() {
  std::vector<ui::Colour> pixels(static_cast<std::size_t>(kSide) * kSide);
  std::mt19937 random(11);
  std::normal_distribution<double> grain(0.0, 4.0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double u = x / double(kSide), v = y / double(kSide);
      const double sun = std::exp(-((u - 0.7) * (u - 0.7) + (v - 0.3) * (v - 0.3)) * 12);
      const double hill = v > 0.6 + 0.1 * std::sin(u * 9) ? 1.0 : 0.0;
      const auto channel = [&](double value) {
        return static_cast<unsigned>(std::clamp(value + grain(random), 0.0, 255.0));
      };
      pixels[static_cast<std::size_t>(y) * kSide + x] =
          ui::Rgb(channel(90 + 140 * sun + 40 * u - 50 * hill), channel(130 + 90 * sun - 30 * v + 40 * hill),
                  channel(210 - 120 * v + 30 * sun - 140 * hill));
    }
  }
  return pixels;
}

// 6 x 7 x 6 levels of red, green and blue, then 4 greys.
std::array<ui::Colour, 256> Palette() {
  std::array<ui::Colour, 256> palette{};
  int i = 0;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 7; ++g)
      for (int b = 0; b < 6; ++b) palette[i++] = ui::Rgb(r * 51, g * 42, b * 51);
  for (; i < 256; ++i) palette[i] = ui::Rgb(i * 3 - 700, i * 3 - 700, i * 3 - 700);
  return palette;
}

void BM_Import(benchmark::State& state) {
  static const std::vector<ui::Colour> photo = Photo();
  static const std::array<ui::Colour, 256> palette = Palette();
  const auto method = static_cast<Dither>(state.range(0));
  for (auto _ : state) {
    PaletteMatcher matcher(palette, {}, nullptr, true);
    benchmark::DoNotOptimize(DitherPixels(matcher, method, photo, {}, kSide, kSide, kSide, 0));
  }
  state.SetLabel(DitherName(method));
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
// As the window imports: the palette is what its stored entries show, and a
// colour that would be stored as an entry takes that entry, which costs a
// conversion of every new colour to the stored form.
void BM_ImportWithStoredEntries(benchmark::State& state) {
  static const std::vector<ui::Colour> photo = Photo();
  static std::array<std::uint32_t, 256> entries{};
  static std::array<ui::Colour, 256> shown{};
  static const bool made = [] {
    const std::array<ui::Colour, 256> palette = Palette();
    for (std::size_t i = 0; i < 256; ++i) {
      entries[i] = DisplayToEntry(palette[i], 0);
      shown[i] = EntryToDisplay(entries[i]);
    }
    return true;
  }();
  benchmark::DoNotOptimize(made);
  const auto method = static_cast<Dither>(state.range(0));
  for (auto _ : state) {
    PaletteMatcher matcher(shown, {}, &entries, method != Dither::None);
    benchmark::DoNotOptimize(DitherPixels(matcher, method, photo, {}, kSide, kSide, kSide, 0));
  }
  state.SetLabel(std::string(DitherName(method)) + ", stored entries");
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ImportWithStoredEntries)
    ->Arg(static_cast<int>(Dither::None))
    ->Arg(static_cast<int>(Dither::FloydSteinberg))
    ->Arg(static_cast<int>(Dither::Bayer4))
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Import)
    ->Arg(static_cast<int>(Dither::None))
    ->Arg(static_cast<int>(Dither::FloydSteinberg))
    ->Arg(static_cast<int>(Dither::Bayer4))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
