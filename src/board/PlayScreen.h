#pragma once

#include <functional>

namespace engine {
class Node;
}

class SudokuManager;

// Level files per difficulty shipped with the game.
inline constexpr int kLevelsPerDifficulty = 800;

// The play screen: top bar, progress bar, board, tools, number strip, start hint and the
// completion dialog, with the board's controllers. Its buttons are its own; what other screens
// need of it is here.
struct PlayScreen {
    engine::Node* screen = nullptr;
    SudokuManager* sm = nullptr;
    engine::Node* modeLabel = nullptr;  // the difficulty in the top bar
    engine::Node* clockLabel = nullptr;
    engine::Node* pauseButton = nullptr;
    // Stands in for the pause button during a new player's first game: it only pauses.
    engine::Node* firstGamePause = nullptr;
    // The completion dialog: a column of cards from the top; more cards join it at the end.
    engine::Node* dialog = nullptr;
    // The start hint's panel (`Panel` of GetStartHint).
    engine::Node* startHint = nullptr;
};

// What the play screen's buttons ask of the screens around it; the home scene gives them.
struct PlayScreenActions {
    std::function<void()> pause;           // the pause button, and the completion dialog's Menu
    std::function<void()> pauseFirstGame;  // the first game's stand-in for the pause button
    std::function<void()> newGame;
    std::function<void()> backToThemes;
    std::function<void()> firstGameContinue;  // after a new player's first win
};

PlayScreen BuildPlayScreen(engine::Node& parent, const PlayScreenActions& actions);
