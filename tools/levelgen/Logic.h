#pragma once

// The generator digs and grades with the game's own board logic (src/logic), so a hint in the
// game and a level's grade name the same techniques.
#include "logic/Difficulty.h"
#include "logic/Grader.h"
#include "logic/Grid.h"
#include "logic/Random.h"
#include "logic/Solver.h"
#include "logic/Techniques.h"

namespace levelgen {
using namespace logic;
}  // namespace levelgen
