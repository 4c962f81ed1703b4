// A picture import, side by side in one run: load, colour merge and coding
// of PNG pictures whose every pixel has a colour of its own, at 1024², 2048²
// and 4096² pixels, into samples/demo.bin (176 free palette slots, then
// every other colour coded as its nearest). The work should grow with the
// pixels: 16 times the pixels, about 16 times the time. Then the peak
// memory of one import of each kind of large picture, each in a process of
// its own (counters peak_MiB and above_start_MiB; the goal is 256 MB).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/about_box.h"
#include "app/main_window.h"
#include "fuzz/png_builder.h"
#include "ui/bmp_file.h"
#include "ui/headless/headless_backend.h"

#ifndef VELMORANT_SAMPLES_DIR
#define VELMORANT_SAMPLES_DIR "samples"
#endif

namespace velmorant {
namespace {

namespace pb = png_builder;

struct Window {
  ui::HeadlessBackend backend;
  ui::Application app{backend};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
};

std::string Folder() {
  static const std::string folder = [] {
    const std::string f = std::filesystem::temp_directory_path() / ("velmorant-import-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(f);
    return f + "/";
  }();
  return folder;
}

void Write(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Rows of `channels` bytes a pixel, each under the Sub filter, pixel i of
// the picture having the colour (or grey) numbered i.
Bytes AllColourRows(int side, int channels, int depth) {
  const int bytes_per_sample = depth / 8;
  const std::size_t pixel = static_cast<std::size_t>(channels) * bytes_per_sample;
  const std::size_t row = pixel * side;
  Bytes rows;
  rows.reserve((row + 1) * side);
  Bytes raw(row);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const std::uint32_t n = static_cast<std::uint32_t>(y) * side + x;
      for (int c = 0; c < channels; ++c) {
        const std::uint8_t v = c < 3 ? static_cast<std::uint8_t>(n >> (8 * c)) : 0xFF;
        for (int b = 0; b < bytes_per_sample; ++b) raw[x * pixel + c * bytes_per_sample + b] = v;
      }
    }
    rows.push_back(1);
    for (std::size_t i = 0; i < row; ++i) rows.push_back(static_cast<std::uint8_t>(raw[i] - (i >= pixel ? raw[i - pixel] : 0)));
  }
  return rows;
}

std::string AllColourPng(int side) {
  const std::string path = Folder() + "colours" + std::to_string(side) + ".png";
  if (!std::filesystem::exists(path)) Write(path, pb::Png(side, side, 8, 2, AllColourRows(side, 3, 8)));
  return path;
}

void Import(Window& w, const std::string& picture) {
  w.backend.QueueFile(picture);
  w.backend.Click(*w.form.cmdLoadGFX);
  w.backend.ClearLogs();
}

void BM_ImportAllColours(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::string picture = AllColourPng(side);
  for (auto _ : state) {
    state.PauseTiming();
    Window w;
    w.form.OpenFile(VELMORANT_SAMPLES_DIR "/demo.bin");
    state.ResumeTiming();
    Import(w, picture);
    if (w.state.ImportedGraphic.Width != side) state.SkipWithError("the picture did not load");
  }
  state.counters["ns_per_pixel"] =
      benchmark::Counter(static_cast<double>(side) * side, benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_ImportAllColours)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);

// The resident set's high-water mark of this process, in bytes.
std::uint64_t PeakBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) << 10;
}

// One import in a child process (so that the parent's peak counts for
// nothing): its peak, and its peak above what it held before the import.
void MeasurePeak(benchmark::State& state, const std::function<std::string()>& make) {
  const std::string picture = make();
  std::uint64_t figures[2] = {0, 0};
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) state.SkipWithError("pipe");
    const pid_t child = fork();
    if (child == 0) {
      Window w;
      w.form.OpenFile(VELMORANT_SAMPLES_DIR "/demo.bin");
      std::uint64_t sent[2];
      const std::uint64_t start = PeakBytes();
      Import(w, picture);
      sent[0] = PeakBytes();
      sent[1] = sent[0] - start;
      if (w.state.ImportedGraphic.Width == 0) sent[0] = sent[1] = 0;
      (void)!write(out[1], sent, sizeof sent);
      _exit(0);
    }
    close(out[1]);
    if (read(out[0], figures, sizeof figures) != sizeof figures || figures[0] == 0)
      state.SkipWithError("the import failed");
    close(out[0]);
    waitpid(child, nullptr, 0);
  }
  state.counters["peak_MiB"] = static_cast<double>(figures[0]) / 1048576.0;
  state.counters["above_start_MiB"] = static_cast<double>(figures[1]) / 1048576.0;
}

void BM_PeakAllColoursRgb(benchmark::State& state) { MeasurePeak(state, [] { return AllColourPng(4096); }); }
BENCHMARK(BM_PeakAllColoursRgb)->Iterations(1)->Unit(benchmark::kMillisecond);

// 16 bits a sample with alpha: Qt decodes it at 8 bytes a pixel.
void BM_PeakRgba16(benchmark::State& state) {
  MeasurePeak(state, [] {
    const std::string path = Folder() + "rgba16.png";
    if (!std::filesystem::exists(path)) Write(path, pb::Png(4096, 4096, 16, 6, AllColourRows(4096, 4, 16)));
    return path;
  });
}
BENCHMARK(BM_PeakRgba16)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakBitmap(benchmark::State& state) {
  MeasurePeak(state, [] {
    const std::string path = Folder() + "colours.bmp";
    if (!std::filesystem::exists(path)) {
      ui::Bitmap b(4096, 4096);
      for (int y = 0; y < 4096; ++y)
        for (int x = 0; x < 4096; ++x) b.SetPixel(x, y, static_cast<ui::Colour>(y * 4096 + x));
      Write(path, ui::EncodeBmp(b));
    }
    return path;
  });
}
BENCHMARK(BM_PeakBitmap)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
