#pragma once

#include <optional>
#include <string>
#include <vector>

#include "logic/Grid.h"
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

// A puzzle of the player's own as a board: its givens, every cell's solution, and the digits on
// the board (the givens and whatever the player entered, wrong ones too) when `digits` is given.
DataGame BoardOfGrids(const logic::Grid& givens, const logic::Grid& solution, const logic::Grid* digits = nullptr);
