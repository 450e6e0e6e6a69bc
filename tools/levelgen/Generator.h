#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Logic.h"

namespace levelgen {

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
