// Cell input: selection, digits, notes, the eraser, undo and the desktop keyboard.
#include <climits>

#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/HintBanner.h"
#include "board/SudokuManager.h"
#include "online/DailyTournaments.h"
#include "online/WeeklyTournaments.h"
#include "platform/Input.h"
#include "progression/Achievements.h"
#include "progression/DailyTask.h"

namespace {

// The hint's banner speaks of the board as the hint left it: the next move, an undo or another
// cell selected make it stale.
void CloseHintBanner() {
    if (HintBanner::instance) HintBanner::instance->Close();
}

}  // namespace

bool SudokuManager::AcceptsPlayerInput() const {
    return !blocks.empty() && !GameManager::IsGamePause() && !GameOverRunning() && !isGameComplete;
}

void SudokuManager::OnBlockClick(Block* b) {
    if (!b) return;
    if (b != CurrentSelected()) CloseHintBanner();
    DeSelectAll();
    b->selected = true;
    UpdateAllBlockUI(false);
}

Block* SudokuManager::CurrentSelected() const {
    for (Block* b : blocks)
        if (b->selected) return b;
    return nullptr;
}

int SudokuManager::CurrentSelectedIndex() const {
    Block* b = CurrentSelected();
    return b ? IndexOf(b) : 0;
}

void SudokuManager::DeSelectAll() {
    for (Block* b : blocks) b->selected = false;
}

State& SudokuManager::AddState(int index, int value, const std::array<bool, 9>& hintValue) {
    redoList.clear();
    State s;
    s.AddBlockState(index, value, hintValue);
    stateList.push_back(std::move(s));
    return stateList.back();
}

void SudokuManager::ChangeFilledCount(bool wasFilled, bool nowFilled) {
    if (wasFilled == nowFilled) return;
    totalNumbers += nowFilled ? 1 : -1;
    UpdateProgressUI();
}

void SudokuManager::RemoveNoteFromPeers(Block* cell, int d, State& step) {
    for (const auto* list : {&cell->rowList, &cell->colList, &cell->boxList}) {
        for (Block* p : *list) {
            if (!p->hintNum[d - 1]) continue;
            step.AddBlockState(IndexOf(p), p->num, p->hintNum);
            p->hintNum[d - 1] = false;
        }
    }
}

void SudokuManager::SetNumber(int i) {
    Block* cell = CurrentSelected();
    if (!cell || !cell->canEdit) return;
    // The strip and the keyboard only make 1..9; anything else would corrupt the board.
    if (i < 1 || i > 9) return;
    CloseHintBanner();
    if (PencilOn) {
        GameManager::PlaySound(editNoteClip);
        AddState(IndexOf(cell), cell->num, cell->hintNum);
        if (cell->num != 0) {
            cell->num = 0;
            ChangeFilledCount(true, false);
        }
        cell->hintNum[i - 1] = !cell->hintNum[i - 1];
    } else if (i == cell->num) {
        // Same digit again: no sound and no undo step, but still saved and refreshed.
    } else {
        GameManager::PlaySound(editValueClip);
        State& step = AddState(IndexOf(cell), cell->num, cell->hintNum);
        bool wasEmpty = cell->num == 0;
        cell->num = i;
        cell->hintNum.fill(false);
        if (wasEmpty) ChangeFilledCount(false, true);
        if (cell->IsRigthInput()) {
            if (!Achievements::achievements[0][0]) {
                if (Achievements::instance) Achievements::instance->UpdateAchieve(0, 0, false);
                Achievements::achievements[0][0] = true;
            }
        } else {
            int kind = WeeklyTournaments::isTournamentGame();
            if (kind == 1) DailyTournaments::Score -= DailyTournaments::PenaltyError;
            else if (kind == 2) WeeklyTournaments::Score -= WeeklyTournaments::PenaltyError;
            // A stored count may already sit at the top.
            int errors = ErrorSettings::CurrError();
            ErrorSettings::SetCurrError(errors < INT_MAX ? errors + 1 : errors);
            if (ErrorSettings::instance) ErrorSettings::instance->UpdateErrorView();
            DailyTask::SetwasError(true);
        }
        if (GameManager::AutoRemoveNotes()) RemoveNoteFromPeers(cell, i, step);
    }
    SaveSudoku();
    UpdateAllBlockUI(false);
}

void SudokuManager::PencilClick() {
    PencilOn = !PencilOn;
    UpdateUI();
    UpdateAllBlockUI(false);
    GameManager::PlaySound(PencilOn ? pencilOnClip : pencilOffClip);
}

void SudokuManager::EraserClick() {
    Block* cell = CurrentSelected();
    if (!cell || !cell->canEdit) return;
    CloseHintBanner();
    AddState(IndexOf(cell), cell->num, cell->hintNum);
    if (cell->num != 0) ChangeFilledCount(true, false);
    cell->num = 0;
    cell->hintNum.fill(false);
    UpdateAllBlockUI(false);
    SaveSudoku();
}

// Puts the step's contents back on its cells and returns the step that takes them back again.
State SudokuManager::RestoreStep(const State& step, Block** first) {
    State inverse;
    *first = nullptr;
    for (const BlockState& s : step.blockStates) {
        if (s.index < 0 || s.index >= static_cast<int>(blocks.size())) continue;
        Block* b = blocks[s.index];
        if (!*first) *first = b;
        inverse.AddBlockState(s.index, b->num, b->hintNum);
        ChangeFilledCount(b->num != 0, s.value != 0);
        b->num = s.value;
        b->hintNum = s.hintValue;
    }
    return inverse;
}

void SudokuManager::OnUndoAction() { TakeStep(stateList, redoList); }

void SudokuManager::OnRedoAction() { TakeStep(redoList, stateList); }

void SudokuManager::TakeStep(std::vector<State>& from, std::vector<State>& to) {
    if (from.empty()) return;
    CloseHintBanner();
    State step = std::move(from.back());
    from.pop_back();
    Block* first = nullptr;
    to.push_back(RestoreStep(step, &first));
    DeSelectAll();
    if (first) first->selected = true;
    UpdateAllBlockUI(false);
    SaveSudoku();
}

void SudokuManager::ToggleNote(int i) {
    bool pencil = PencilOn;
    PencilOn = true;
    SetNumber(i);
    PencilOn = pencil;
}

void SudokuManager::FillAllNotes() {
    Block* selected = CurrentSelected();
    State step;
    for (Block* b : blocks) {
        if (!b->canEdit || b->num != 0) continue;
        std::array<bool, 9> allowed;
        allowed.fill(true);
        for (const auto* list : {&b->rowList, &b->colList, &b->boxList})
            for (const Block* p : *list)
                if (p->num >= 1 && p->num <= 9) allowed[p->num - 1] = false;
        if (allowed == b->hintNum) continue;
        // Undo selects the first entry's cell: the selected one when it changes.
        BlockState before{IndexOf(b), b->num, b->hintNum};
        if (b == selected) step.blockStates.insert(step.blockStates.begin(), before);
        else step.blockStates.push_back(before);
        b->hintNum = allowed;
    }
    if (step.blockStates.empty()) return;
    CloseHintBanner();
    redoList.clear();
    stateList.push_back(std::move(step));
    GameManager::PlaySound(editNoteClip);
    SaveSudoku();
    UpdateAllBlockUI(false);
}

void SudokuManager::Update() { HandleKeys(); }

void SudokuManager::HandleKeys() {
    using engine::Input;
    using engine::Key;
    if (Input::KeysDown().empty() || !AcceptsPlayerInput()) return;
    for (const engine::KeyPress& k : Input::KeysDown()) {
        // Stop at once when a key ended play (the last digit solved the board).
        if (!AcceptsPlayerInput()) return;
        if (k.key >= Key::Digit1 && k.key <= Key::Digit9) {
            int d = static_cast<int>(k.key) - static_cast<int>(Key::Digit0);
            // With Shift or Ctrl a digit is a note, whatever the notes mode.
            if (k.ctrl || k.shift) ToggleNote(d);
            else SetNumber(d);
        } else if (k.key == Key::Backspace || k.key == Key::Delete) {
            EraserClick();
        } else if (k.key == Key::N && !k.ctrl) {
            PencilClick();
        } else if (k.key == Key::C && !k.ctrl) {
            FillAllNotes();
        } else if ((k.key == Key::Z && k.ctrl && k.shift) || (k.key == Key::Y && k.ctrl)) {
            OnRedoAction();
        } else if (k.key == Key::Z && k.ctrl) {
            OnUndoAction();
        } else if (k.key == Key::H && !k.ctrl) {
            GetHint(true);
        } else if (k.key == Key::Left || k.key == Key::Right || k.key == Key::Up || k.key == Key::Down) {
            Block* cur = CurrentSelected();
            int index = cur ? IndexOf(cur) : -1;
            int row = index < 0 ? 0 : index / 9, col = index < 0 ? 0 : index % 9;
            if (index >= 0) {
                if (k.key == Key::Left && col > 0) --col;
                if (k.key == Key::Right && col < 8) ++col;
                if (k.key == Key::Up && row > 0) --row;
                if (k.key == Key::Down && row < 8) ++row;
            }
            OnBlockClick(blocks[row * 9 + col]);
        }
    }
}
