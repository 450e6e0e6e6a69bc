// The verdict on a player's givens: solutions, difficulty and the hardest technique.

#include <gtest/gtest.h>

#include "Generator.h"
#include "LevelFile.h"
#include "logic/Verdict.h"

namespace {

using namespace levelgen;

// Judges each shipped level from its givens alone and compares the verdict with what the level set
// says: its folder, its solution and the grade it carries.
TEST(Verdict, EveryShippedLevelHasOneSolutionAndTheDifficultyOfItsFolder) {
  std::array<std::vector<Level>, kDifficultyCount> set;
  std::string error;
  ASSERT_TRUE(ReadLevelSet(SUDOKU_ASSETS "/levels", set, error)) << error;
  for (int d = 0; d < kDifficultyCount; ++d) {
    // An empty or short folder would otherwise pass, as the loop below would have less to check.
    ASSERT_EQ(set[d].size(), 800u) << kTiers[d].name;
    for (const Level& level : set[d]) {
      Verdict v = JudgeGivens(level.puzzle);
      SCOPED_TRACE(std::string(kTiers[d].name) + " " + FormatGrid(level.puzzle));
      ASSERT_EQ(v.solutions, Solutions::One);
      EXPECT_EQ(v.solution, level.solution);
      EXPECT_EQ(v.difficulty, d);
      EXPECT_FALSE(v.beyondTechniques);
      // Fatal, because the lines below read the value.
      ASSERT_TRUE(v.hardest);
      EXPECT_GE(LevelOf(*v.hardest), kTiers[d].minLevel);
      EXPECT_LE(LevelOf(*v.hardest), kTiers[d].maxLevel);
      // The range of the tier is not enough: the technique level must be the very one in the
      // level's grade.
      EXPECT_EQ(LevelOf(*v.hardest), level.grade.hardestLevel);
      EXPECT_DOUBLE_EQ(v.score, Score(level.grade));
    }
  }
}

// A puzzle the generator would never keep: singles all the way, but so many of them that its
// score is a Medium level's; and one whose hardest step is a Hard technique needed once.
std::optional<Grid> FindPuzzle(uint64_t seed, const std::function<bool(const Grid&, const Grade&)>& wanted) {
  Rng rng(seed);
  // The number of tries is limited, so a condition that nothing meets ends in an empty result and
  // a failed ASSERT in the caller, not in an endless loop. The same seed leads to the same puzzle.
  for (int i = 0; i < 4000; ++i) {
    Grid p = MakeMinimalPuzzle(rng, true);
    Grade g = GradePuzzle(p);
    if (wanted(p, g)) return p;
  }
  return std::nullopt;
}

// Each half has one measure pointing higher than the other, and the higher one must win. First the
// score lifts a puzzle that needs only the easiest techniques, then the technique lifts one with a
// low score.
TEST(Verdict, TheHarderOfTheTechniquesAndTheScoreSetsTheDifficulty) {
  std::optional<Grid> manySingles = FindPuzzle(3, [](const Grid&, const Grade& g) {
    return g.solved && g.hardestLevel == 0 && Score(g) > kTiers[0].maxScore;
  });
  ASSERT_TRUE(manySingles);
  Verdict v = JudgeGivens(*manySingles);
  // The technique alone would give 0; the score, above the limit of tier 0, makes it 1.
  EXPECT_EQ(v.difficulty, 1) << FormatGrid(*manySingles) << " scores " << v.score;
  ASSERT_TRUE(v.hardest);
  EXPECT_EQ(LevelOf(*v.hardest), 0);

  std::optional<Grid> oneXWing = FindPuzzle(4, [](const Grid&, const Grade& g) {
    // The score is within the limit of tier 1, so only the technique can bring the verdict to 2.
    // Technique levels and difficulties are separate scales: level 3 here belongs to difficulty 2.
    return g.solved && g.hardestLevel == 3 && Score(g) <= kTiers[1].maxScore;
  });
  ASSERT_TRUE(oneXWing);
  v = JudgeGivens(*oneXWing);
  EXPECT_EQ(v.difficulty, 2) << FormatGrid(*oneXWing) << " scores " << v.score;
  ASSERT_TRUE(v.hardest);
  EXPECT_EQ(LevelOf(*v.hardest), 3);
}

TEST(Verdict, WhatTheGivensMakeAsTheyAreTyped) {
  // The expected verdict for one text. Difficulty is -1 unless there is exactly one solution, and
  // clashes lists cell indexes from 0 to 80.
  struct Case {
    const char* name;
    const char* givens;
    Solutions solutions;
    int difficulty;
    bool beyond;
    std::vector<int> clashes;
  };
  // In the first clash the second 7 is at index 10, which is row 2, column 2, so the two share
  // only the box. In the next, cell 0 clashes with both cell 8 and cell 18 but is listed once.
  const Case cases[] = {
      {"nothing typed yet", "", Solutions::Several, -1, false, {}},
      {"two 7s in the first box", "7.........7", Solutions::None, -1, false, {0, 10}},
      {"two 3s in a row and two in a column", "3.......3" "........." "3", Solutions::None, -1, false, {0, 8, 18}},
      {"no solution, though nothing clashes",
       ".....5.8....6.1.43..........1.5........1.6...3.......553.....61........4.........", Solutions::None, -1,
       false, {}},
      {"a classic puzzle less one given",
       "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8...9", Solutions::Several,
       -1, false, {}},
      {"a full grid", "534678912672195348198342567859761423426853791713924856961537284287419635345286179",
       Solutions::One, 0, false, {}},
      {"a classic puzzle",
       "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79", Solutions::One, 0,
       false, {}},
      {"one of the hardest known: past every technique the game has",
       "8..........36......7..9.2...5...7.......457.....1...3...1....68..85...1..9....4..", Solutions::One, 3, true,
       {}},
  };
  for (const Case& c : cases) {
    Verdict v = JudgeGivens(ParseGrid(c.givens));
    SCOPED_TRACE(c.name);
    EXPECT_EQ(v.solutions, c.solutions);
    EXPECT_EQ(v.difficulty, c.difficulty);
    EXPECT_EQ(v.beyondTechniques, c.beyond);
    std::vector<int> clashes;
    // The cells are collected in the order they are visited and compared as a list, so they have
    // to come in ascending order.
    v.clashes.ForEach([&](int cell) { clashes.push_back(cell); });
    EXPECT_EQ(clashes, c.clashes);
    if (c.solutions == Solutions::One) {
      EXPECT_TRUE(IsValidSolution(v.solution));
    } else {
      // With several solutions the verdict must not hand out one of them; the grid stays empty, as
      // it does when there is none.
      EXPECT_EQ(v.solution, Grid{});
    }
    // Only a puzzle the techniques solve, and not given whole, has a hardest technique.
    EXPECT_EQ(v.hardest.has_value(), c.solutions == Solutions::One && !c.beyond && CountGivens(ParseGrid(c.givens)) < 81);
  }
}

}  // namespace
