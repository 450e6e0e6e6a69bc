#pragma once

#include <optional>
#include <string>

#include "logic/PuzzleLine.h"

// What the command line asks of the game beyond the platform's own options.
struct LaunchOptions {
    // Start straight into a level, for looking at the play screen: difficulty 0..3 and index.
    std::optional<int> mode;
    std::optional<int> level;
    // The language of this run ("en", "ru"), in place of the player's stored choice.
    std::optional<std::string> lang;
    // A puzzle of the player's own, from --puzzle, read whole and with one solution. Starting it
    // waits for the custom game; until then the run starts as without it.
    std::optional<logic::PuzzleLine> puzzle;
};
