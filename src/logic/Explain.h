#pragma once

#include <optional>

#include "logic/Techniques.h"

namespace logic {

// Why a digit belongs in a cell, found on a position the way a player would find it: with the
// grader's ladder, easiest technique first, without filling any other cell.
struct Explanation {
  enum class Kind {
    Found,   // a single places the digit, after `helper` when a harder step had to come first
    Later,   // the ladder finds it only after other cells are filled
    Beyond,  // the ladder never finds it from here
  };
  Kind kind = Kind::Beyond;
  // The naked or hidden single that places the digit (Found).
  Step single;
  // The hardest of the eliminations that took a candidate from the cell, or the digit from a cell
  // it sees, before the single appeared; none when the single was there from the start.
  std::optional<Step> helper;
};

Explanation Explain(const Position& position, int cell, int digit);

}  // namespace logic
