#pragma once

#include <optional>
#include <string>

#include "logic/PuzzleLine.h"
#include "platform/PuzzlePrinter.h"

// A player's own puzzles in the menus: copying the game on the board as a puzzle line, reading
// one from the clipboard, and the game on the board as a board to print.

// What is wrong with a line, in the player's language.
std::string LineErrorText(const logic::LineError& error);

// The clipboard's text read as a puzzle line: the puzzle, or what is wrong with the text.
struct PastedPuzzle {
    std::optional<logic::PuzzleLine> line;
    std::string error;
};
PastedPuzzle ReadPastedPuzzle();

// The game on the board as a line: its givens, and after a comma the board as it stands (givens
// and the player's digits) once the player has entered any. Empty without a game on the board.
std::string CurrentPuzzleLine();
// Copies it and says so with a toast; false when there was nothing to copy or the clipboard
// refused it.
bool CopyCurrentPuzzle();

// The game on the board as a board to print, under it its difficulty and id: a level's number
// (as --mode and --level play it) or a player's own puzzle's PuzzleId.
std::optional<engine::PrintedPuzzle> CurrentPuzzleToPrint();
