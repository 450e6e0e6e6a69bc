// Levels from the generator fit their tier, repeat for a seed, and are written in the board format.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "CanonicalForm.h"
#include "DancingLinks.h"
#include "Generator.h"
#include "LevelFile.h"

namespace {

using namespace levelgen;

// Checks a level from its puzzle up, with the separate solver and a new grading, rather than
// relying on what the level says of itself. A failed ASSERT leaves only this function, so the
// calling test carries on.
void ExpectFitsTier(const Level& level, int difficulty) {
  const Tier& tier = kTiers[difficulty];
  EXPECT_TRUE(IsSymmetric(level.puzzle));
  int givens = CountGivens(level.puzzle);
  EXPECT_GE(givens, tier.minGivens);
  EXPECT_LE(givens, tier.maxGivens);
  for (int c = 0; c < 81; ++c) {
    if (level.puzzle[c]) {
      EXPECT_EQ(level.puzzle[c], level.solution[c]);
    }
  }
  Board puzzle{}, found{};
  for (int c = 0; c < 81; ++c) puzzle[c] = level.puzzle[c];
  // A limit of 2 is enough to tell a single solution from several without counting them all.
  ASSERT_EQ(CountSolutionsByDancingLinks(puzzle, 2, &found), 1);
  for (int c = 0; c < 81; ++c) EXPECT_EQ(found[c], level.solution[c]);
  Grade grade = GradePuzzle(level.puzzle);
  EXPECT_TRUE(grade.solved);
  EXPECT_EQ(grade.steps, level.grade.steps);
  EXPECT_EQ(DifficultyOf(level.puzzle, grade), difficulty);
}

TEST(Generator, MakesALevelOfEveryTierAndRepeatsItForTheSeed) {
  for (int d = 0; d < kDifficultyCount; ++d) {
    SCOPED_TRACE(kTiers[d].name);
    uint64_t seed = 0;
    std::optional<Level> level;
    while (!level && seed < 5000) level = TryMakeLevel(d, seed++);
    ASSERT_TRUE(level) << "no level in 5000 attempts";
    ExpectFitsTier(*level, d);
    // The loop raises seed after each attempt, so the one that worked is seed - 1: if attempt 7
    // gave the level, seed now stands at 8.
    std::optional<Level> again = TryMakeLevel(d, seed - 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->puzzle, level->puzzle);
    EXPECT_EQ(again->solution, level->solution);
  }
}

// The same seed is run with one thread and with four, and the puzzles must match place by place,
// so the order in which threads finish may not show in the result.
TEST(Generator, LevelSetDependsOnTheSeedAloneNotOnThreads) {
  LevelSetOptions options;
  options.seed = 99;
  options.perDifficulty = 2;
  options.threads = 1;
  auto one = GenerateLevelSet(options);
  options.threads = 4;
  auto four = GenerateLevelSet(options);
  std::set<Grid> forms;
  for (int d = 0; d < kDifficultyCount; ++d) {
    ASSERT_EQ(one[d].size(), 2u);
    ASSERT_EQ(four[d].size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(one[d][i].puzzle, four[d][i].puzzle);
      ExpectFitsTier(one[d][i], d);
      forms.insert(CanonicalForm(one[d][i].solution));
    }
  }
  // Two levels from each tier go into one set, so this also fails when levels of different tiers
  // share a solution grid up to symmetry.
  EXPECT_EQ(forms.size(), 8u);
}

TEST(LevelFile, WritesTheBoardRecord) {
  Grid solution = ParseGrid("534678912672195348198342567859761423426853791713924856961537284287419635345286179");
  Grid puzzle = solution;
  // Cell 1 is the only open one: it must be written with num 0 and canEdit true while andNum keeps
  // its solution digit, 3.
  puzzle[1] = 0;
  std::string json = LevelJson(puzzle, solution);
  const std::string notes = "\"hintNum\":[false,false,false,false,false,false,false,false,false]";
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(json.rfind("{\"blocks\":[{\"num\":5,\"canEdit\":false,\"andNum\":5," + notes +
                           "},{\"num\":0,\"canEdit\":true,\"andNum\":3," + notes + "},{\"num\":4,",
                       0),
            0u);
  auto parsed = nlohmann::json::parse(json);
  ASSERT_EQ(parsed["blocks"].size(), 81u);
  EXPECT_EQ(parsed["blocks"][80]["andNum"], 9);
  EXPECT_EQ(LevelPath("levels", 3, 12), std::filesystem::path("levels") / "Expert" / "Level_12.json");
}

TEST(LevelFile, ReadsBackOnlyWhatItWrites) {
  Grid solution = ParseGrid("534678912672195348198342567859761423426853791713924856961537284287419635345286179");
  Grid puzzle = ParseGrid("53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79");
  const std::string json = LevelJson(puzzle, solution);
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "levelfile_read.json";
  // Truncating lets each text replace the one before, so all the cases can use the same path.
  auto readBack = [&](const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return ReadLevel(path);
  };
  std::optional<Level> level = readBack(json);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->puzzle, puzzle);
  EXPECT_EQ(level->solution, solution);
  EXPECT_TRUE(level->grade.solved);
  EXPECT_FALSE(readBack(json + "\n")) << "a trailing newline";
  EXPECT_FALSE(readBack(json.substr(0, json.size() / 2))) << "half a file";
  std::string reordered = json;
  // The replaced stretch is 23 characters long and so is its replacement, so only the order of the
  // two keys differs.
  reordered.replace(reordered.find("\"num\":5,\"canEdit\":false"), 23, "\"canEdit\":false,\"num\":5");
  EXPECT_FALSE(readBack(reordered)) << "keys out of order";
  std::filesystem::remove(path);
  EXPECT_FALSE(ReadLevel(path)) << "a missing file";
}

}  // namespace
