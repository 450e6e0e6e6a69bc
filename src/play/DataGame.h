#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Record.h"

// The stored form of one cell.
struct DataBlock {
    int num = 0;
    bool canEdit = true;
    int andNum = 1;
    std::vector<bool> hintNum = std::vector<bool>(9, false);
};
ENGINE_RECORD(DataBlock, num, canEdit, andNum, hintNum)

// The stored form of a board: 81 cells in row-major order when complete.
struct DataGame {
    std::vector<DataBlock> blocks;
};
ENGINE_RECORD(DataGame, blocks)

// Parses a level file or saved game, refusing anything that is not a playable 81-cell board.
// On failure `why` says what was wrong.
std::optional<DataGame> ParseBoard(const std::string& text, std::string* why = nullptr);
// True when the record holds 81 cells with digits, solutions and notes in range, givens that are
// their solution digits, and solutions that make a solved grid.
bool IsCompleteBoard(const DataGame& game, std::string* why = nullptr);
