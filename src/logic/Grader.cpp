#include "logic/Grader.h"

#include <algorithm>

namespace logic {
namespace {

enum class Outcome { Solved, Stuck, Broken };

// The first step of the ladder from `first` on, up to `maxLevel`.
std::optional<Technique> ApplyEasiestFrom(int first, Position& position, int maxLevel) {
  for (int t = first; t < kTechniqueCount; ++t) {
    auto technique = static_cast<Technique>(t);
    if (LevelOf(technique) > maxLevel) break;
    if (ApplyTechnique(technique, position)) return technique;
  }
  return std::nullopt;
}

// Takes the easiest step up to `maxLevel` until the position is solved or no step applies.
// A cell left without candidates means the givens have no solution.
Outcome Solve(Position& position, int maxLevel, Grade* grade) {
  int open = static_cast<int>(std::count(position.value.begin(), position.value.end(), 0));
  auto record = [&](Technique technique) {
    if (!grade) return;
    ++grade->steps[static_cast<int>(technique)];
    grade->hardestLevel = std::max(grade->hardestLevel, LevelOf(technique));
  };
  for (;;) {
    // Naked singles in sweeps rather than one at a time: for a position that has a solution,
    // how many there are and where they lead does not depend on the order they are taken in.
    for (bool placed = true; placed;) {
      placed = false;
      for (int c = 0; c < 81; ++c) {
        if (position.value[c]) continue;
        uint16_t m = position.cand[c];
        if (m == 0) return Outcome::Broken;
        if (m & (m - 1)) continue;
        position.Place(c, std::countr_zero(m) + 1);
        record(Technique::NakedSingle);
        --open;
        placed = true;
      }
    }
    if (open == 0) return Outcome::Solved;
    std::optional<Technique> step = ApplyEasiestFrom(static_cast<int>(Technique::HiddenSingle), position, maxLevel);
    if (!step) return Outcome::Stuck;
    record(*step);
    open -= *step == Technique::HiddenSingle;
  }
}

}  // namespace

int LevelOf(Technique technique) {
  switch (technique) {
    case Technique::NakedSingle:
    case Technique::HiddenSingle:
      return 0;
    case Technique::Pointing:
    case Technique::Claiming:
      return 1;
    case Technique::NakedPair:
    case Technique::HiddenPair:
      return 2;
    case Technique::NakedTriple:
    case Technique::HiddenTriple:
    case Technique::XWing:
      return 3;
    default:
      return 4;
  }
}

double WeightOf(Technique technique) {
  static constexpr double kWeights[kTechniqueCount] = {
      1,  1.5,  // naked, hidden single
      3,  3,    // pointing, claiming
      4,  4,    // naked, hidden pair
      6,  6,    // naked, hidden triple
      8,        // X-Wing
      11,       // Swordfish
      9,  10,   // XY-Wing, XYZ-Wing
      11, 11};  // Skyscraper, Two-String Kite
  return kWeights[static_cast<int>(technique)];
}

std::optional<Technique> ApplyEasiestStep(Position& position, int maxLevel) {
  return ApplyEasiestFrom(0, position, maxLevel);
}

Grade GradePuzzle(const Grid& puzzle, int maxLevel) {
  Grade grade;
  std::optional<Position> position = Position::FromPuzzle(puzzle);
  if (position) grade.solved = Solve(*position, maxLevel, &grade) == Outcome::Solved;
  return grade;
}

double Score(const Grade& grade) {
  double score = 0;
  for (int t = 0; t < kTechniqueCount; ++t) score += grade.steps[t] * WeightOf(static_cast<Technique>(t));
  return score;
}

int StepsAtLevel(const Grade& grade, int level) {
  int n = 0;
  for (int t = 0; t < kTechniqueCount; ++t) {
    if (LevelOf(static_cast<Technique>(t)) == level) n += grade.steps[t];
  }
  return n;
}

bool NeedsLevelTwice(const Grid& puzzle, int level) {
  std::optional<Position> start = Position::FromPuzzle(puzzle);
  if (!start || Solve(*start, level - 1, nullptr) != Outcome::Stuck) return false;
  bool any = false;
  for (int t = 0; t < kTechniqueCount; ++t) {
    auto technique = static_cast<Technique>(t);
    if (LevelOf(technique) != level) continue;
    for (const Step& step : FindSteps(technique, *start)) {
      any = true;
      Position next = *start;
      ApplyStep(step, next);
      if (Solve(next, level - 1, nullptr) == Outcome::Solved) return false;
    }
  }
  return any;
}

}  // namespace logic
