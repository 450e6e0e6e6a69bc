// Cell input: selection, digits, notes, the eraser, undo and the desktop keyboard.

#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/HintBanner.h"
#include "board/SudokuManager.h"
#include "platform/Input.h"
#include "play/Session.h"

namespace {

// The hint's banner speaks of the board as the hint left it: the next move, an undo or another
// cell selected make it stale.
void CloseHintBanner() {
    if (HintBanner::instance) HintBanner::instance->Close();
}

}  // namespace

// HandleKeys asks this before each key. The click, digit and undo methods do not check it
// themselves, so another caller has to. The test for an empty board also protects the arrow keys,
// which index into blocks.
bool SudokuManager::AcceptsPlayerInput() const {
    return !blocks.empty() && !GameManager::IsGamePause() && !GameOverRunning() && !completionShown;
}

void SudokuManager::OnBlockClick(Block* b) {
    if (!b) return;
    // Compared before DeSelectAll, which wipes the flags CurrentSelected reads. Clicking the cell
    // already selected leaves the banner open.
    if (b != CurrentSelected()) CloseHintBanner();
    DeSelectAll();
    b->selected = true;
    UpdateAllBlockUI(false);
}

// The selection is stored only as the flags on the blocks. Code that selects a cell clears all
// flags first, which keeps at most one set; null means nothing is selected.
Block* SudokuManager::CurrentSelected() const {
    for (Block* b : blocks)
        if (b->selected) return b;
    return nullptr;
}

// Gives 0 when nothing is selected, the same as for the top left cell. Use CurrentSelected where
// the difference matters.
int SudokuManager::CurrentSelectedIndex() const {
    Block* b = CurrentSelected();
    return b ? IndexOf(b) : 0;
}

void SudokuManager::DeSelectAll() {
    for (Block* b : blocks) b->selected = false;
}

void SudokuManager::AfterMove(bool solved) {
    // Redrawn before OnBoardSolved, so the winning digit is on the board when the ending starts.
    UpdateAllBlockUI(false);
    if (solved) OnBoardSolved();
}

void SudokuManager::SetNumber(int i) {
    Block* cell = CurrentSelected();
    if (!cell || !cell->canEdit) return;
    // The strip and the keyboard only make 1..9; anything else would corrupt the board.
    if (i < 1 || i > 9) return;
    // Closed only after the checks above, so a digit that is ignored leaves the hint on screen.
    CloseHintBanner();
    play::Session::Outcome o;
    if (PencilOn) {
        GameManager::PlaySound(editNoteClip);
        o = play::Session::Current().ToggleNote(IndexOf(cell), i);
    } else {
        // The same digit again: no sound and no undo step, but still saved and redrawn.
        if (i != cell->num) GameManager::PlaySound(editValueClip);
        o = play::Session::Current().Place(IndexOf(cell), i);
    }
    AfterMove(o.solved);
}

void SudokuManager::PencilClick() {
    PencilOn = !PencilOn;
    UpdateUI();
    UpdateAllBlockUI(false);
    // The mode has already flipped, so the clip matches the new state.
    GameManager::PlaySound(PencilOn ? pencilOnClip : pencilOffClip);
}

void SudokuManager::EraserClick() {
    Block* cell = CurrentSelected();
    if (!cell || !cell->canEdit) return;
    CloseHintBanner();
    // The outcome's changed flag is not consulted: erasing an empty cell still closes the banner
    // and redraws.
    AfterMove(play::Session::Current().Erase(IndexOf(cell)).solved);
}

void SudokuManager::OnUndoAction() {
    int cell = -1;
    play::Session::Outcome o = play::Session::Current().Undo(&cell);
    // With nothing to undo, the selection and the banner stay as they are.
    if (!o.changed) return;
    CloseHintBanner();
    DeSelectAll();
    // The selection jumps to the cell the session reports, so the player sees what was undone. If
    // it stays -1, nothing is selected.
    if (cell >= 0 && cell < static_cast<int>(blocks.size())) blocks[cell]->selected = true;
    AfterMove(o.solved);
}

void SudokuManager::OnRedoAction() {
    int cell = -1;
    play::Session::Outcome o = play::Session::Current().Redo(&cell);
    if (!o.changed) return;
    CloseHintBanner();
    DeSelectAll();
    if (cell >= 0 && cell < static_cast<int>(blocks.size())) blocks[cell]->selected = true;
    AfterMove(o.solved);
}

// Borrows the notes mode for one SetNumber call and then restores the player's own. With notes
// off, Shift+5 notes a 5 and the next plain 5 is placed as a digit.
void SudokuManager::ToggleNote(int i) {
    bool pencil = PencilOn;
    PencilOn = true;
    SetNumber(i);
    PencilOn = pencil;
}

void SudokuManager::FillAllNotes() {
    Block* selected = CurrentSelected();
    // The session gets -1 when no cell is selected; the notes are filled either way.
    play::Session::Outcome o = play::Session::Current().FillNotes(selected ? IndexOf(selected) : -1);
    if (!o.changed) return;
    CloseHintBanner();
    GameManager::PlaySound(editNoteClip);
    AfterMove(o.solved);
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
            // Relies on the digit keys being consecutive in the enum: Digit5 minus Digit0 is 5.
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
            // Must be tested before the undo branch, which ignores Shift and would take
            // Ctrl+Shift+Z as an undo.
            OnRedoAction();
        } else if (k.key == Key::Z && k.ctrl) {
            OnUndoAction();
        } else if (k.key == Key::H && !k.ctrl) {
            GetHint(true);
        } else if (k.key == Key::Left || k.key == Key::Right || k.key == Key::Up || k.key == Key::Down) {
            Block* cur = CurrentSelected();
            int index = cur ? IndexOf(cur) : -1;
            // With nothing selected, the first arrow press selects the top left cell without
            // moving from it.
            int row = index < 0 ? 0 : index / 9, col = index < 0 ? 0 : index % 9;
            if (index >= 0) {
                // Moves stop at the edges and do not wrap: Down from cell 40 (row 4, column 4)
                // gives 49, while Right from cell 8 stays on 8.
                if (k.key == Key::Left && col > 0) --col;
                if (k.key == Key::Right && col < 8) ++col;
                if (k.key == Key::Up && row > 0) --row;
                if (k.key == Key::Down && row < 8) ++row;
            }
            OnBlockClick(blocks[row * 9 + col]);
        }
    }
}
