// Sheets against the one-picture-a-graphic round trip, side by side in one
// run, each a run of velmorant-cli as a user starts it: `sheet export`
// against `extract --format png`, and `sheet import` of the unedited sheet
// against `rebuild --from` the unedited pictures, on samples/demo.bin (24
// graphics) and on a script of 256 graphics of 64 x 64. The goal: each sheet
// command at most twice its counterpart.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"

extern char** environ;

namespace velmorant {
namespace {

using namespace velmorant::testing;

std::string Folder() {
  static const std::string folder = [] {
    const std::string f =
        std::filesystem::temp_directory_path() / ("velmorant-sheet-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(f);
    return f + "/";
  }();
  return folder;
}

// Runs velmorant-cli with its output thrown away; false when it failed.
bool Cli(std::vector<std::string> args) {
  args.insert(args.begin(), VELMORANT_CLI);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 256 graphics of 64 x 64: rings and noise, so that each codes to runs and
// literals as icons do.
std::string LargeScript() {
  static const std::string path = [] {
    TTGFX graphics;
    for (std::uint32_t i = 0; i < 256; ++i)
      graphics.push_back(MakeGraphic(0x1000 + i, 64, 64, [i](int x, int y) {
        const int r2 = (x - 32) * (x - 32) + (y - 32) * (y - 32);
        return static_cast<std::uint8_t>(r2 < 600 ? 16 + (i + r2 / 64) % 32 : ((x * 7 + y * 13 + i) % 5 == 0) * 3);
      }));
    const std::string p = Folder() + "large.GUI";
    std::FILE* f = std::fopen(p.c_str(), "wb");
    const Bytes script = MakeScript(graphics, GreyPalette(), MakeTable(16));
    std::fwrite(script.data(), 1, script.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

std::string FileOf(int which) { return which == 0 ? VELMORANT_SAMPLES_DIR "/demo.bin" : LargeScript(); }
const char* NameOf(int which) { return which == 0 ? "demo.bin" : "256x64x64"; }

void BM_ExtractPng(benchmark::State& state) {
  const std::string file = FileOf(static_cast<int>(state.range(0)));
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  for (auto _ : state)
    if (!Cli({"extract", file, "--out", Folder() + "x" + std::to_string(state.range(0)), "--format", "png"}))
      state.SkipWithError("extract failed");
}

void BM_SheetExport(benchmark::State& state) {
  const std::string file = FileOf(static_cast<int>(state.range(0)));
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  for (auto _ : state)
    if (!Cli({"sheet", "export", file, "--out", Folder() + "s" + std::to_string(state.range(0)) + ".png"}))
      state.SkipWithError("sheet export failed");
}

void BM_RebuildFrom(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0));
  const std::string file = FileOf(static_cast<int>(state.range(0)));
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  Cli({"extract", file, "--out", Folder() + "x" + n, "--format", "png"});
  for (auto _ : state)
    if (!Cli({"rebuild", file, "--from", Folder() + "x" + n + "/Picture", "--out", Folder() + "r" + n}))
      state.SkipWithError("rebuild failed");
}

void BM_SheetImport(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0));
  const std::string file = FileOf(static_cast<int>(state.range(0)));
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  Cli({"sheet", "export", file, "--out", Folder() + "s" + n + ".png"});
  for (auto _ : state)
    if (!Cli({"sheet", "import", file, Folder() + "s" + n + ".png", "--out", Folder() + "i" + n}))
      state.SkipWithError("sheet import failed");
}

BENCHMARK(BM_ExtractPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SheetExport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildFrom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SheetImport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmorant
