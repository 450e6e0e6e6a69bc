/*
 * Turns the game on the board into a line of text or a board to print, and turns clipboard text
 * back into a puzzle or a message for the player. Reading goes from the clipboard through
 * logic::ReadPuzzleLine; when that yields no line, the LineError it filled in becomes text through
 * LineErrorText and its helpers. On the way out the current session must have a board, otherwise
 * the result is empty. Nothing is kept here between calls.
 */
#include "menus/OwnPuzzles.h"

#include <cstdio>

#include "logic/Verdict.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "platform/Toast.h"
#include "play/GameMode.h"
#include "play/Session.h"
#include "ui/ScreenKit.h"

namespace {

std::string Number(int n) { return std::to_string(n); }

std::string CodePoint(uint32_t code) {
    // Room for any 32-bit code: "U+", at most eight hex digits and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

std::string UnitText(int unit) {
    // Units count through the rows from 0, the columns from 9 and the boxes from 18, so unit % 9 +
    // 1 is the number within its kind: unit 13 is column 5.
    const char* key = unit < 9 ? "In row" : unit < 18 ? "In column" : "In box";
    return kit::Format(kit::T(key), {Number(unit % 9 + 1)});
}

std::string CharacterText(const logic::LineError& e) {
    const std::string at = Number(e.position);
    // Without a character to show, the message can only name the byte, as two hex digits such as
    // 0xFF.
    if (e.character.empty()) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(e.code));
        return kit::Format(kit::T("Paste code"), {kit::Format(kit::T("Paste byte"), {byte}), at});
    }
    // A control character shows as nothing: its code says what it is.
    if (e.code < 0x20 || (e.code >= 0x7F && e.code <= 0x9F)) return kit::Format(kit::T("Paste code"), {CodePoint(e.code), at});
    if (e.code < 0x80) return kit::Format(kit::T("Paste character"), {e.character, at});
    // Beyond ASCII many look like a digit or a blank: the code tells them apart.
    return kit::Format(kit::T("Paste code"), {kit::Format(kit::T("Quoted name"), {e.character}) + " (" + CodePoint(e.code) + ")", at});
}

}  // namespace

std::string LineErrorText(const logic::LineError& e) {
    using logic::LineProblem;
    // A negative cell becomes 0 so that RowOf and ColOf are given a real cell. Only the messages
    // about a given use the result, counted from 1.
    const int row = logic::RowOf(e.cell < 0 ? 0 : e.cell) + 1, col = logic::ColOf(e.cell < 0 ? 0 : e.cell) + 1;
    switch (e.problem) {
    case LineProblem::None: return "";
    case LineProblem::Empty: return kit::T("Paste empty");
    case LineProblem::Character: return CharacterText(e);
    case LineProblem::Length: return kit::Format(kit::T(e.grid == 2 ? "Paste length second" : "Paste length"), {Number(e.count)});
    case LineProblem::TooManyGrids: return kit::Format(kit::T("Paste grids"), {Number(e.count)});
    case LineProblem::Clash: return kit::Format(kit::T("Paste clash"), {Number(e.digit), UnitText(e.unit)});
    case LineProblem::ChangedGiven:
        // Digit 0 means the given's cell came back blank, so there is no second digit to name.
        if (e.digit == 0) return kit::Format(kit::T("Paste dropped given"), {Number(e.given), Number(row), Number(col)});
        return kit::Format(kit::T("Paste changed given"), {Number(e.digit), Number(row), Number(col), Number(e.given)});
    case LineProblem::NoSolution: return kit::T("Paste no solution");
    case LineProblem::SeveralSolutions: return kit::T("Paste several");
    }
    return "";
}

PastedPuzzle ReadPastedPuzzle() {
    PastedPuzzle pasted;
    std::optional<std::string> text = engine::Clipboard::Current().ReadText();
    if (!text) {
        pasted.error = kit::T("Paste no text");
        return pasted;
    }
    logic::LineError why;
    pasted.line = logic::ReadPuzzleLine(*text, &why);
    if (!pasted.line) {
        pasted.error = LineErrorText(why);
        engine::Log::Info("Paste: not a puzzle: " + logic::DescribeLineError(why));
    }
    return pasted;
}

std::string CurrentPuzzleLine() {
    const play::Session& game = play::Session::Current();
    if (!game.HasBoard()) return "";
    const play::Board& board = game.board();
    logic::Grid givens{}, digits{};
    bool entered = false;
    for (int c = 0; c < play::Board::kCells; ++c) {
        const auto cell = std::size_t(c);
        digits[cell] = static_cast<std::uint8_t>(board.Digit(c));
        // A given goes into both grids. One digit outside the givens is enough to set entered, and
        // it stays set for the rest of the loop.
        if (board.Given(c)) givens[cell] = digits[cell];
        else entered = entered || digits[cell] != 0;
    }
    return entered ? logic::WritePuzzleLine(givens, digits) : logic::WritePuzzleLine(givens);
}

bool CopyCurrentPuzzle() {
    const std::string line = CurrentPuzzleLine();
    // An empty line stops before WriteText, so without a board the clipboard keeps what it held.
    const bool copied = !line.empty() && engine::Clipboard::Current().WriteText(line);
    if (!copied) engine::Log::Error("Copy: the puzzle could not be put on the clipboard");
    engine::Toast::Show(kit::T(copied ? "Puzzle copied" : "Puzzle not copied"), 2.5f);
    return copied;
}

std::optional<engine::PrintedPuzzle> CurrentPuzzleToPrint() {
    const play::Session& game = play::Session::Current();
    if (!game.HasBoard()) return std::nullopt;
    engine::PrintedPuzzle puzzle;
    logic::Grid givens{};
    // Cells without a given stay 0, which keeps the player's own entries off the printed board.
    for (int c = 0; c < play::Board::kCells; ++c)
        if (game.board().Given(c)) givens[std::size_t(c)] = static_cast<std::uint8_t>(game.board().Digit(c));
    for (std::size_t c = 0; c < givens.size(); ++c) puzzle.cells[c] = givens[c];
    if (game.Kind().custom) {
        // Graded as the editor grades it; its id is the same wherever the puzzle comes from.
        int d = logic::JudgeGivens(givens).difficulty;
        // A grade below 0 or past the last mode takes the last mode's name, so GameModeName gets
        // an index in range.
        puzzle.difficulty = kit::T(GameModeName(d >= 0 && d < kGameModeCount ? d : kGameModeCount - 1));
        puzzle.id = logic::PuzzleId(givens);
    } else {
        puzzle.difficulty = kit::T(GameModeName(game.Mode()));
        puzzle.id = "#" + Number(game.Level());
    }
    return puzzle;
}
