#pragma once

#include <optional>
#include <string>

// What the command line asks of the game beyond the platform's own options.
struct LaunchOptions {
    // Start straight into a level, for looking at the play screen: difficulty 0..3 and index.
    std::optional<int> mode;
    std::optional<int> level;
    // The language of this run ("en", "ru"), in place of the player's stored choice.
    std::optional<std::string> lang;
};
