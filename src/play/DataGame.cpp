/*
 * Checks, parses and builds stored boards. ParseBoard decodes the text and then hands the record
 * to IsCompleteBoard, which stops at the first problem and describes it in `why` when the caller
 * passed one. BoardOfGrids goes the other way, from plain grids to a record, and checks nothing
 * itself.
 */
#include "play/DataGame.h"

bool IsCompleteBoard(const DataGame& game, std::string* why) {
    auto fail = [&](std::string w) {
        if (why) *why = std::move(w);
        return false;
    };
    // The size comes first because the unit loop below indexes cells up to 80 directly.
    if (game.blocks.size() != 81) return fail("expected 81 cells, found " + std::to_string(game.blocks.size()));
    for (std::size_t i = 0; i < game.blocks.size(); ++i) {
        const DataBlock& b = game.blocks[i];
        if (b.num < 0 || b.num > 9) return fail("cell " + std::to_string(i) + " holds " + std::to_string(b.num));
        if (b.andNum < 1 || b.andNum > 9)
            return fail("cell " + std::to_string(i) + " has solution " + std::to_string(b.andNum));
        if (b.hintNum.size() < 9) return fail("cell " + std::to_string(i) + " has fewer than nine notes");
        // A given that is not its solution digit could never be part of a solved board.
        if (!b.canEdit && b.num != b.andNum)
            return fail("given cell " + std::to_string(i) + " holds " + std::to_string(b.num) + ", its solution is " +
                        std::to_string(b.andNum));
    }
    // The solutions must make a solved grid, or no board can ever be completed.
    for (int unit = 0; unit < 27; ++unit) {
        // One bit per digit: nine cells fill bits 1 to 9, which is 0x3FE, only when all nine
        // differ.
        unsigned seen = 0;
        for (int k = 0; k < 9; ++k) {
            // Units 0-8 are rows, 9-17 columns, 18-26 boxes. Unit 22 with k = 5 gives row 3 + 1 =
            // 4 and column 3 + 2 = 5, inside the centre box, reported as box 4.
            int row = unit < 9 ? unit : unit < 18 ? k : (unit - 18) / 3 * 3 + k / 3;
            int col = unit < 9 ? k : unit < 18 ? unit - 9 : (unit - 18) % 3 * 3 + k % 3;
            seen |= 1u << game.blocks[row * 9 + col].andNum;
        }
        if (seen != 0x3FEu) {
            const char* kind = unit < 9 ? "row" : unit < 18 ? "column" : "box";
            return fail(std::string("the solution repeats a digit in ") + kind + " " + std::to_string(unit % 9));
        }
    }
    return true;
}

std::optional<DataGame> ParseBoard(const std::string& text, std::string* why) {
    std::string error;
    auto game = engine::DecodeRecord<DataGame>(text, &error);
    if (!game) {
        if (why) *why = "not a board record: " + error;
        return std::nullopt;
    }
    if (!IsCompleteBoard(*game, why)) return std::nullopt;
    return game;
}

DataGame BoardOfGrids(const logic::Grid& givens, const logic::Grid& solution, const logic::Grid* digits) {
    DataGame game;
    game.blocks.resize(81);
    for (std::size_t c = 0; c < 81; ++c) {
        DataBlock& b = game.blocks[c];
        // A zero in `givens` marks an editable cell, whatever `digits` holds there.
        b.canEdit = givens[c] == 0;
        b.num = digits ? (*digits)[c] : givens[c];
        b.andNum = solution[c];
    }
    return game;
}
