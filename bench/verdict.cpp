// The verdict an editor asks for at every keystroke (logic/Verdict.h), and the puzzle line's
// reading, which asks the solver too. Each batch reports its mean and its slowest single call.
//
// Typing: every level of a difficulty typed in reading order, judged after each given. Sparse:
// random givens that clash with nothing, as the first keystrokes make them. Then the slowest grids
// known: sparse grids without a solution or with several, found by searching for slow ones, and
// puzzles published as the hardest for people (past every technique of the game's).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "ShippedLevels.h"
#include "logic/PuzzleLine.h"
#include "logic/Random.h"
#include "logic/Verdict.h"

namespace {

using namespace logic;

std::vector<Grid> TypedGivens(int difficulty) {
  std::vector<Grid> states;
  const LevelSet& set = Levels();
  for (size_t i = 0; i < set.puzzles.size(); ++i) {
    if (set.difficulties[i] != difficulty) continue;
    Grid typed{};
    for (int c = 0; c < 81; ++c) {
      if (!set.puzzles[i][c]) continue;
      typed[c] = set.puzzles[i][c];
      states.push_back(typed);
    }
  }
  return states;
}

std::vector<Grid> SparseGivens() {
  std::vector<Grid> grids;
  Rng rng(21);
  while (grids.size() < 3000) {
    Grid g{};
    for (int placed = 0, want = rng.Between(1, 24); placed < want;) {
      int cell = rng.Between(0, 80), digit = rng.Between(1, 9);
      bool clashes = false;
      for (int p : kTables.peers[cell]) clashes |= g[p] == digit;
      if (g[cell] || clashes) continue;
      g[cell] = static_cast<uint8_t>(digit);
      ++placed;
    }
    grids.push_back(g);
  }
  return grids;
}

std::vector<Grid> Parse(std::initializer_list<const char*> texts) {
  std::vector<Grid> grids;
  for (const char* text : texts) grids.push_back(ParseGrid(text));
  return grids;
}

void Judge(benchmark::State& state, const std::vector<Grid>& grids) {
  using Clock = std::chrono::steady_clock;
  double slowest = 0;
  for (auto _ : state) {
    for (const Grid& g : grids) {
      auto start = Clock::now();
      benchmark::DoNotOptimize(JudgeGivens(g));
      slowest = std::max(slowest, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * grids.size()));
  state.counters["grids"] = static_cast<double>(grids.size());
  state.counters["slowest_us"] = slowest;
}

void BM_VerdictEmptyGrid(benchmark::State& state) { Judge(state, {Grid{}}); }

void BM_VerdictTypingLevels(benchmark::State& state) {
  static const std::vector<Grid> typed[] = {TypedGivens(0), TypedGivens(1), TypedGivens(2), TypedGivens(3)};
  state.SetLabel(kTiers[state.range(0)].name);
  Judge(state, typed[state.range(0)]);
}

void BM_VerdictSparseGivens(benchmark::State& state) {
  static const std::vector<Grid> grids = SparseGivens();
  Judge(state, grids);
}

void BM_VerdictSlowestKnown(benchmark::State& state) {
  static const std::vector<Grid> kinds[] = {
      // No solution: seventeen givens, and eighteen found by a search for slow grids.
      Parse({".....5.8....6.1.43..........1.5........1.6...3.......553.....61........4.........",
             "9..3.7..4...4........9...8..4..76.1...........6..5........1.....8....72......4..."}),
      // Several, found the same way.
      Parse({".17....6...4.................1......54.3..........68......78....6........3.....1.",
             "3.47.....8..............1.....8.7....7....9..5.8.........2......9..652..........."}),
      // One, past the game's techniques: Inkala 2010, Easter Monster, AI Escargot.
      Parse({"8..........36......7..9.2...5...7.......457.....1...3...1....68..85...1..9....4..",
             "1.......2.9.4...5...6...7...5.9.3.......7.......85..4.7.....6...3...9.8...2.....1",
             "1....7.9..3..2...8..96..5....53..9...1..8...26....4...3......1..4......7..7...3.."}),
  };
  static const char* kLabels[] = {"no solution", "several", "hardest known"};
  state.SetLabel(kLabels[state.range(0)]);
  Judge(state, kinds[state.range(0)]);
}

// Reading a pasted line: the whole check, the solver's included, for every shipped level.
void BM_ReadPuzzleLineLevelSet(benchmark::State& state) {
  std::vector<std::string> lines;
  const LevelSet& set = Levels();
  for (size_t i = 0; i < set.puzzles.size(); ++i) lines.push_back(WritePuzzleLine(set.puzzles[i], set.solutions[i]));
  for (auto _ : state) {
    for (const std::string& line : lines) benchmark::DoNotOptimize(ReadPuzzleLine(line));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}

BENCHMARK(BM_VerdictEmptyGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VerdictTypingLevels)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerdictSparseGivens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerdictSlowestKnown)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPuzzleLineLevelSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
