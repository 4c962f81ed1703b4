// Throughput of the GUI block layer: finding the block in a firmware image,
// its CRC, and unpacking a compressed script.
#include <benchmark/benchmark.h>

#include <random>

#include "block/crc32_mpeg2.h"
#include "block/gui_block.h"
#include "block/zlib_stream.h"

namespace velmorant {
namespace {

// Times the search for the block signature, two CRC routines and the unpacking of a deflated
// script. The inputs come from generators with fixed seeds and are built before the timed loops,
// so runs work on the same data and its making is not measured. Results pass through DoNotOptimize
// to keep the calls from being dropped, and the byte counts turn iterations into throughput.
Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Runs of palette indices with stretches of noise, roughly as a script's
// coded graphics look; deflates to about a third.
Bytes ScriptLike(std::size_t size) {
  std::mt19937 random(5);
  Bytes bytes = {0x01, 'T', 'M', 'S'};
  while (bytes.size() < size) {
    // Runs are 1 to 40 bytes long and about one in three is noise; the inner loop tests the size
    // again so that the last run is cut at it.
    const std::size_t run = 1 + random() % 40;
    const auto value = static_cast<std::uint8_t>(random());
    const bool noise = random() % 3 == 0;
    for (std::size_t i = 0; i < run && bytes.size() < size; ++i) {
      bytes.push_back(noise ? static_cast<std::uint8_t>(random()) : value);
    }
  }
  return bytes;
}

void BM_FindGuiSignatureIn64MBImage(benchmark::State& state) {
  Bytes image(64u << 20, 0xFF);
  const Bytes noise = RandomBytes(1 << 20, 9);
  // Steps of 2 MiB leave 1 MiB of noise followed by 1 MiB of 0xFF; the last copy starts at 62 MiB
  // and stays inside the image.
  for (std::size_t at = 0; at < image.size(); at += 2 * noise.size()) {
    std::copy(noise.begin(), noise.end(), image.begin() + at);
  }
  // Breaks up each 0E F1 pair that chance put into the noise, so the search cannot stop early.
  // This must come before the block is copied in, or it could alter the block's own bytes.
  for (std::size_t at = 0; at + 4 <= image.size(); ++at) {
    if (image[at] == 0x0E && image[at + 1] == 0xF1) image[at] = 0x0D;
  }
  const Bytes block = BuildGuiBlock(ScriptLike(50000));
  // At the very end, so that a search from the start has to cross the whole image.
  std::copy(block.begin(), block.end(), image.end() - block.size());
  for (auto _ : state) benchmark::DoNotOptimize(FindGuiSignature(image));
  if (FindGuiSignature(image) != image.size() - block.size()) state.SkipWithError("not found");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.size()));
}
BENCHMARK(BM_FindGuiSignatureIn64MBImage)->Unit(benchmark::kMillisecond);

void BM_Crc32Mpeg2(benchmark::State& state) {
  const Bytes data = RandomBytes(64 * 1024, 1);
  for (auto _ : state) benchmark::DoNotOptimize(Crc32Mpeg2(data.data(), data.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Crc32Mpeg2)->Unit(benchmark::kMicrosecond);

// Same size and seed as BM_Crc32Mpeg2, so the two rates compare directly.
void BM_Crc32Mpeg2Bytewise(benchmark::State& state) {
  const Bytes data = RandomBytes(64 * 1024, 1);
  for (auto _ : state) benchmark::DoNotOptimize(Crc32Mpeg2Bytewise(data.data(), data.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Crc32Mpeg2Bytewise)->Unit(benchmark::kMicrosecond);

void BM_Inflate200KBScript(benchmark::State& state) {
  const Bytes script = ScriptLike(200 * 1024);
  const Bytes stream = Deflate(script);
  for (auto _ : state) benchmark::DoNotOptimize(Inflate(stream));
  // Counts the unpacked bytes, not the compressed ones read.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(script.size()));
  state.counters["compressed"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_Inflate200KBScript)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
