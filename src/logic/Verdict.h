#pragma once

#include <optional>

#include "logic/Grid.h"
#include "logic/Techniques.h"

namespace logic {

enum class Solutions { None, One, Several };

// What a player's givens make, told while they type them.
struct Verdict {
  Solutions solutions = Solutions::None;
  // Givens that repeat a digit in their row, column or box: empty unless they clash, and then
  // there is no solution.
  CellSet clashes;

  // With one solution only:
  Grid solution{};
  // Easy 0 .. Expert 3: the harder of the tier whose techniques the solve path needs and the tier
  // whose difficulty scores take its score. A level of the game gets its own difficulty.
  int difficulty = -1;
  // The hardest technique of the solve path: of its highest level, the one that weighs most in
  // the score. None when the givens fill the grid or the techniques run out.
  std::optional<Technique> hardest;
  // The game's techniques do not reach the end: the player has to try digits out. Expert.
  bool beyondTechniques = false;
  double score = 0;  // of the solve path, as the levels are scored
};

// Fast enough for every keystroke of an editor: bench_verdict measures the worst cases.
Verdict JudgeGivens(const Grid& givens);

}  // namespace logic
