#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/PuzzlePrinter.h"

// The shipped levels `first` .. `first + count - 1` of a difficulty as boards to print, `perPage`
// a page: under each the difficulty's name in the selected language and "#" with the level's
// number, the one --level takes to play it. nullopt with `error` naming the first level that
// cannot be read.
std::optional<engine::PrintJob> LevelsToPrint(int difficulty, int first, int count, int perPage, std::string& error);
// The same for any shipped levels of the difficulty, in the order given.
std::optional<engine::PrintJob> LevelsToPrint(int difficulty, const std::vector<int>& levels, int perPage, std::string& error);
