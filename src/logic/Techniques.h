#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "logic/Grid.h"

namespace logic {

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

struct CellSet {
  std::array<uint64_t, 2> words{};

  void Add(int cell) { words[cell >> 6] |= uint64_t{1} << (cell & 63); }
  bool Has(int cell) const { return (words[cell >> 6] >> (cell & 63)) & 1; }
  bool Empty() const { return (words[0] | words[1]) == 0; }
  int Count() const { return std::popcount(words[0]) + std::popcount(words[1]); }
  template <class F>
  void ForEach(F&& f) const {
    for (int w = 0; w < 2; ++w) {
      for (uint64_t m = words[w]; m; m &= m - 1) f(w * 64 + std::countr_zero(m));
    }
  }
};

// One application of a technique that makes progress: it places `digit` in `cell`, or (when
// `cell` is -1) removes `digits` from every cell of `cells`, each of which holds at least one.
//
// What it rests on, so that it can be told to a player: `units` has bit u for every unit whose
// cells make the pattern (a hidden single's unit; a pointing box and its line, or a claiming line
// and its box; a subset's unit; a fish's base lines; the two lines of a skyscraper's or a kite's
// links), and `pattern` holds the pattern's own cells (the placed cell; the cells of the box or
// line that hold the digit; the subset; the fish's corners; the pivot and pincers of a wing; the
// ends of the links). `patternDigits` are the digits the pattern is made of.
struct Step {
  Technique technique = Technique::NakedSingle;
  int cell = -1;
  int digit = 0;
  CellSet cells;
  uint16_t digits = 0;
  uint32_t units = 0;
  CellSet pattern;
  uint16_t patternDigits = 0;
};

void ApplyStep(const Step& step, Position& position);

// Applies the first step of `technique` that makes progress anywhere.
bool ApplyTechnique(Technique technique, Position& position);

// Every step of `technique` that makes progress in this position, each on its own.
std::vector<Step> FindSteps(Technique technique, const Position& position);

}  // namespace logic
