/*
 * Turns a set of givens into a verdict by running checks in order and stopping at the first that
 * settles it: clashes, the number of solutions, then the grader's solve path. Only a puzzle with
 * one solution that the techniques can finish is scored. Its tier is the harder of two lookups in
 * kTiers, each searched from the easiest tier up.
 */
#include "logic/Verdict.h"

#include <algorithm>

#include "logic/Difficulty.h"
#include "logic/Grader.h"
#include "logic/Solver.h"

namespace logic {
namespace {

CellSet Clashes(const Grid& givens) {
  CellSet clashes;
  ForEachClash(givens, [&](int, int earlier, int later) {
    clashes.Add(earlier);
    clashes.Add(later);
  });
  return clashes;
}

// The tier whose hardest levels take `level`, and the first tier whose scores reach `score`.
int TierOfLevel(int level) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    if (level <= kTiers[d].maxLevel) return d;
  }
  return kDifficultyCount - 1;
}

int TierOfScore(double score) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    if (score <= kTiers[d].maxScore) return d;
  }
  return kDifficultyCount - 1;
}

std::optional<Technique> Hardest(const Grade& grade) {
  std::optional<Technique> hardest;
  for (int t = 0; t < kTechniqueCount; ++t) {
    auto technique = static_cast<Technique>(t);
    if (grade.steps[t] == 0) continue;
    // The level decides first and the weight breaks ties; with >= the later technique in ladder
    // order wins when both are equal.
    if (!hardest || LevelOf(technique) > LevelOf(*hardest) ||
        (LevelOf(technique) == LevelOf(*hardest) && WeightOf(technique) >= WeightOf(*hardest))) {
      hardest = technique;
    }
  }
  return hardest;
}

}  // namespace

Verdict JudgeGivens(const Grid& givens) {
  Verdict verdict;
  verdict.clashes = Clashes(givens);
  if (!verdict.clashes.Empty()) return verdict;
  int count = CountSolutions(givens, 2, &verdict.solution);
  if (count != 1) {
    verdict.solutions = count == 0 ? Solutions::None : Solutions::Several;
    // CountSolutions stores the first solution it finds even when there are several, so it is
    // cleared here.
    verdict.solution = {};
    return verdict;
  }
  verdict.solutions = Solutions::One;
  Grade grade = GradePuzzle(givens);
  if (!grade.solved) {
    verdict.beyondTechniques = true;
    verdict.difficulty = kDifficultyCount - 1;
    return verdict;
  }
  verdict.score = Score(grade);
  verdict.hardest = Hardest(grade);
  verdict.difficulty = std::max(TierOfLevel(grade.hardestLevel), TierOfScore(verdict.score));
  return verdict;
}

}  // namespace logic
