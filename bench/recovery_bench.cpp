// What the recovery copy costs an edit, side by side in one run: an edit of
// the real window (a pixel stroke's release on the headless backend) with
// no recovery, the same edit with recovery kept (which only asks for a
// write: the write waits for the idle loop and comes at most once a
// second), and the write itself (the script assembled as compile would, the
// copy encoded and written by the safe write, fsync included), for
// samples/demo.bin and for a 64 KiB script.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/about_box.h"
#include "app/main_window.h"
#include "script/chunks.h"
#include "ui/file_system.h"
#include "ui/headless/headless_backend.h"
#include "ui/settings.h"
#include "workbench/zoom.h"
#include "workbench/zoom_window.h"

#ifndef VELMORANT_SAMPLES_DIR
#define VELMORANT_SAMPLES_DIR "samples"
#endif

namespace velmorant {
namespace {

namespace fs = std::filesystem;

struct Window {
  ui::HeadlessBackend backend;
  ui::Application app{backend};
  EditorState state;
  TformAboutBox about{state};
  TformVelmorantEditor form{app, state, about};
  ui::MemorySettings settings;
};

const std::string kRoot = (fs::temp_directory_path() / "velmorant-recovery-bench/").string();

// Graphics of noise whose code makes the script about 64 KiB long.
std::string LargeScript() {
  const std::string path = (fs::temp_directory_path() / "velmorant-recovery-bench.GUI").string();
  std::mt19937 noise(7);
  TTGFX graphics;
  for (std::uint32_t id = 0; id < 4; ++id) {
    TGFX g;
    g.ID = id;
    g.Width = 128;
    g.Height = 126;
    g.RowPad = RowPadFor(g.Width);
    g.PixelSize = static_cast<std::uint32_t>((g.Width + g.RowPad) * g.Height);
    g.Pixels.resize(g.PixelSize);
    for (std::uint8_t& p : g.Pixels) p = static_cast<std::uint8_t>(noise() % 200);
    graphics.push_back(g);
  }
  PaletteEntries greys{};
  for (std::uint32_t i = 0; i < 256; ++i) greys[i] = i | 0x80u << 8 | 0x80u << 16 | 0xFFu << 24;
  ui::WriteWholeFile(path, AssembleScriptOf(graphics, 4, greys, {}));
  return path;
}

std::string FileOf(int which) { return which == 0 ? VELMORANT_SAMPLES_DIR "/demo.bin" : LargeScript(); }

// The window with the file open, the zoom window's pencil chosen, and
// recovery kept when asked for.
void Open(Window& w, int which, bool recovery) {
  if (recovery) w.form.KeepSession(w.settings, kRoot);
  w.form.OpenFile(FileOf(which));
  w.backend.Choose(*w.form.mnuGFXZoom);
  w.backend.PressKey(w.form.Zoom().Form(), "B");
}

void Label(benchmark::State& state, Window& w) {
  state.SetLabel(state.range(0) == 0 ? "demo.bin" : "64 KiB script");
  state.counters["script_bytes"] = static_cast<double>(w.state.Script.size());
}

// One edit: a one-pixel stroke released, alternating two indices.
void Edit(Window& w, benchmark::State& state, int& index) {
  TformZoom& zoom = w.form.Zoom();
  state.PauseTiming();
  w.backend.MouseDown(*zoom.imgPalette, ui::kLeft, (index++ % 2) * kStripCell, 0);
  w.backend.MouseDown(*zoom.imgZoom, ui::kLeft, 3, 3);
  state.ResumeTiming();
  w.backend.MouseUp(*zoom.imgZoom, ui::kLeft, 3, 3);
}

void BM_Edit(benchmark::State& state) {
  Window w;
  Open(w, static_cast<int>(state.range(0)), false);
  int index = 0;
  for (auto _ : state) Edit(w, state, index);
  Label(state, w);
}
BENCHMARK(BM_Edit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same edit with recovery kept: the write it asks for runs later, out
// of the edit (here between iterations, untimed, as the idle loop would).
void BM_EditKeepingRecovery(benchmark::State& state) {
  Window w;
  Open(w, static_cast<int>(state.range(0)), true);
  int index = 0;
  for (auto _ : state) {
    Edit(w, state, index);
    state.PauseTiming();
    w.backend.RunLaterTasks();
    state.ResumeTiming();
  }
  Label(state, w);
  w.form.EndSession();
}
BENCHMARK(BM_EditKeepingRecovery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The write that follows edits, at most once a second.
void BM_RecoveryWrite(benchmark::State& state) {
  Window w;
  Open(w, static_cast<int>(state.range(0)), true);
  // An edit, so that there is something to keep.
  TformZoom& zoom = w.form.Zoom();
  w.backend.MouseDown(*zoom.imgPalette, ui::kLeft, kStripCell, 0);
  w.backend.MouseDown(*zoom.imgZoom, ui::kLeft, 3, 3);
  w.backend.MouseUp(*zoom.imgZoom, ui::kLeft, 3, 3);
  for (auto _ : state) {
    if (!w.form.KeepRecoveryCopyNow()) state.SkipWithError("no copy written");
  }
  Label(state, w);
  state.counters["copy_bytes"] = static_cast<double>(fs::file_size(w.form.Recovery()->Folder() + kRecoveryCopyName));
  w.form.EndSession();
}
BENCHMARK(BM_RecoveryWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmorant
