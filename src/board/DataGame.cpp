/*
 * Decodes a board record and accepts it only when its sizes and ranges fit, so callers can index
 * 81 cells and nine notes without checking again.
 */
#include "board/DataGame.h"

// Does not look for repeated digits or compare a digit with its solution. `why` may be null and is
// written only on failure.
bool IsCompleteBoard(const DataGame& game, std::string* why) {
    auto fail = [&](std::string w) {
        if (why) *why = std::move(w);
        return false;
    };
    if (game.blocks.size() != 81) return fail("expected 81 cells, found " + std::to_string(game.blocks.size()));
    for (std::size_t i = 0; i < game.blocks.size(); ++i) {
        const DataBlock& b = game.blocks[i];
        // 0 is an empty cell, so it passes here but not as a solution below.
        if (b.num < 0 || b.num > 9) return fail("cell " + std::to_string(i) + " holds " + std::to_string(b.num));
        if (b.andNum < 1 || b.andNum > 9)
            return fail("cell " + std::to_string(i) + " has solution " + std::to_string(b.andNum));
        if (b.hintNum.size() < 9) return fail("cell " + std::to_string(i) + " has fewer than nine notes");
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
