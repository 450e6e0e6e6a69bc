/*
 * Parses the level files into three parallel vectors, where one index gives a level's puzzle,
 * solution and difficulty. The first call to Levels() pays for all the reading and parsing; later
 * calls return the same const set.
 */
#pragma once
// The 3200 shipped levels' givens and solutions, read once, as the benchmarks of the board logic
// start from.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "logic/Difficulty.h"

struct LevelSet {
  std::vector<logic::Grid> puzzles, solutions;
  std::vector<int> difficulties;
};

inline const LevelSet& Levels() {
  static const LevelSet set = [] {
    LevelSet s;
    for (int d = 0; d < logic::kDifficultyCount; ++d) {
      for (int i = 0;; ++i) {
        std::ifstream in(std::string(SUDOKU_ASSETS) + "/levels/" + logic::kTiers[d].name + "/Level_" + std::to_string(i) +
                         ".json");
        // File numbers must run from 0 without a gap: the first one that does not open ends its
        // tier, so without Level_7 only levels 0 to 6 would load.
        if (!in) break;
        std::stringstream text;
        text << in.rdbuf();
        auto blocks = nlohmann::json::parse(text.str())["blocks"];
        logic::Grid puzzle{}, solution{};
        for (int c = 0; c < 81; ++c) {
          puzzle[c] = static_cast<uint8_t>(blocks[c]["num"].get<int>());
          solution[c] = static_cast<uint8_t>(blocks[c]["andNum"].get<int>());
        }
        s.puzzles.push_back(puzzle);
        s.solutions.push_back(solution);
        s.difficulties.push_back(d);
      }
    }
    return s;
  }();
  return set;
}
