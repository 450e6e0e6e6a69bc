#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Generator.h"
#include "Grid.h"

namespace levelgen {

// The board record of one level on one line: givens carry their digit and cannot be edited, open
// cells are 0 and editable, every cell carries its solution digit, and no notes are set.
std::string LevelJson(const Grid& puzzle, const Grid& solution);

// <root>/<Difficulty>/Level_<index>.json
std::filesystem::path LevelPath(const std::filesystem::path& root, int difficulty, int index);

// Writes every level; returns false and sets `error` on the first file that cannot be written.
bool WriteLevelSet(const std::filesystem::path& root,
                   const std::array<std::vector<Level>, kDifficultyCount>& set, std::string& error);

}  // namespace levelgen
