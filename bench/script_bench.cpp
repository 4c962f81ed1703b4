// Throughput of the tag search and the run-length codec.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "script/bytes.h"
#include "script/rle.h"

namespace {

using velmorant::Bytes;
using velmorant::Tag;

constexpr Tag kBlockSignature{0x0E, 0xF1, 0x01, 0x00};
constexpr std::size_t kImageSize = 64u << 20;

// A firmware-like image: stretches of code-like random bytes, zero and 0xFF
// fill, with the signature only in its last 4 bytes.
const Bytes& ImageWithSignatureAtEnd() {
  // Built on the first call and kept, so both search benchmarks scan the same bytes, and the fixed
  // seed repeats them from run to run. Each calls this before its timed loop, which leaves the
  // building out of the figures.
  static const Bytes image = [] {
    std::mt19937 rng(7);
    Bytes bytes(kImageSize);
    std::size_t i = 0;
    while (i < bytes.size()) {
      // A stretch is 256 to 4351 bytes long, cut to what is left so that the last one ends exactly
      // at the image's end.
      const std::size_t run = std::min<std::size_t>(bytes.size() - i, 256 + rng() % 4096);
      // Kinds 2 and 3 both give random bytes, so about half of the stretches are random and a
      // quarter are each fill.
      const unsigned kind = rng() % 4;
      for (std::size_t k = 0; k < run; ++k) {
        bytes[i + k] = kind == 0 ? 0x00 : kind == 1 ? 0xFF : static_cast<std::uint8_t>(rng());
      }
      i += run;
    }
    // Break any accidental earlier signature.
    for (std::size_t at;
         (at = velmorant::FindTag(bytes, kBlockSignature)) != velmorant::kNotFound;) {
      // Turns the match's first byte from 0x0E into 0x5B, a value the signature does not contain,
      // so no new match can arise and the loop ends.
      bytes[at] ^= 0x55;
    }
    // This has to follow the loop above, which would otherwise break this copy too.
    std::memcpy(bytes.data() + bytes.size() - 4, kBlockSignature.data(), 4);
    return bytes;
  }();
  return image;
}

void BM_FindTag(benchmark::State& state) {
  const Bytes& image = ImageWithSignatureAtEnd();
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmorant::FindTag(image, kBlockSignature));
  }
  // The only match is at the very end, so a search covers the whole image and its full size counts
  // for each iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.size());
}
BENCHMARK(BM_FindTag)->Unit(benchmark::kMillisecond);

void BM_MemmemBaseline(benchmark::State& state) {
  const Bytes& image = ImageWithSignatureAtEnd();
  for (auto _ : state) {
    benchmark::DoNotOptimize(memmem(image.data(), image.size(), kBlockSignature.data(), 4));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.size());
}
BENCHMARK(BM_MemmemBaseline)->Unit(benchmark::kMillisecond);

// A user-interface graphic: rows of flat background and flat shapes crossed
// by anti-aliased edges and a few noisy (photographic) stretches, with pad
// bytes at the end of each row.
Bytes RealisticPixels() {
  constexpr int kWidth = 318, kHeight = 240;
  // Rounds the width up to a multiple of 4: (318 + 3) / 4 * 4 = 320, so each row ends in 2 pad
  // bytes.
  const int stride = (kWidth + 3) / 4 * 4;
  std::mt19937 rng(11);
  Bytes pixels;
  pixels.reserve(static_cast<std::size_t>(stride) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    int x = 0;
    while (x < kWidth) {
      // A run is 1 to 40 pixels, cut at the row's end so that no run crosses into the padding.
      const int run = std::min(kWidth - x, 1 + static_cast<int>(rng() % 40));
      const bool noisy = rng() % 4 == 0;
      const auto colour = static_cast<std::uint8_t>(rng() % 16);
      for (int k = 0; k < run; ++k) {
        pixels.push_back(noisy ? static_cast<std::uint8_t>(rng()) : colour);
      }
      x += run;
    }
    pixels.resize(pixels.size() + (stride - kWidth), 0);
  }
  return pixels;
}

const Bytes& Pixels() {
  static const Bytes pixels = RealisticPixels();
  return pixels;
}

void BM_RleDecode(benchmark::State& state) {
  const Bytes code = velmorant::RleEncodeWindow(Pixels());
  Bytes out(Pixels().size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        velmorant::RleDecode(code, static_cast<std::uint32_t>(code.size()), out));
    // Makes the compiler treat the bytes written to the output buffer as used, so the decoder's
    // stores are kept.
    benchmark::ClobberMemory();
  }
  // Counts decoded bytes, not code bytes, so the rate compares with those of the encoders, which
  // count the same pixels.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * out.size());
  state.counters["code_bytes"] = static_cast<double>(code.size());
}
BENCHMARK(BM_RleDecode);

void BM_RleEncodePairs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velmorant::RleEncodePairs(Pixels()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Pixels().size());
}
BENCHMARK(BM_RleEncodePairs);

void BM_RleEncodeWindow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(velmorant::RleEncodeWindow(Pixels()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Pixels().size());
}
BENCHMARK(BM_RleEncodeWindow);

}  // namespace
