/*
 * Moves a board between its stored record and the cells in memory, and judges its digits by
 * comparing each cell with its peers. From checks the record before it indexes any block. IsRight,
 * Solved and IsSolvedRecord all rest on IsWrong, so a change there changes what counts as a win.
 */
#include "play/Board.h"

namespace play {

std::optional<Board> Board::From(const DataGame& game) {
    if (!IsCompleteBoard(game)) return std::nullopt;
    Board b;
    for (int i = 0; i < kCells; ++i) {
        const DataBlock& d = game.blocks[std::size_t(i)];
        Notes notes{};
        // A record may carry more than nine notes per cell; the extra ones are dropped here.
        for (std::size_t k = 0; k < notes.size() && k < d.hintNum.size(); ++k) notes[k] = d.hintNum[k];
        b.SetCell(i, d.num, !d.canEdit, d.andNum, notes);
    }
    return b;
}

DataGame Board::Record() const {
    DataGame game;
    game.blocks.reserve(kCells);
    for (int i = 0; i < kCells; ++i) {
        DataBlock d;
        d.num = Digit(i);
        d.canEdit = !Given(i);
        d.andNum = Solution(i);
        d.hintNum.assign(NotesOf(i).begin(), NotesOf(i).end());
        game.blocks.push_back(std::move(d));
    }
    return game;
}

void Board::SetCell(int cell, int digit, bool given, int solution, const Notes& notes) {
    // The cast keeps the low eight bits, so 256 would become 0, an empty cell: check the range
    // before calling.
    digits_[std::size_t(cell)] = static_cast<std::uint8_t>(digit);
    solution_[std::size_t(cell)] = static_cast<std::uint8_t>(solution);
    given_[std::size_t(cell)] = given;
    notes_[std::size_t(cell)] = notes;
}

bool Board::IsWrong(int cell) const {
    int d = Digit(cell);
    // Without this, two empty peers would both hold 0 and count as a conflict.
    if (d == 0) return false;
    for (std::uint8_t p : logic::kTables.peers[cell])
        if (digits_[p] == d) return true;
    return false;
}

bool Board::IsRight(int cell) const { return Digit(cell) != 0 && !IsWrong(cell); }

bool Board::Solved() const {
    for (int i = 0; i < kCells; ++i)
        if (!IsRight(i)) return false;
    return true;
}

int Board::Filled() const {
    int n = 0;
    for (std::uint8_t d : digits_) n += d != 0;
    return n;
}

int Board::Givens() const { return static_cast<int>(given_.count()); }

logic::Grid Board::Known() const {
    logic::Grid grid{};
    for (int i = 0; i < kCells; ++i) {
        int d = Digit(i);
        // With solution 5, an entered 7 stays 0 in the grid even when it repeats no peer.
        if (d >= 1 && d <= 9 && (Given(i) || d == Solution(i))) grid[std::size_t(i)] = static_cast<std::uint8_t>(d);
    }
    return grid;
}

bool IsSolvedRecord(const DataGame& game) {
    if (game.blocks.size() != 81) return false;
    Board b;
    for (int i = 0; i < Board::kCells; ++i) {
        int d = game.blocks[std::size_t(i)].num;
        if (d < 1 || d > 9) return false;
        b.SetDigit(i, d);
    }
    return b.Solved();
}

}  // namespace play
