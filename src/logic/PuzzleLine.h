#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logic/Grid.h"

namespace logic {

// A puzzle as one line of text, the form puzzle collections and other Sudoku programs exchange:
// 81 cells in reading order, a digit for a given, 0 or '.' for an empty cell. A second grid may
// follow after blanks, a comma (the two-column files of puzzles and solutions), a colon, a
// semicolon or '|': when it is a full grid by the rules it is the solution, otherwise a game's
// progress, the givens and the digits the player entered. Blanks around the line are dropped.
struct PuzzleLine {
  Grid givens{};
  Grid solution{};  // the line's own, or the one the solver found
  std::optional<Grid> progress;
};

enum class LineProblem {
  None,
  Empty,             // nothing but blanks
  Character,         // a character that is neither a cell nor a separator
  Length,            // a grid of other than 81 cells
  TooManyGrids,      // more than the puzzle and one grid after it
  Clash,             // two givens of one digit in a row, column or box
  ChangedGiven,      // the second grid lacks a given or holds another digit there
  NoSolution,
  SeveralSolutions,
};

// What is wrong with a line, with what a message needs to point at it.
struct LineError {
  LineProblem problem = LineProblem::None;
  int grid = 0;           // 1 the puzzle, 2 the grid after it
  int position = 0;       // Character: its place in the text, counting characters from 1
  std::string character;  // Character: as written; empty for a byte that starts no UTF-8 character
  uint32_t code = 0;      // Character: its code point, or that byte
  int count = 0;          // Length: the grid's cells; TooManyGrids: the grids
  int cell = -1;          // Clash: the second given of the digit; ChangedGiven: the given's cell
  int digit = 0;          // Clash: the digit; ChangedGiven: the digit there, 0 for none
  int given = 0;          // ChangedGiven
  int unit = -1;          // Clash: rows 0..8, columns 9..17, boxes 18..26
};

// The whole puzzle or nothing: on failure `error` says why and nothing else is returned.
std::optional<PuzzleLine> ReadPuzzleLine(std::string_view text, LineError* error = nullptr);

// The givens alone ('.' for an empty cell), or with a second grid after a comma.
std::string WritePuzzleLine(const Grid& givens);
std::string WritePuzzleLine(const Grid& givens, const Grid& second);

// In English, for the command line and the log: "the puzzle has 80 cells, not 81".
std::string DescribeLineError(const LineError& error);

// Eight letters and digits from the givens ("7KQ2-M9XA"), the same wherever the puzzle comes from,
// to tell puzzles apart on paper and in records.
std::string PuzzleId(const Grid& givens);

}  // namespace logic
