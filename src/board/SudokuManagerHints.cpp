// Hints: the selected cell gets its solution digit, as an ordinary undoable edit.
#include "board/GameManager.h"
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
    UpdateAllBlockUI(false);
}
