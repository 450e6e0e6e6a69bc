#pragma once

#include <array>

// A dancing-links exact-cover solver, written apart from the generator's code so that the level
// checks do not trust the generator's own solver. Cells hold 0 for empty or 1..9.
using Board = std::array<int, 81>;

// Counts solutions up to `limit`; the first one found goes to `solution` when given.
int CountSolutionsByDancingLinks(const Board& puzzle, int limit, Board* solution = nullptr);
