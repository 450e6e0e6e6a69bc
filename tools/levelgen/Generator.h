#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "Logic.h"

namespace levelgen {

// Indexed like the game's difficulty: Easy = 0, Medium = 1, Hard = 2, Expert = 3.
struct Tier {
  const char* name;
  int minLevel;  // the hardest step must be at least this level ...
  int maxLevel;  // ... and at most this one
  int minGivens;
  int maxGivens;
  // The hardest level is needed at least twice, whichever of its steps a player takes first.
  bool hardestTwice;
  // The difficulty score is at most this and above the easier tier's, so no tier's scores reach
  // into its neighbours'. Each cut sits where the two tiers' scores meet when uncut, costing the
  // tier that is slow to generate (Hard) little: the cut at 100 drops about one Hard level in
  // eight and a third of Expert's, which are cheap.
  double maxScore;
};

constexpr int kDifficultyCount = 4;
inline constexpr std::array<Tier, kDifficultyCount> kTiers = {{
    {"Easy", 0, 0, 36, 45, false, 52},
    {"Medium", 1, 2, 30, 35, false, 72},
    {"Hard", 3, 3, 26, 31, true, 100},
    {"Expert", 4, 4, 22, 28, true, std::numeric_limits<double>::infinity()},
}};

// The difficulty a puzzle belongs to by its grade, givens and score, or -1 when it fits none.
int DifficultyOf(const Grid& puzzle, const Grade& grade);

struct Level {
  Grid puzzle;
  Grid solution;
  Grade grade;
};

// One attempt from one seed: a random solution grid, dug out pair by symmetric pair while the
// puzzle stays solvable within the tier's techniques, until it fits the tier at a random givens
// count in range. For a tier that needs its hardest level twice, a dig that reached that level
// but needs it only once goes on by swapping a dug pair for a given one among puzzles that stay
// at that level. nullopt when the attempt misses the tier.
std::optional<Level> TryMakeLevel(int difficulty, uint64_t seed);

// A puzzle from which no given (or, when symmetric, no mirrored pair) can be removed without
// losing the single solution.
Grid MakeMinimalPuzzle(Rng& rng, bool symmetric, Grid* solution = nullptr);

struct LevelSetOptions {
  uint64_t seed = 1;
  int perDifficulty = 800;
  int threads = 0;  // 0 = one per core
};

struct Progress {
  int difficulty;
  int accepted;
  int wanted;
  uint64_t attempts;
  double seconds;  // spent on this difficulty so far
};

// Generates every difficulty in turn. Attempt k of a difficulty always runs from the same seed
// and results are taken in attempt order, so the set depends on the seed alone, not on the
// number of threads or their timing. Levels whose solution grid is a disguised copy of an
// earlier level's are skipped. `onProgress` is called on the calling thread.
std::array<std::vector<Level>, kDifficultyCount> GenerateLevelSet(
    const LevelSetOptions& options, const std::function<void(const Progress&)>& onProgress = {});

}  // namespace levelgen
