// The overview window of a script of 256 graphics of 64 x 64 at 2x, side
// by side in one run: opening it up to its first paint on Qt's offscreen
// platform (every cell drawn, the window shown, the cells that show
// painted), drawing every cell as an open or a new file does, and what one
// edit of one graphic costs it (the edit names its graphic: that cell alone
// is drawn and painted again). The window is the real one.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/about_box.h"
#include "app/main_window.h"
#include "script/chunks.h"
#include "ui/file_system.h"
#include "ui/qt/qt_backend.h"
#include "workbench/overview_window.h"

namespace velmorant {
namespace {

constexpr int kGraphics = 256;
constexpr int kSide = 64;

struct Window {
  ui::QtBackend backend;
  ui::Application app{backend};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
};

// 256 graphics of 64 x 64, each of its own stripes of 16 entries.
Bytes OverviewScript() {
  TTGFX graphics;
  for (int k = 0; k < kGraphics; ++k) {
    TGFX g;
    g.ID = static_cast<std::uint32_t>(0x1000 + k);
    g.Width = kSide;
    g.Height = kSide;
    g.RowPad = RowPadFor(kSide);
    g.PixelSize = static_cast<std::uint32_t>((kSide + g.RowPad) * kSide);
    g.Pixels.assign(g.PixelSize, 0);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) g.Pixels[y * (kSide + g.RowPad) + x] = static_cast<std::uint8_t>(k + (x + y) / 8 % 16);
    graphics.push_back(std::move(g));
  }
  PaletteEntries greys{};
  for (std::uint32_t i = 0; i < 256; ++i) greys[i] = i | 0x80u << 8 | 0x80u << 16 | 0xFFu << 24;
  return AssembleScriptOf(graphics, kGraphics, greys, {});
}

void OpenOverviewScript(Window& w) {
  // The open's notice would wait for a click.
  w.backend.message_hook = [](ui::MsgKind, const std::string&, ui::MsgButtons) { return ui::MsgAnswer::Yes; };
  const std::string path = (std::filesystem::temp_directory_path() / "velmorant-overview-bench.GUI").string();
  ui::WriteWholeFile(path, OverviewScript());
  w.form.OpenFile(path);
  std::filesystem::remove(path);
  w.backend.Realize(w.form.Form());
  w.backend.WindowOf(w.form.Form())->show();
  QApplication::processEvents();
}

QWidget* GridViewport(Window& w) {
  return static_cast<QAbstractScrollArea*>(w.backend.WidgetOf(*w.form.Overview().grdGraphics))->viewport();
}

// From the menu item to the window painted: every cell drawn, the window
// shown and laid out, the cells that show painted.
void BM_OverviewOpenToFirstPaint(benchmark::State& state) {
  Window w;
  OpenOverviewScript(w);
  if (w.state.GraphicCount != kGraphics) state.SkipWithError("the script did not open");
  for (auto _ : state) {
    w.app.Dispatch([&] { w.form.mnuGFXOverviewClick(); });
    QApplication::processEvents();
    GridViewport(w)->repaint();
    state.PauseTiming();
    w.backend.WindowOf(w.form.Overview().Form())->hide();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["cells_drawn"] = static_cast<double>(w.form.Overview().CellsDrawn()) / state.iterations();
}
BENCHMARK(BM_OverviewOpenToFirstPaint)->Unit(benchmark::kMillisecond);

// The whole overview drawn again: every cell's picture and text, all of
// the grid painted.
void BM_OverviewWholeRedraw(benchmark::State& state) {
  Window w;
  OpenOverviewScript(w);
  w.app.Dispatch([&] { w.form.mnuGFXOverviewClick(); });
  QApplication::processEvents();
  TformOverview& overview = w.form.Overview();
  for (auto _ : state) {
    overview.Opened();
    w.form.RefreshOverview();
    GridViewport(w)->repaint();
  }
}
BENCHMARK(BM_OverviewWholeRedraw)->Unit(benchmark::kMillisecond);

// One edit of one graphic as the overview sees it: the graphic named, the
// refresh that follows, its cell painted (one of the first row, which
// shows; an edit of a cell out of view paints nothing).
void BM_OverviewOneEdit(benchmark::State& state) {
  Window w;
  OpenOverviewScript(w);
  w.app.Dispatch([&] { w.form.mnuGFXOverviewClick(); });
  QApplication::processEvents();
  const std::size_t drawn = w.form.Overview().CellsDrawn();
  std::size_t i = 0;
  for (auto _ : state) {
    TGFX& g = w.state.Graphics[i % 6];
    g.Pixels[0] = static_cast<std::uint8_t>(g.Pixels[0] + 1);
    w.form.NoteGraphicChanged(i % 6);
    w.form.RefreshOverview();
    QApplication::processEvents();
    ++i;
  }
  state.counters["cells_per_edit"] =
      static_cast<double>(w.form.Overview().CellsDrawn() - drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverviewOneEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
