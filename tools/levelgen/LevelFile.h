#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Generator.h"
#include "Logic.h"

namespace levelgen {

// The board record of one level on one line: givens carry their digit and cannot be edited, open
// cells are 0 and editable, every cell carries its solution digit, and no notes are set.
std::string LevelJson(const Grid& puzzle, const Grid& solution);

// The puzzle and solution of a level file as LevelJson writes it, graded; nullopt for a file that
// is missing or holds anything else.
std::optional<Level> ReadLevel(const std::filesystem::path& path);

// Level_0, Level_1, ... of every difficulty up to the first missing one; `error` names the first
// file that is there but not a level.
bool ReadLevelSet(const std::filesystem::path& root, std::array<std::vector<Level>, kDifficultyCount>& set,
                  std::string& error);

// <root>/<Difficulty>/Level_<index>.json
std::filesystem::path LevelPath(const std::filesystem::path& root, int difficulty, int index);

// Writes every level; returns false and sets `error` on the first file that cannot be written.
bool WriteLevelSet(const std::filesystem::path& root,
                   const std::array<std::vector<Level>, kDifficultyCount>& set, std::string& error);

}  // namespace levelgen
