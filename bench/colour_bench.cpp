// The colour conversions in hardware 80-bit arithmetic and in the software
// path side by side, over one palette's worth of varied values.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "script/colour_formulas.h"
#include "script/soft_extended.h"

namespace {

namespace formulas = velmorant::colour_formulas;

// Runs three colour conversions, each as a template over its number type, so that long double and
// SoftExtended go through the same formula. They share one list of 256 random values, built on the
// first call from a fixed seed, and an item in the reported rate is one conversion.
const std::vector<std::uint32_t>& Values() {
  static const std::vector<std::uint32_t> values = [] {
    std::mt19937 rng(3);
    std::vector<std::uint32_t> v(256);
    for (auto& x : v) x = rng();
    return v;
  }();
  return values;
}

template <class Real>
void BM_EntryToDisplay(benchmark::State& state) {
  for (auto _ : state) {
    for (std::uint32_t v : Values()) benchmark::DoNotOptimize(formulas::EntryToDisplay<Real>(v));
  }
  state.SetItemsProcessed(state.iterations() * Values().size());
}

template <class Real>
void BM_DisplayToEntry(benchmark::State& state) {
  for (auto _ : state) {
    // The value serves as both arguments, so the second varies along with the first.
    for (std::uint32_t v : Values()) benchmark::DoNotOptimize(formulas::DisplayToEntry<Real>(v, v));
  }
  state.SetItemsProcessed(state.iterations() * Values().size());
}

template <class Real>
void BM_EntryToDisplayReset(benchmark::State& state) {
  for (auto _ : state) {
    for (std::uint32_t v : Values()) {
      benchmark::DoNotOptimize(formulas::EntryToDisplayReset<Real>(v));
    }
  }
  state.SetItemsProcessed(state.iterations() * Values().size());
}

using velmorant::SoftExtended;
// long double is the 80-bit format only on some platforms, such as x86 Linux; elsewhere this row
// times whatever long double is there. The shared name before the slash lets a filter such as
// "EntryToDisplay/" pick one pair.
BENCHMARK(BM_EntryToDisplay<long double>)->Name("EntryToDisplay/hardware");
BENCHMARK(BM_EntryToDisplay<SoftExtended>)->Name("EntryToDisplay/software");
BENCHMARK(BM_DisplayToEntry<long double>)->Name("DisplayToEntry/hardware");
BENCHMARK(BM_DisplayToEntry<SoftExtended>)->Name("DisplayToEntry/software");
BENCHMARK(BM_EntryToDisplayReset<long double>)->Name("EntryToDisplayReset/hardware");
BENCHMARK(BM_EntryToDisplayReset<SoftExtended>)->Name("EntryToDisplayReset/software");

}  // namespace
