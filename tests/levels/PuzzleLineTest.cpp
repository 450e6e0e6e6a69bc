// The puzzle line: every shipped level through it and back, the forms it accepts, and what it
// says about text that is not a puzzle.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "LevelFile.h"
#include "logic/PuzzleLine.h"

namespace {

using namespace levelgen;

// The level files are read once, on the first call, into a function-local static that the tests
// here share. The outer index is the difficulty, so element 0 is Easy. If reading fails, the
// failure is recorded against whichever test made that first call, and later callers get whatever
// had been filled in by then.
const std::array<std::vector<Level>, kDifficultyCount>& ShippedLevels() {
  static const auto set = [] {
    std::array<std::vector<Level>, kDifficultyCount> s;
    std::string error;
    // ADD_FAILURE and not a fatal ASSERT, because the ASSERT macros return without a value and
    // this lambda must return the set.
    if (!ReadLevelSet(SUDOKU_ASSETS "/levels", s, error)) ADD_FAILURE() << error;
    return s;
  }();
  return set;
}

// A classic puzzle less one given.
constexpr const char* kTwoSolutions =
    "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8...9";

// Easy level 0, and its solution.
const Level& AnyLevel() { return ShippedLevels()[0].at(0); }

// Works on its own copy of the text, so the caller's line stays as it was and can be used again in
// the same list of cases.
std::string Replaced(std::string text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
  return text;
}

// Writes each level in several forms, reads it back and compares all three parts of the result:
// givens, solution and progress. The first loop covers texts without progress, the second half a
// game that has been started.
TEST(PuzzleLine, RoundTripsEveryShippedLevelAloneWithItsSolutionAndWithProgress) {
  int levels = 0;
  for (const auto& tier : ShippedLevels()) {
    for (const Level& level : tier) {
      ++levels;
      std::string line = WritePuzzleLine(level.puzzle);
      SCOPED_TRACE(line);
      ASSERT_EQ(line.size(), 81u);
      // Three forms of the same puzzle: dots for open cells, zeros for open cells, and the puzzle
      // followed by its solution as a second grid.
      for (const std::string& text : {line, Replaced(line, '.', '0'), WritePuzzleLine(level.puzzle, level.solution)}) {
        LineError error;
        std::optional<PuzzleLine> read = ReadPuzzleLine(text, &error);
        ASSERT_TRUE(read) << text << ": " << DescribeLineError(error);
        EXPECT_EQ(read->givens, level.puzzle);
        // Two of the three texts hold no solution, so the reader has to work it out from the
        // givens.
        EXPECT_EQ(read->solution, level.solution);
        // A second grid that equals the solution must not be taken for a game under way.
        EXPECT_FALSE(read->progress);
      }
      // A game under way: every other open cell filled in, one of them wrongly.
      Grid progress = level.puzzle;
      int wrong = -1;
      // The counter goes up only at open cells, since a given ends the condition before it is
      // reached. The first, third, fifth open cell and so on are filled, the others stay empty.
      for (int c = 0, open = 0; c < 81; ++c) {
        if (level.puzzle[c] || open++ % 2) continue;
        progress[c] = level.solution[c];
        if (wrong < 0) wrong = c;
      }
      // The remainder makes a different digit that is still in 1..9: 4 becomes 5, and 9 becomes 1.
      // This needs a level with at least one open cell, or there would be no index to write to.
      progress[wrong] = static_cast<uint8_t>(level.solution[wrong] % 9 + 1);
      std::optional<PuzzleLine> resumed = ReadPuzzleLine(WritePuzzleLine(level.puzzle, progress));
      ASSERT_TRUE(resumed);
      EXPECT_EQ(resumed->givens, level.puzzle);
      // The solution still comes from the givens; the wrong digit in the second grid has no effect
      // on it.
      EXPECT_EQ(resumed->solution, level.solution);
      ASSERT_TRUE(resumed->progress);
      // The wrong entry comes back unchanged: progress is neither refused nor corrected for being
      // wrong.
      EXPECT_EQ(*resumed->progress, progress);
    }
  }
  // Guards against a pass with few or no levels loaded, when the loops above would have little or
  // nothing to check.
  EXPECT_EQ(levels, 3200);
}

TEST(PuzzleLine, TakesTheCommonSeparatorsAndBlanksAroundTheLine) {
  const Level& level = AnyLevel();
  std::string puzzle = WritePuzzleLine(level.puzzle), solution = FormatGrid(level.solution);
  // The first text is a lone puzzle with blanks around it; the others add the solution after a
  // different separator each. The last one ends in a comma, which must not count as the start of a
  // third grid.
  for (const std::string& text : {"  " + puzzle + "\r\n", puzzle + "," + solution, puzzle + ":" + solution,
                                  puzzle + ";" + solution, puzzle + " | " + solution, puzzle + "\t" + solution + "\n",
                                  puzzle + "\n" + solution, Replaced(puzzle, '.', '0') + "," + solution + ","}) {
    LineError error;
    std::optional<PuzzleLine> read = ReadPuzzleLine(text, &error);
    ASSERT_TRUE(read) << text << ": " << DescribeLineError(error);
    EXPECT_EQ(read->givens, level.puzzle) << text;
    EXPECT_EQ(read->solution, level.solution) << text;
    EXPECT_FALSE(read->progress) << text;
  }
}

// Swaps two digits of the solution within the first row. The row still holds all nine digits, but
// each of the two columns now has one digit twice, so the grid is full and yet wrong. It has to
// come back as progress, with the real solution beside it.
TEST(PuzzleLine, AFullGridThatBreaksTheRulesIsProgressNotTheSolution) {
  const Level& level = AnyLevel();
  Grid filled = level.solution;
  int a = -1, b = -1;
  // Looks for the first two open cells of the row. Givens are passed over because changing one
  // would make the text fail as a changed given instead.
  for (int c = 0; c < 9; ++c) {
    if (level.puzzle[c]) continue;
    (a < 0 ? a : b) = c;
    if (b >= 0) break;
  }
  // Stops before the swap when fewer than two cells are open, since an index would still be -1.
  ASSERT_GE(b, 0) << "two open cells in the first row";
  std::swap(filled[a], filled[b]);
  std::optional<PuzzleLine> read = ReadPuzzleLine(WritePuzzleLine(level.puzzle, filled));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->solution, level.solution);
  ASSERT_TRUE(read->progress);
  EXPECT_EQ(*read->progress, filled);
}

// Feeds the reader one faulty text after another and checks three things for each: no result, the
// kind of problem, and the full message. The texts are built from a real level, so that apart from
// the intended fault they are well formed.
TEST(PuzzleLine, SaysWhatIsWrongAndGivesNothingBack) {
  const Level& level = AnyLevel();
  const std::string puzzle = WritePuzzleLine(level.puzzle), solution = FormatGrid(level.solution);
  ASSERT_NE(level.puzzle[0], 0) << "the cases below change the first cell, a given";
  auto withFirst = [](std::string grid, char first) {
    grid[0] = first;
    return grid;
  };
  std::string given(1, static_cast<char>('0' + level.puzzle[0]));
  // A digit that differs from the given and stays in 1..9: a given 9 turns into 1, a given 3 into
  // 4.
  std::string other(1, static_cast<char>('0' + level.puzzle[0] % 9 + 1));
  std::string empty(81, '.');
  // Takes the grid by value, so calls can be nested to place two digits on an empty grid.
  auto at = [](std::string grid, int cell, char digit) {
    grid[cell] = digit;
    return grid;
  };
  struct Case {
    std::string text;
    LineProblem problem;
    std::string message;
  };
  // The order of checks shows in the cases: a bad character is reported even when the length is
  // wrong too. Rows, columns, boxes and characters are counted from 1 in the messages. Each
  // clashing pair shares just one unit: cells 30 and 50 are at row 4, column 4 and row 6, column
  // 6, which have only box 5 in common.
  const Case cases[] = {
      {"", LineProblem::Empty, "there is no puzzle: the text is empty"},
      {" \r\n\t, ", LineProblem::Empty, "there is no puzzle: the text is empty"},
      {puzzle.substr(1), LineProblem::Length, "the puzzle has 80 cells, not 81"},
      {puzzle + "5", LineProblem::Length, "the puzzle has 82 cells, not 81"},
      {"7", LineProblem::Length, "the puzzle has 1 cell, not 81"},
      {puzzle + "," + solution.substr(0, 9), LineProblem::Length, "the second grid has 9 cells, not 81"},
      {puzzle + "," + solution + "," + solution, LineProblem::TooManyGrids,
       "the text holds 3 grids: a puzzle takes one, and at most one more for its solution or a game's progress"},
      // Spaces inside a grid split it: the first part is then the puzzle.
      {puzzle.substr(0, 40) + " " + puzzle.substr(40), LineProblem::Length, "the puzzle has 40 cells, not 81"},
      {puzzle.substr(0, 4) + "x" + puzzle.substr(5), LineProblem::Character, "'x' at character 5 is not a digit, 0 or '.'"},
      {"4.\xE2\x80\xA6" + puzzle, LineProblem::Character, "'\xE2\x80\xA6' (U+2026) at character 3 is not a digit, 0 or '.'"},
      {"\xD0\xBE" + puzzle.substr(1), LineProblem::Character, "'\xD0\xBE' (U+043E) at character 1 is not a digit, 0 or '.'"},
      {puzzle.substr(0, 9) + "\a" + puzzle.substr(9), LineProblem::Character, "U+0007 at character 10 is not a digit, 0 or '.'"},
      {"12\xFF" + puzzle, LineProblem::Character, "a byte (0xFF) that is not UTF-8 text at character 3 is not a digit, 0 or '.'"},
      {at(at(empty, 0, '1'), 72, '1'), LineProblem::Clash, "the puzzle has two 1s in column 1"},
      {at(at(empty, 3, '5'), 7, '5'), LineProblem::Clash, "the puzzle has two 5s in row 1"},
      {at(at(empty, 30, '8'), 50, '8'), LineProblem::Clash, "the puzzle has two 8s in box 5"},
      {puzzle + "," + withFirst(solution, other[0]), LineProblem::ChangedGiven,
       "the second grid has " + other + " at row 1, column 1, where the puzzle gives " + given},
      {puzzle + "," + withFirst(puzzle, '.'), LineProblem::ChangedGiven,
       "the second grid leaves out the given " + given + " at row 1, column 1"},
      {".....5.8....6.1.43..........1.5........1.6...3.......553.....61........4.........", LineProblem::NoSolution,
       "the puzzle has no solution"},
      {empty, LineProblem::SeveralSolutions, "the puzzle has more than one solution"},
      {kTwoSolutions + std::string(",") + kTwoSolutions, LineProblem::SeveralSolutions,
       "the puzzle has more than one solution"},
  };
  for (const Case& c : cases) {
    LineError error;
    std::optional<PuzzleLine> read = ReadPuzzleLine(c.text, &error);
    EXPECT_FALSE(read) << c.text;
    EXPECT_EQ(error.problem, c.problem) << c.text;
    EXPECT_EQ(DescribeLineError(error), c.message) << c.text;
  }
}

TEST(PuzzleLine, AMillionCellsAreCountedNotKept) {
  LineError error;
  // The message must give the true size of the input, not a limit at which counting stopped.
  EXPECT_FALSE(ReadPuzzleLine(std::string(1'000'000, '.'), &error));
  EXPECT_EQ(DescribeLineError(error), "the puzzle has 1000000 cells, not 81");
  std::string grids;
  for (int i = 0; i < 10'000; ++i) grids += "123 ";
  // Every grid here is also too short, with 3 cells, but the number of grids is what gets
  // reported. The space after the last one does not add a grid to the 10,000.
  EXPECT_FALSE(ReadPuzzleLine(grids, &error));
  EXPECT_EQ(error.problem, LineProblem::TooManyGrids);
  EXPECT_EQ(error.count, 10'000);
}

TEST(PuzzleId, TellsEveryShippedLevelApartAndStaysTheSame) {
  // Two groups of four characters from an alphabet of 32: the ten digits and the letters without
  // I, L, O and U.
  const std::regex form("[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}");
  // Declared outside both loops, so an id must be unique across all difficulties and not just
  // within one.
  std::set<std::string> seen;
  for (const auto& tier : ShippedLevels()) {
    for (const Level& level : tier) {
      std::string id = PuzzleId(level.puzzle);
      EXPECT_TRUE(std::regex_match(id, form)) << id;
      EXPECT_TRUE(seen.insert(id).second) << "two levels share " << id;
    }
  }
  // Records and printed sheets name puzzles by it: it must not change from build to build.
  EXPECT_EQ(PuzzleId(ParseGrid("53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79")),
            "VJ0R-VJS1");
}

}  // namespace
