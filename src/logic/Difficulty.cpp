#include "logic/Difficulty.h"

namespace logic {

int DifficultyOf(const Grid& puzzle, const Grade& grade) {
  if (!grade.solved) return -1;
  int givens = CountGivens(puzzle);
  double score = Score(grade);
  for (int d = 0; d < kDifficultyCount; ++d) {
    const Tier& t = kTiers[d];
    if (grade.hardestLevel < t.minLevel || grade.hardestLevel > t.maxLevel) continue;
    if (givens < t.minGivens || givens > t.maxGivens) continue;
    if (score > t.maxScore || (d > 0 && score <= kTiers[d - 1].maxScore)) continue;
    // The path count is a cheap necessary condition for the full check.
    if (t.hardestTwice && (StepsAtLevel(grade, grade.hardestLevel) < 2 || !NeedsLevelTwice(puzzle, grade.hardestLevel))) {
      continue;
    }
    return d;
  }
  return -1;
}

}  // namespace logic
