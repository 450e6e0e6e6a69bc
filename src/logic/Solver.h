#pragma once

#include <initializer_list>

#include "logic/Grid.h"
#include "logic/Random.h"

namespace logic {

// Counts the solutions of a puzzle, stopping at `limit`. When at least one exists and `solution`
// is given, the first one found is stored there. A puzzle whose givens already clash has none.
int CountSolutions(const Grid& puzzle, int limit = 2, Grid* solution = nullptr);

inline bool HasUniqueSolution(const Grid& puzzle) { return CountSolutions(puzzle, 2) == 1; }

// Whether the puzzle has a solution that differs from `solution` in one of `cells`. When the
// puzzle with those cells filled from `solution` had only that solution, this tells whether
// emptying them lost it: any other solution must differ there.
bool HasSolutionOtherThan(const Grid& puzzle, const Grid& solution, std::initializer_list<int> cells);

// A random complete grid.
Grid RandomSolutionGrid(Rng& rng);

}  // namespace logic
