#include "Generator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "CanonicalForm.h"
#include "Logic.h"

namespace levelgen {
namespace {

// Puzzles only ever have both cells of a mirrored pair given or both empty; the pair is named by
// its cell in the first half, 40 being the centre, its own mirror.
Grid WithoutPair(Grid puzzle, int cell) {
  puzzle[cell] = 0;
  puzzle[MirrorOf(cell)] = 0;
  return puzzle;
}

Grid WithPair(Grid puzzle, const Grid& solution, int cell) {
  puzzle[cell] = solution[cell];
  puzzle[MirrorOf(cell)] = solution[MirrorOf(cell)];
  return puzzle;
}

// Whether `without`, a puzzle with one solution less the given pair at `cell`, still has only that
// solution and is solved within `maxLevel`; `grade` is its grade when it is.
bool StaysWithin(const Grid& without, const Grid& solution, int cell, int maxLevel, Grade& grade) {
  if (HasSolutionOtherThan(without, solution, {cell, MirrorOf(cell)})) return false;
  grade = GradePuzzle(without, maxLevel);
  return grade.solved;
}

// About one dig in 200 reaches Hard's level at all, mostly needing it once, and one in 3000 needs
// it twice. Trading a dug pair for a given one keeps the givens count; a walk over such trades
// among puzzles at the hardest level turns about one in six of those near misses into levels,
// which roughly doubles Hard levels per second. Longer walks cost more than fresh digs give.
constexpr int kSwapRounds = 10;

std::optional<Level> SwapWalk(int difficulty, Level start, Rng& rng) {
  const Tier& tier = kTiers[difficulty];
  Grid puzzle = start.puzzle;
  for (int round = 0; round < kSwapRounds; ++round) {
    std::pair<uint8_t, uint8_t> swaps[40 * 40];
    int n = 0;
    for (int in = 0; in < 40; ++in) {
      if (puzzle[in]) continue;
      for (int out = 0; out < 40; ++out) {
        if (puzzle[out]) swaps[n++] = {static_cast<uint8_t>(in), static_cast<uint8_t>(out)};
      }
    }
    rng.Shuffle(swaps, n);
    std::optional<Grid> onward;
    for (int i = 0; i < n; ++i) {
      auto [in, out] = swaps[i];
      Grid next = WithoutPair(WithPair(puzzle, start.solution, in), out);
      Grade grade;
      if (!StaysWithin(next, start.solution, out, tier.maxLevel, grade) || grade.hardestLevel != tier.maxLevel) continue;
      if (DifficultyOf(next, grade) == difficulty) return Level{next, start.solution, grade};
      if (!onward) onward = next;
    }
    if (!onward) break;
    puzzle = *onward;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Level> TryMakeLevel(int difficulty, uint64_t seed) {
  const Tier& tier = kTiers[difficulty];
  Rng rng(seed);
  Grid solution = RandomSolutionGrid(rng);
  uint8_t order[41];
  for (int i = 0; i < 41; ++i) order[i] = static_cast<uint8_t>(i);
  rng.Shuffle(order, 41);
  int target = rng.Between(tier.minGivens, tier.maxGivens);

  Grid puzzle = solution;
  int givens = 81;
  Grade grade;
  std::optional<Level> fit;
  for (uint8_t cell : order) {
    int size = cell == 40 ? 1 : 2;
    if (givens - size < tier.minGivens) continue;
    Grid next = WithoutPair(puzzle, cell);
    Grade g;
    if (!StaysWithin(next, solution, cell, tier.maxLevel, g)) continue;
    puzzle = next;
    givens -= size;
    grade = g;
    if (DifficultyOf(puzzle, grade) == difficulty) {
      fit = Level{puzzle, solution, grade};
      if (givens <= target) break;
    }
  }
  if (fit) return fit;
  // Difficulty only grows as givens go, so the last puzzle is the hardest the dig reached.
  if (tier.hardestTwice && grade.hardestLevel == tier.maxLevel && givens <= tier.maxGivens) {
    return SwapWalk(difficulty, Level{puzzle, solution, grade}, rng);
  }
  return std::nullopt;
}

Grid MakeMinimalPuzzle(Rng& rng, bool symmetric, Grid* solution) {
  Grid full = RandomSolutionGrid(rng);
  if (solution) *solution = full;
  uint8_t order[81];
  int n = symmetric ? 41 : 81;
  for (int i = 0; i < n; ++i) order[i] = static_cast<uint8_t>(i);
  rng.Shuffle(order, n);
  Grid puzzle = full;
  for (int i = 0; i < n; ++i) {
    Grid next = puzzle;
    next[order[i]] = 0;
    if (symmetric) next[MirrorOf(order[i])] = 0;
    if (HasUniqueSolution(next)) puzzle = next;
  }
  return puzzle;
}

std::array<std::vector<Level>, kDifficultyCount> GenerateLevelSet(
    const LevelSetOptions& options, const std::function<void(const Progress&)>& onProgress) {
  using Clock = std::chrono::steady_clock;
  int threads = options.threads > 0 ? options.threads : static_cast<int>(std::thread::hardware_concurrency());
  if (threads < 1) threads = 1;

  struct Attempt {
    std::optional<Level> level;
    Grid canonical;
  };

  std::array<std::vector<Level>, kDifficultyCount> set;
  std::set<Grid> seen;
  for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
    uint64_t difficultySeed = MixSeed(options.seed, static_cast<uint64_t>(difficulty));
    std::atomic<uint64_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ready;
    std::map<uint64_t, Attempt> finished;

    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
      workers.emplace_back([&] {
        while (!stop.load(std::memory_order_relaxed)) {
          uint64_t k = next.fetch_add(1);
          Attempt attempt{TryMakeLevel(difficulty, MixSeed(difficultySeed, k)), {}};
          if (attempt.level) attempt.canonical = CanonicalForm(attempt.level->solution);
          std::lock_guard lock(mutex);
          finished.emplace(k, std::move(attempt));
          ready.notify_one();
        }
      });
    }

    auto start = Clock::now();
    auto lastReport = start;
    std::vector<Level>& levels = set[difficulty];
    uint64_t taken = 0;
    auto report = [&] {
      if (!onProgress) return;
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      onProgress({difficulty, static_cast<int>(levels.size()), options.perDifficulty, taken, seconds});
    };
    while (static_cast<int>(levels.size()) < options.perDifficulty) {
      std::unique_lock lock(mutex);
      ready.wait_for(lock, std::chrono::milliseconds(100),
                     [&] { return !finished.empty() && finished.begin()->first == taken; });
      while (!finished.empty() && finished.begin()->first == taken &&
             static_cast<int>(levels.size()) < options.perDifficulty) {
        Attempt attempt = std::move(finished.begin()->second);
        finished.erase(finished.begin());
        ++taken;
        if (attempt.level && seen.insert(attempt.canonical).second) levels.push_back(*attempt.level);
      }
      lock.unlock();
      if (Clock::now() - lastReport > std::chrono::milliseconds(100)) {
        lastReport = Clock::now();
        report();
      }
    }
    stop = true;
    for (auto& worker : workers) worker.join();
    report();
  }
  return set;
}

}  // namespace levelgen
