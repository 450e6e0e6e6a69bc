#include "logic/Explain.h"

#include <vector>

#include "logic/Grader.h"

namespace logic {
namespace {

// The single that places `digit` in `cell` now: naked first, as the ladder tries them, then hidden
// in the cell's row, column or box.
std::optional<Step> SingleFor(const Position& p, int cell, int digit) {
  uint16_t bit = BitOf(digit);
  if (!(p.cand[cell] & bit)) return std::nullopt;
  Step step;
  step.cell = cell;
  step.digit = digit;
  step.pattern.Add(cell);
  step.patternDigits = bit;
  if (p.cand[cell] == bit) {
    step.technique = Technique::NakedSingle;
    return step;
  }
  for (uint8_t u : kTables.cellUnits[cell]) {
    bool alone = true;
    for (uint8_t c : kTables.units[u]) alone = alone && (c == cell || !(p.cand[c] & bit));
    if (alone) {
      step.technique = Technique::HiddenSingle;
      step.units = 1u << u;
      return step;
    }
  }
  return std::nullopt;
}

// Whether the step takes a candidate from the cell, or the digit from one of the cell's units.
bool Touches(const Step& step, int cell, int digit) {
  bool touches = false;
  step.cells.ForEach([&](int c) {
    if (c == cell) touches = true;
    if ((step.digits & BitOf(digit)) && kTables.sees[cell][c]) touches = true;
  });
  return touches;
}

}  // namespace

Explanation Explain(const Position& position, int cell, int digit) {
  Explanation out;
  if (cell < 0 || cell >= 81 || digit < 1 || digit > 9 || position.value[cell]) return out;
  Position p = position;
  // Each elimination removes at least one of the 729 candidates, so this ends.
  for (;;) {
    if (std::optional<Step> single = SingleFor(p, cell, digit)) {
      out.kind = Explanation::Kind::Found;
      out.single = *single;
      return out;
    }
    if (!(p.cand[cell] & BitOf(digit))) break;  // the position contradicts the digit
    // The easiest technique that makes progress, at a step that works towards the cell when it
    // has one: a step elsewhere may open the way, as it would for a player.
    std::optional<Step> next;
    for (int t = static_cast<int>(Technique::Pointing); t < kTechniqueCount && !next; ++t) {
      std::vector<Step> steps = FindSteps(static_cast<Technique>(t), p);
      for (const Step& step : steps) {
        if (Touches(step, cell, digit)) {
          next = step;
          break;
        }
      }
      if (!next && !steps.empty()) next = steps.front();
    }
    if (!next) break;
    if (Touches(*next, cell, digit) && (!out.helper || LevelOf(next->technique) >= LevelOf(out.helper->technique)))
      out.helper = *next;
    ApplyStep(*next, p);
  }
  // Stuck without filling other cells: does the whole ladder, filling them, reach this one?
  Position solving = position;
  while (!solving.value[cell] && ApplyEasiestStep(solving)) {
  }
  out.kind = solving.value[cell] == digit ? Explanation::Kind::Later : Explanation::Kind::Beyond;
  out.helper.reset();
  return out;
}

}  // namespace logic
