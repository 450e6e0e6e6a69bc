// Uniqueness checks per second: the whole level set, minimal puzzles, and very hard puzzles; the
// generator's check of an emptied pair against full counting. Also the grader, its check that a
// level needs its hardest level twice, and the canonical form over the level set.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CanonicalForm.h"
#include "Generator.h"
#include "ShippedLevels.h"
#include "logic/Grader.h"
#include "logic/Solver.h"

namespace {

using namespace levelgen;

// Minimal puzzles (no given can go) of 20 to 25 givens, as the generator digs them.
const std::vector<Grid>& MinimalPuzzles() {
  static const std::vector<Grid> puzzles = [] {
    std::vector<Grid> out;
    Rng rng(2024);
    while (out.size() < 2000) {
      Grid p = MakeMinimalPuzzle(rng, false);
      int givens = CountGivens(p);
      if (givens >= 20 && givens <= 25) out.push_back(p);
    }
    return out;
  }();
  return puzzles;
}

// Minimal puzzles that the whole technique ladder cannot solve: they need chains or guessing.
const std::vector<Grid>& BeyondLadderPuzzles() {
  static const std::vector<Grid> puzzles = [] {
    std::vector<Grid> out;
    Rng rng(77);
    while (out.size() < 500) {
      Grid p = MakeMinimalPuzzle(rng, false);
      if (!GradePuzzle(p).solved) out.push_back(p);
    }
    return out;
  }();
  return puzzles;
}

// Puzzles published as among the hardest for people (Inkala 2010, Easter Monster, AI Escargot)
// and a 17-clue puzzle; any that is not unique would be dropped rather than timed.
const std::vector<Grid>& FamousHardPuzzles() {
  static const std::vector<Grid> puzzles = [] {
    const char* texts[] = {
        "8..........36......7..9.2...5...7.......457.....1...3...1....68..85...1..9....4..",
        "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1",
        "1....7.9..3..2...8..96..5....53..9...1..8...26....4...3......1..4......7..7...3..",
        ".......1.4.........2...........5.4.7..8...3....1.9....3..4..2...5.1........8.6...",
    };
    std::vector<Grid> out;
    for (const char* text : texts) {
      Grid p = ParseGrid(text);
      if (HasUniqueSolution(p)) out.push_back(p);
    }
    return out;
  }();
  return puzzles;
}

void CheckAll(benchmark::State& state, const std::vector<Grid>& puzzles) {
  int unique = 0;
  for (auto _ : state) {
    for (const Grid& p : puzzles) unique += CountSolutions(p, 2) == 1;
    benchmark::DoNotOptimize(unique);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * puzzles.size()));
  state.counters["puzzles"] = static_cast<double>(puzzles.size());
  if (unique != static_cast<int>(state.iterations() * puzzles.size())) state.SkipWithError("a puzzle is not unique");
}

void BM_UniqueLevelSet(benchmark::State& state) { CheckAll(state, Levels().puzzles); }
void BM_UniqueMinimal20to25(benchmark::State& state) { CheckAll(state, MinimalPuzzles()); }
void BM_UniqueBeyondLadder(benchmark::State& state) { CheckAll(state, BeyondLadderPuzzles()); }
void BM_UniqueFamousHard(benchmark::State& state) { CheckAll(state, FamousHardPuzzles()); }

void BM_GradeLevelSet(benchmark::State& state) {
  const auto& puzzles = Levels().puzzles;
  for (auto _ : state) {
    for (const Grid& p : puzzles) benchmark::DoNotOptimize(GradePuzzle(p));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * puzzles.size()));
}

// Every given pair of every level emptied in turn, as the generator's dig tries them.
struct EmptiedPair {
  Grid puzzle, solution;
  int cell;
};

const std::vector<EmptiedPair>& EmptiedPairs() {
  static const std::vector<EmptiedPair> pairs = [] {
    std::vector<EmptiedPair> out;
    const LevelSet& set = Levels();
    for (size_t i = 0; i < set.puzzles.size(); i += 8) {
      for (int c = 0; c <= 40; ++c) {
        if (!set.puzzles[i][c]) continue;
        Grid p = set.puzzles[i];
        p[c] = p[80 - c] = 0;
        out.push_back({p, set.solutions[i], c});
      }
    }
    return out;
  }();
  return pairs;
}

// Arg 0 counts solutions up to two; arg 1 only looks for one that differs in the emptied pair.
void BM_EmptiedPairStaysUnique(benchmark::State& state) {
  const auto& pairs = EmptiedPairs();
  bool pairOnly = state.range(0) == 1;
  state.SetLabel(pairOnly ? "other solution in the pair" : "count solutions");
  int unique = 0;
  for (auto _ : state) {
    for (const EmptiedPair& e : pairs) {
      unique += pairOnly ? !HasSolutionOtherThan(e.puzzle, e.solution, {e.cell, 80 - e.cell})
                         : CountSolutions(e.puzzle, 2) == 1;
    }
    benchmark::DoNotOptimize(unique);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pairs.size()));
}

// Hard and Expert levels: the check runs the easier techniques again after every first step.
void BM_NeedsLevelTwiceLevelSet(benchmark::State& state) {
  std::vector<std::pair<Grid, int>> levels;
  for (const Grid& p : Levels().puzzles) {
    Grade grade = GradePuzzle(p);
    if (grade.hardestLevel >= 3) levels.push_back({p, grade.hardestLevel});
  }
  int twice = 0;
  for (auto _ : state) {
    for (const auto& [puzzle, level] : levels) twice += NeedsLevelTwice(puzzle, level);
    benchmark::DoNotOptimize(twice);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * levels.size()));
}

void BM_CanonicalFormLevelSet(benchmark::State& state) {
  const auto& solutions = Levels().solutions;
  for (auto _ : state) {
    for (const Grid& g : solutions) benchmark::DoNotOptimize(CanonicalForm(g));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * solutions.size()));
}

BENCHMARK(BM_UniqueLevelSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueMinimal20to25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueBeyondLadder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniqueFamousHard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptiedPairStaysUnique)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradeLevelSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NeedsLevelTwiceLevelSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanonicalFormLevelSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
