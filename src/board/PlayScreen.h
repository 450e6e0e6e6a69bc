#pragma once

namespace engine {
class Node;
}

class SudokuManager;

// Level files per difficulty shipped with the game.
inline constexpr int kLevelsPerDifficulty = 800;

// Builds the play screen under `parent`: top bar, progress bar, board, tools, number strip,
// pause panels and the completion dialog, with the board's controllers. The theme manager and
// the main menu, when they exist, get their screen elements from here.
SudokuManager* BuildPlayScreen(engine::Node& parent);
