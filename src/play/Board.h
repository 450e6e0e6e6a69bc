#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "logic/Grid.h"
#include "play/DataGame.h"

namespace play {

// The nine notes of a cell, note d at index d - 1.
using Notes = std::array<bool, 9>;

// The 81 cells of the game being played, row-major as the grader's grid: the givens, the digits
// on the board, the notes and each cell's solution. Whether a digit is right or wrong, and whether
// the board is solved, is decided from the digits alone: the solution is read only by hints.
class Board {
public:
    static constexpr int kCells = 81;

    // The board of a stored record; nothing unless the record is a complete board.
    static std::optional<Board> From(const DataGame& game);
    DataGame Record() const;

    int Digit(int cell) const { return digits_[std::size_t(cell)]; }
    int Solution(int cell) const { return solution_[std::size_t(cell)]; }
    bool Given(int cell) const { return given_[std::size_t(cell)]; }
    const Notes& NotesOf(int cell) const { return notes_[std::size_t(cell)]; }

    void SetDigit(int cell, int digit) { digits_[std::size_t(cell)] = static_cast<std::uint8_t>(digit); }
    void SetNotes(int cell, const Notes& notes) { notes_[std::size_t(cell)] = notes; }
    // A cell as a level or a test lays it out.
    void SetCell(int cell, int digit, bool given, int solution, const Notes& notes = {});

    // The cell's digit repeats a peer's (a given's too).
    bool IsWrong(int cell) const;
    // The cell holds a digit that repeats no peer's.
    bool IsRight(int cell) const;
    // Every cell right: full and free of conflicts, whatever the stored solution says.
    bool Solved() const;
    // Cells holding a digit, and givens.
    int Filled() const;
    int Givens() const;

    // The givens and the digits that are their cell's solution: what a hint may reason from.
    logic::Grid Known() const;

private:
    logic::Grid digits_{};
    logic::Grid solution_{};
    std::array<Notes, kCells> notes_{};
    std::bitset<kCells> given_;
};

// Every cell of the record holds a digit and none repeats a peer's.
bool IsSolvedRecord(const DataGame& game);

}  // namespace play
