#pragma once

#include <array>
#include <optional>

#include "logic/Grid.h"
#include "logic/Techniques.h"

namespace logic {

// The ladder: singles 0; locked candidates 1; pairs 2; triples and X-Wing 3; Swordfish, XY-Wing,
// XYZ-Wing, Skyscraper and Two-String Kite 4.
constexpr int kHighestLevel = 4;

int LevelOf(Technique technique);

// What one application of the technique adds to a level's difficulty score.
double WeightOf(Technique technique);

// Applies one step of the easiest technique up to `maxLevel` that makes progress.
std::optional<Technique> ApplyEasiestStep(Position& position, int maxLevel = kHighestLevel);

struct Grade {
  bool solved = false;
  int hardestLevel = -1;  // highest level among the steps taken
  std::array<uint16_t, kTechniqueCount> steps{};
};

// Solves by the easiest technique at every step, never beyond `maxLevel`. Every technique is
// sound for any solution, so a puzzle it solves has exactly one.
Grade GradePuzzle(const Grid& puzzle, int maxLevel = kHighestLevel);

// The sum over the solve path of the weight of every step taken.
double Score(const Grade& grade);

// How many of the steps taken were of techniques on `level`.
int StepsAtLevel(const Grade& grade, int level);

// Whether a player solving with the techniques up to `level` has to use `level` at least twice,
// whichever of its steps they take first: where the easier techniques first run out, no single
// step of `level` lets them finish.
bool NeedsLevelTwice(const Grid& puzzle, int level);

}  // namespace logic
