// Hints: the selected cell gets its solution digit, as an ordinary undoable edit.
#include <optional>
#include <string>

#include "board/GameManager.h"
#include "board/HintBanner.h"
#include "board/SudokuManager.h"
#include "online/DailyTournaments.h"
#include "online/WeeklyTournaments.h"
#include "progression/Achievements.h"
#include "services/AnalitycManager.h"

void SudokuManager::GetHint(bool analityc) {
    if (analityc && AnalitycManager::instance) AnalitycManager::instance->GetHint(GameManager::Hints() == 0);
    Block* cell = CurrentSelected();
    if (!cell || !cell->canEdit) return;
    if (cell->num == cell->andNum || cell->andNum < 1 || cell->andNum > 9) return;
    // Told before the digit goes in: the technique finds it on the board as the player sees it.
    std::string lesson;
    HintMarks marks;
    if (analityc) {
        logic::Explanation why = ExplainCell(IndexOf(cell));
        lesson = HintSentence(why, cell->andNum);
        marks = MarksOf(why);
    }
    int kind = WeeklyTournaments::isTournamentGame();
    if (kind == 1) DailyTournaments::Score -= DailyTournaments::PenaltyHint;
    else if (kind == 2) WeeklyTournaments::Score -= WeeklyTournaments::PenaltyHint;
    ++Achievements::HintUses;
    if (Achievements::instance)
        for (int j = 0; j < Achievements::TierCount(7); ++j) Achievements::instance->UpdateAchieve(7, j, false);
    UpdateUI();
    State& step = AddState(IndexOf(cell), cell->num, cell->hintNum);
    bool wasEmpty = cell->num == 0;
    cell->num = cell->andNum;
    cell->hintNum.fill(false);
    if (wasEmpty) ChangeFilledCount(false, true);
    else UpdateProgressUI();
    if (GameManager::AutoRemoveNotes()) RemoveNoteFromPeers(cell, cell->andNum, step);
    SaveSudoku();
    if (!lesson.empty() && HintBanner::instance) HintBanner::instance->Show(lesson, marks);
    UpdateAllBlockUI(false);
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
