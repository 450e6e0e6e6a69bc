// The generator's fast solver against the independent dancing-links solver.

#include <gtest/gtest.h>

#include "DancingLinks.h"
#include "Generator.h"
#include "logic/Solver.h"

namespace {

using namespace levelgen;

// Copies a grid cell by cell into the type of the independent solver, which has its own so that it
// shares nothing with the generator. It is also used to compare the solutions of the two.
Board ToBoard(const Grid& g) {
  Board b{};
  for (int i = 0; i < 81; ++i) b[i] = g[i];
  return b;
}

// One puzzle with its known count. A count of 2 stands for two or more, as both solvers are told
// to stop there.
struct SolverCase {
  const char* name;
  const char* puzzle;
  int solutions;  // counted up to 2
};

// Texts shorter than 81 characters leave the remaining cells empty. In the case with no digit
// left, 1 to 8 fill the first row up to its last cell, which then needs a 9; the 9 at index 16
// lies in row 2, column 8, in the same box, and rules that out.
constexpr SolverCase kCases[] = {
    {"empty board", "", 2},
    {"complete grid",
     "534678912672195348198342567859761423426853791713924856961537284287419635345286179", 1},
    {"classic puzzle",
     "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79", 1},
    {"one given fewer", "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8...9", 2},
    {"clashing givens", "55", 0},
    {"no digit left for a cell", "12345678........9", 0},
    // Seventeen givens without a solution, and sixteen with several, where no cell is down to two
    // candidates: a search branching on cells alone takes a second on the first.
    {"sparse, no solution", ".....5.8....6.1.43..........1.5........1.6...3.......553.....61........4.........", 0},
    {"sparse, several", "3.47.....8..............1.....8.7....7....9..5.8.........2......9..652...........", 2},
};

TEST(Solver, CountsKnownCases) {
  for (const SolverCase& c : kCases) {
    Grid puzzle = ParseGrid(c.puzzle);
    Grid found{};
    // Both solvers are held to the written count, not just to each other, so a mistake they had in
    // common would still show.
    EXPECT_EQ(CountSolutions(puzzle, 2, &found), c.solutions) << c.name;
    EXPECT_EQ(CountSolutionsByDancingLinks(ToBoard(puzzle), 2), c.solutions) << c.name;
    // Also applies when there are several solutions: the grid handed back must be one of them,
    // complete and with the givens untouched.
    if (c.solutions >= 1) {
      EXPECT_TRUE(IsValidSolution(found)) << c.name;
      for (int i = 0; i < 81; ++i) {
        if (puzzle[i]) {
          EXPECT_EQ(found[i], puzzle[i]) << c.name << " cell " << i;
        }
      }
    }
  }
}

// Takes 17 to 40 cells from a random full grid, so a solution exists by construction, then spoils
// every third puzzle. The fixed seed gives the same puzzles on each run.
TEST(Solver, AgreesWithDancingLinksOnRandomPuzzles) {
  Rng rng(5);
  for (int i = 0; i < 400; ++i) {
    Grid full = RandomSolutionGrid(rng);
    ASSERT_TRUE(IsValidSolution(full));
    Grid puzzle{};
    int keep = rng.Between(17, 40);
    int cells[81];
    for (int c = 0; c < 81; ++c) cells[c] = c;
    // Taking the first cells of a shuffled list gives distinct cells; drawing them one at a time
    // could repeat some.
    rng.Shuffle(cells, 81);
    for (int k = 0; k < keep; ++k) puzzle[cells[k]] = full[cells[k]];
    // Overwrites a cell that was kept, as at least 17 are. The new digit may be the old one, or
    // may fit another solution, so the count is left to the two solvers.
    if (i % 3 == 0) puzzle[cells[0]] = static_cast<uint8_t>(rng.Between(1, 9));  // maybe no solution now

    Grid mine{};
    Board theirs{};
    int count = CountSolutions(puzzle, 2, &mine);
    ASSERT_EQ(count, CountSolutionsByDancingLinks(ToBoard(puzzle), 2, &theirs)) << FormatGrid(puzzle);
    // With more than one solution the solvers may come upon different ones first, so their grids
    // are compared only when the solution is unique.
    if (count == 1) {
      EXPECT_EQ(ToBoard(mine), theirs) << FormatGrid(puzzle);
    }
  }
}

// Grids as a player starts typing them: few givens, most without a solution or with many.
TEST(Solver, AgreesWithDancingLinksOnSparseGivens) {
  Rng rng(11);
  int none = 0;
  for (int i = 0; i < 300; ++i) {
    Grid puzzle{};
    // The count goes up only when a digit is placed; a draw that hits a filled cell or a clash is
    // thrown away and repeated.
    for (int placed = 0, want = rng.Between(8, 24); placed < want;) {
      int cell = rng.Between(0, 80), digit = rng.Between(1, 9);
      bool clashes = false;
      // Empty peers hold 0 and the digit is at least 1, so they never match. With no open clash
      // among the givens, a puzzle without a solution has to be found out by searching.
      for (int p : kTables.peers[cell]) clashes |= puzzle[p] == digit;
      if (puzzle[cell] || clashes) continue;
      puzzle[cell] = static_cast<uint8_t>(digit);
      ++placed;
    }
    Grid mine{};
    int count = CountSolutions(puzzle, 2, &mine);
    ASSERT_EQ(count, CountSolutionsByDancingLinks(ToBoard(puzzle), 2)) << FormatGrid(puzzle);
    none += count == 0;
    if (count > 0) {
      EXPECT_TRUE(IsValidSolution(mine)) << FormatGrid(puzzle);
    }
  }
  EXPECT_GT(none, 10) << "the sample should hold grids without a solution too";
}

// Starts from a puzzle with one solution, empties up to two cells and asks whether a second
// solution has appeared. The answer must match a plain count.
TEST(Solver, OtherSolutionAfterEmptyingCellsAgreesWithCounting) {
  Rng rng(13);
  int lost = 0, kept = 0;
  for (int i = 0; i < 300; ++i) {
    Grid solution;
    Grid puzzle = MakeMinimalPuzzle(rng, false, &solution);
    // Put back a few givens, so that emptying one or two again sometimes keeps the solution unique.
    for (int k = 0; k < 6; ++k) {
      int c = rng.Between(0, 80);
      puzzle[c] = solution[c];
    }
    // The two cells may be the same or already empty. The puzzle may then be unchanged, and the
    // answer must be no.
    int a = rng.Between(0, 80), b = rng.Between(0, 80);
    Grid fewer = puzzle;
    fewer[a] = fewer[b] = 0;
    // Naming the emptied cells is enough: the puzzle was unique before, so any other solution must
    // differ from the known one in at least one of them.
    bool other = HasSolutionOtherThan(fewer, solution, {a, b});
    EXPECT_EQ(other, CountSolutions(fewer, 2) == 2) << FormatGrid(fewer) << " emptied " << a << ", " << b;
    (other ? lost : kept)++;
  }
  // Both answers must turn up often enough among the 300 rounds, or agreement would prove little.
  EXPECT_GT(lost, 20);
  EXPECT_GT(kept, 20);
}

// Minimal means that each given is needed. The independent solver confirms the single solution,
// then each given is taken away in turn from a fresh copy, and a second solution must appear.
TEST(Solver, MinimalPuzzlesAreUniqueAndLoseItWithAnyGivenRemoved) {
  Rng rng(9);
  for (int i = 0; i < 20; ++i) {
    Grid solution;
    Grid puzzle = MakeMinimalPuzzle(rng, false, &solution);
    Board found{};
    ASSERT_EQ(CountSolutionsByDancingLinks(ToBoard(puzzle), 2, &found), 1);
    EXPECT_EQ(found, ToBoard(solution));
    for (int c = 0; c < 81; ++c) {
      if (!puzzle[c]) continue;
      Grid fewer = puzzle;
      fewer[c] = 0;
      EXPECT_EQ(CountSolutions(fewer, 2), 2) << FormatGrid(puzzle) << " without cell " << c;
    }
  }
}

}  // namespace
