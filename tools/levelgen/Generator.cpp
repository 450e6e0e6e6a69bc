#include "Generator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "CanonicalForm.h"
#include "Solver.h"

namespace levelgen {

int DifficultyOf(const Grid& puzzle, const Grade& grade) {
  if (!grade.solved) return -1;
  int givens = CountGivens(puzzle);
  for (int d = 0; d < kDifficultyCount; ++d) {
    const Tier& t = kTiers[d];
    if (grade.hardestLevel >= t.minLevel && grade.hardestLevel <= t.maxLevel && givens >= t.minGivens &&
        givens <= t.maxGivens) {
      return d;
    }
  }
  return -1;
}

std::optional<Level> TryMakeLevel(int difficulty, uint64_t seed) {
  const Tier& tier = kTiers[difficulty];
  Rng rng(seed);
  Level level;
  level.solution = RandomSolutionGrid(rng);
  // Cell i goes together with its mirror 80 - i; 40 is the centre, its own mirror.
  uint8_t order[41];
  for (int i = 0; i < 41; ++i) order[i] = static_cast<uint8_t>(i);
  rng.Shuffle(order, 41);
  int target = rng.Between(tier.minGivens, tier.maxGivens);

  Grid puzzle = level.solution;
  int givens = 81;
  Grade grade;
  for (uint8_t cell : order) {
    int size = cell == 40 ? 1 : 2;
    if (givens - size < tier.minGivens) continue;
    Grid next = puzzle;
    next[cell] = 0;
    next[MirrorOf(cell)] = 0;
    if (!HasUniqueSolution(next)) continue;
    Grade g = GradePuzzle(next, tier.maxLevel);
    if (!g.solved) continue;
    puzzle = next;
    givens -= size;
    grade = g;
    if (givens <= target && grade.hardestLevel >= tier.minLevel) break;
  }
  if (DifficultyOf(puzzle, grade) != difficulty) return std::nullopt;
  level.puzzle = puzzle;
  level.grade = grade;
  return level;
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
