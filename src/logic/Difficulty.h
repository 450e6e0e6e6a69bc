#pragma once

#include <array>
#include <limits>

#include "logic/Grader.h"
#include "logic/Grid.h"

namespace logic {

// The game's difficulties as the level generator cuts them, indexed like the game's difficulty:
// Easy = 0, Medium = 1, Hard = 2, Expert = 3.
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

// The difficulty a puzzle belongs to by its grade, givens and score, or -1 when it fits none: the
// generator keeps only puzzles that fit the tier it digs for.
int DifficultyOf(const Grid& puzzle, const Grade& grade);

}  // namespace logic
