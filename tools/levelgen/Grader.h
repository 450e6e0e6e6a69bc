#pragma once

#include <array>
#include <optional>

#include "Grid.h"

namespace levelgen {

// The human techniques in ladder order; within a level they are tried in this order too.
enum class Technique : uint8_t {
  NakedSingle,
  HiddenSingle,
  Pointing,
  Claiming,
  NakedPair,
  HiddenPair,
  NakedTriple,
  HiddenTriple,
  XWing,
  Swordfish,
  XYWing,
  XYZWing,
  Skyscraper,
  TwoStringKite,
};

constexpr int kTechniqueCount = 14;
constexpr int kHighestLevel = 4;

int LevelOf(Technique technique);
const char* TechniqueName(Technique technique);

// Pencil marks of a position: the candidates of every open cell, and the placed digits.
struct Position {
  std::array<uint16_t, 81> cand{};  // bit d-1 for digit d; 0 once the cell holds a digit
  Grid value{};

  // Every cell open with all nine candidates.
  static Position Empty();
  // The givens placed with their peers' candidates removed; nullopt when givens clash.
  static std::optional<Position> FromPuzzle(const Grid& puzzle);

  void Place(int cell, int digit);
  bool Solved() const;
};

// Applies one step of `technique` if it makes progress anywhere.
bool ApplyTechnique(Technique technique, Position& position);

// Applies one step of the easiest technique up to `maxLevel` that makes progress.
std::optional<Technique> ApplyEasiestStep(Position& position, int maxLevel = kHighestLevel);

struct Grade {
  bool solved = false;
  int hardestLevel = -1;  // highest level among the steps taken
  std::array<uint16_t, kTechniqueCount> steps{};
};

// Solves by the easiest technique at every step, never beyond `maxLevel`.
Grade GradePuzzle(const Grid& puzzle, int maxLevel = kHighestLevel);

}  // namespace levelgen
