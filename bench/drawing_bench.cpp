// Drawing in the zoom window, side by side in one run: what the editor does
// for each mouse move of a pencil stroke (the pixels, then the changed
// rectangle drawn again in the zoom and in the view) against drawing the
// whole zoom canvas, and the block budget computed at a stroke's release
// for samples/demo.bin. The window is the real one on the headless backend;
// painting on screen is the toolkit's and is left out of both sides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/about_box.h"
#include "app/main_window.h"
#include "script/chunks.h"
#include "ui/file_system.h"
#include "ui/headless/headless_backend.h"
#include "workbench/zoom.h"
#include "workbench/zoom_window.h"

#ifndef VELMORANT_SAMPLES_DIR
#define VELMORANT_SAMPLES_DIR "samples"
#endif

namespace velmorant {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr int kScale = 16;
// A large zoom window's picture area.
constexpr int kViewWidth = 1280;
constexpr int kViewHeight = 800;
constexpr int kStrokePoints = 200;

struct Window {
  ui::HeadlessBackend backend;
  ui::Application app{backend};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
};

// A 200 x 150 graphic of bands of greys.
Bytes DrawingScript() {
  TGFX g;
  g.ID = 1;
  g.Width = kWidth;
  g.Height = kHeight;
  g.RowPad = RowPadFor(kWidth);
  g.PixelSize = static_cast<std::uint32_t>((kWidth + g.RowPad) * kHeight);
  g.Pixels.assign(g.PixelSize, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) g.Pixels[y * (kWidth + g.RowPad) + x] = static_cast<std::uint8_t>(16 + y / 10);
  PaletteEntries greys{};
  for (std::uint32_t i = 0; i < 256; ++i) greys[i] = i | 0x80u << 8 | 0x80u << 16 | 0xFFu << 24;
  TTGFX graphics{g};
  return AssembleScriptOf(graphics, 1, greys, {});
}

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// A curve across the part of the graphic that shows, as the mouse reports
// it: 6.4 screen pixels between points, less than half a graphic pixel at
// 16x, so that most moves stay in a pixel or step to the next.
std::vector<std::pair<int, int>> StrokePath() {
  std::vector<std::pair<int, int>> path;
  for (int i = 0; i < kStrokePoints; ++i) {
    const double x = i * (kViewWidth - 1.0) / (kStrokePoints - 1);
    const double y = kViewHeight / 2.0 + 0.4 * kViewHeight * std::sin(i / 25.0);
    path.emplace_back(static_cast<int>(x), static_cast<int>(y));
  }
  return path;
}

// The zoom window at 16x over the graphic, its picture area kViewWidth x
// kViewHeight showing the graphic's top-left corner.
void OpenForDrawing(Window& w) {
  const std::string path = TempPath("velmorant-drawing-bench.GUI");
  ui::WriteWholeFile(path, DrawingScript());
  w.form.OpenFile(path);
  std::filesystem::remove(path);
  w.backend.Choose(*w.form.mnuGFXZoom);
  TformZoom& zoom = w.form.Zoom();
  w.backend.Select(*zoom.cmbScale, 4);
  w.backend.Resize(zoom.Form(), kViewWidth, kViewHeight + kZoomHeaderHeight);
  w.backend.Scroll(*zoom.imgZoom, 0, 0);
  w.backend.PressKey(zoom.Form(), "B");
}

// One mouse move of a pencil stroke that goes on along the curve, back and
// forth; the stroke is never released, so the budget stays out of it.
void BM_PencilMove(benchmark::State& state) {
  Window w;
  OpenForDrawing(w);
  ui::ScrollCanvas& canvas = *w.form.Zoom().imgZoom;
  const std::vector<std::pair<int, int>> path = StrokePath();
  w.backend.MouseDown(canvas, ui::kLeft, path[0].first, path[0].second);
  std::size_t i = 1;
  int step = 1;
  for (auto _ : state) {
    w.backend.MouseMove(canvas, path[i].first, path[i].second, ui::kLeft);
    if (i == 0 || i + 1 == path.size()) step = -step;
    i += step;
  }
  const PixelSpot first{path[0].first / kScale, path[0].second / kScale};
  if (!w.form.Zoom().Drawing() || IndexAt(w.state.Graphics[0], first) != w.form.Zoom().FirstIndex())
    state.SkipWithError("no stroke drawn");
}
BENCHMARK(BM_PencilMove)->Unit(benchmark::kMicrosecond);

// The whole zoom canvas drawn again, as a redraw of the window does.
void BM_FullZoomRedraw(benchmark::State& state) {
  Window w;
  OpenForDrawing(w);
  ui::ScrollCanvas& canvas = *w.form.Zoom().imgZoom;
  const ZoomLook& look = w.form.Zoom().Look();
  for (auto _ : state) {
    DrawZoomed(w.state.Graphics[0], w.state.DisplayPalette, look, canvas.OriginX(), canvas.OriginY(),
               canvas.Canvas());
    benchmark::ClobberMemory();
  }
  state.counters["canvas_pixels"] = static_cast<double>(canvas.Canvas().Width()) * canvas.Canvas().Height();
}
BENCHMARK(BM_FullZoomRedraw)->Unit(benchmark::kMicrosecond);

// The block budget of samples/demo.bin, as a stroke's release computes it.
void BM_BudgetAtRelease(benchmark::State& state) {
  Window w;
  w.form.OpenFile(VELMORANT_SAMPLES_DIR "/demo.bin");
  if (w.state.GraphicCount != 24) state.SkipWithError("samples/demo.bin did not open");
  for (auto _ : state) benchmark::DoNotOptimize(w.form.ComputeBudget());
  state.counters["block_bytes"] = static_cast<double>(w.form.ComputeBudget()->block_bytes);
}
BENCHMARK(BM_BudgetAtRelease)->Unit(benchmark::kMillisecond);

// A whole release on demo.bin's first graphic: a one-pixel stroke becomes
// an undo step, its code and the budget are made again, the view redrawn.
void BM_StrokeRelease(benchmark::State& state) {
  Window w;
  w.form.OpenFile(VELMORANT_SAMPLES_DIR "/demo.bin");
  w.backend.Choose(*w.form.mnuGFXZoom);
  TformZoom& zoom = w.form.Zoom();
  w.backend.PressKey(zoom.Form(), "B");
  ui::ScrollCanvas& canvas = *zoom.imgZoom;
  int index = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.backend.MouseDown(*zoom.imgPalette, ui::kLeft, (index++ % 2) * kStripCell, 0);
    w.backend.MouseDown(canvas, ui::kLeft, 3, 3);
    state.ResumeTiming();
    w.backend.MouseUp(canvas, ui::kLeft, 3, 3);
  }
}
BENCHMARK(BM_StrokeRelease)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
