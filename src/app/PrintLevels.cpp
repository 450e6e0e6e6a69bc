/*
 * Turns shipped level files into one print job, all or nothing: a range becomes a list of numbers,
 * each level is read, checked by ParseBoard and reduced to its given digits, and the first failure
 * drops the whole job and fills `error`.
 */
#include "app/PrintLevels.h"

#include "play/DataGame.h"
#include "play/GameMode.h"
#include "platform/Localization.h"
#include "platform/Resources.h"

std::optional<engine::PrintJob> LevelsToPrint(int difficulty, int first, int count, int perPage, std::string& error) {
    std::vector<int> levels;
    // A `first` of 5 and a `count` of 3 give 5, 6, 7; a count of zero or less gives an empty list,
    // and so a job without puzzles, not an error.
    for (int level = first; level < first + count; ++level) levels.push_back(level);
    return LevelsToPrint(difficulty, levels, perPage, error);
}

std::optional<engine::PrintJob> LevelsToPrint(int difficulty, const std::vector<int>& levels, int perPage, std::string& error) {
    engine::PrintJob job;
    job.perPage = perPage;
    std::string name = GameModeName(difficulty);
    std::string shown = engine::Localization::Current().Get(engine::Localization::kUiText, name);
    for (int level : levels) {
        std::string path = name + "/Level_" + std::to_string(level);
        std::optional<std::string> text;
        if (engine::Resources::Exists("levels/" + path)) text = engine::Resources::ReadText("levels/" + path);
        if (!text) {
            error = "there is no " + name + " level " + std::to_string(level);
            return std::nullopt;
        }
        std::string why;
        std::optional<DataGame> game = ParseBoard(*text, &why);
        if (!game) {
            error = "level file " + path + " is not a valid board: " + why;
            return std::nullopt;
        }
        engine::PrintedPuzzle puzzle;
        for (int c = 0; c < 81; ++c) {
            const DataBlock& block = game->blocks[c];
            // Digits in editable cells stay off the paper. ParseBoard has ensured 81 cells and
            // values 0..9, so both the index and the cast hold.
            if (!block.canEdit) puzzle.cells[c] = static_cast<std::uint8_t>(block.num);
        }
        puzzle.difficulty = shown;
        puzzle.id = std::string("#").append(std::to_string(level));
        job.puzzles.push_back(std::move(puzzle));
    }
    return job;
}
