#pragma once

#include "Grid.h"
#include "Random.h"

namespace levelgen {

// Counts the solutions of a puzzle, stopping at `limit`. When at least one exists and `solution`
// is given, the first one found is stored there. A puzzle whose givens already clash has none.
int CountSolutions(const Grid& puzzle, int limit = 2, Grid* solution = nullptr);

inline bool HasUniqueSolution(const Grid& puzzle) { return CountSolutions(puzzle, 2) == 1; }

// A random complete grid.
Grid RandomSolutionGrid(Rng& rng);

}  // namespace levelgen
