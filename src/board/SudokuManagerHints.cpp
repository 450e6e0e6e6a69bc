// Hints: the selected cell gets its solution digit, as an ordinary undoable edit.
#include <optional>
#include <string>

#include "board/GameManager.h"
#include "board/HintBanner.h"
#include "board/SudokuManager.h"
#include "play/Session.h"

void SudokuManager::GetHint(bool analityc) {
    Block* cell = CurrentSelected();
    int index = cell ? IndexOf(cell) : -1;
    // Told before the digit goes in: the technique finds it on the board as the player sees it.
    std::string lesson;
    HintMarks marks;
    if (analityc && cell && cell->canEdit && cell->num != cell->andNum && cell->andNum >= 1 && cell->andNum <= 9) {
        logic::Explanation why = ExplainCell(index);
        lesson = HintSentence(why, cell->andNum);
        marks = MarksOf(why);
    }
    play::Session::Outcome o = play::Session::Current().Hint(index, analityc);
    if (!o.changed) return;
    UpdateUI();
    if (!lesson.empty() && HintBanner::instance) HintBanner::instance->Show(lesson, marks);
    AfterMove(o.solved);
}

logic::Explanation SudokuManager::ExplainCell(int index) const {
    // The givens and the digits that are right; a wrong digit says nothing about the solution.
    logic::Grid grid{};
    for (std::size_t i = 0; i < blocks.size() && i < grid.size(); ++i) {
        const Block* b = blocks[i];
        if (b->num >= 1 && b->num <= 9 && (!b->canEdit || b->num == b->andNum)) grid[i] = static_cast<uint8_t>(b->num);
    }
    if (index < 0 || index >= 81) return {};
    grid[index] = 0;
    std::optional<logic::Position> position = logic::Position::FromPuzzle(grid);
    if (!position) return {};
    return logic::Explain(*position, index, blocks[index]->andNum);
}
