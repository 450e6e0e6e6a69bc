#pragma once

#include <string>

// The difficulty. Its names are the suffixes of per-difficulty keys and the text-table entries.
enum class GameModeType { Easy = 0, Medium = 1, Hard = 2, Expert = 3 };

inline constexpr int kGameModeCount = 4;
// A player's own puzzle: no difficulty of the rotation, keys of its own ("HighScoreCustom").
inline constexpr int kCustomMode = 4;

// "Easy", "Medium", "Hard", "Expert", "Custom"; any other stored value is named by its number, so a stray
// value gets keys of its own instead of overwriting another difficulty's.
inline std::string GameModeName(int mode) {
    switch (mode) {
    case 0: return "Easy";
    case 1: return "Medium";
    case 2: return "Hard";
    case 3: return "Expert";
    case kCustomMode: return "Custom";
    default: return std::to_string(mode);
    }
}
