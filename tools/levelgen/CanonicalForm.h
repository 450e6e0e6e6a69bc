#pragma once

#include "Logic.h"

namespace levelgen {

// The smallest grid, read row-major, among all that a complete grid turns into by transposing,
// ordering bands, rows within a band, stacks and columns within a stack, and relabelling digits.
// Rotations and reflections are among these. Two solution grids are the same puzzle in disguise
// exactly when their canonical forms are equal. A grid that is not a valid solution is returned
// as it is.
Grid CanonicalForm(const Grid& solution);

}  // namespace levelgen
