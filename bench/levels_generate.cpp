// Levels generated per second on one core, per difficulty, and attempts per level.

#include <benchmark/benchmark.h>

#include "Generator.h"

namespace {

using namespace levelgen;

void BM_GenerateLevel(benchmark::State& state) {
  int difficulty = static_cast<int>(state.range(0));
  state.SetLabel(kTiers[difficulty].name);
  uint64_t seed = 0;
  int64_t attempts = 0;
  for (auto _ : state) {
    std::optional<Level> level;
    while (!level) {
      level = TryMakeLevel(difficulty, MixSeed(12345, seed++));
      ++attempts;
    }
    benchmark::DoNotOptimize(level);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["attempts/level"] = static_cast<double>(attempts) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_GenerateLevel)->DenseRange(0, kDifficultyCount - 1)->Unit(benchmark::kMillisecond);

// The whole pipeline on every core: 50 levels per difficulty.
void BM_GenerateSetAllCores(benchmark::State& state) {
  LevelSetOptions options;
  options.perDifficulty = 50;
  for (auto _ : state) benchmark::DoNotOptimize(GenerateLevelSet(options));
  state.SetItemsProcessed(state.iterations() * options.perDifficulty * kDifficultyCount);
}

BENCHMARK(BM_GenerateSetAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
