/*
 * Decides whether one cell breaks the sudoku rule and draws it. The checks compare its digit with
 * the three peer lists, and UpdateUI turns their result, the pause, the theme and the current
 * selection into digit, notes and background. Since the look depends on other cells, a changed
 * digit or selection means redrawing the affected cells too, not this one alone.
 */
#include "board/Block.h"

#include <string>

#include "board/GameManager.h"
#include "board/SudokuManager.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "themes/ThemeManager.h"

// The lists must hold no null and leave out the cell itself, which would otherwise repeat its own
// digit.
bool Block::RepeatsIn(const std::vector<Block*>& peers) const {
    for (const Block* p : peers)
        if (p->num == num) return true;
    return false;
}

bool Block::IsWoungInput() const {
    // Without this, two empty cells in a row would clash, 0 being equal to 0.
    if (num == 0) return false;
    return RepeatsIn(boxList) || RepeatsIn(rowList) || RepeatsIn(colList);
}

// Judged by repeats alone, not by the solution in `andNum`. An empty cell is neither wrong nor
// right, so this is not the plain opposite of IsWoungInput.
bool Block::IsRigthInput() const {
    if (num == 0) return false;
    return !RepeatsIn(boxList) && !RepeatsIn(rowList) && !RepeatsIn(colList);
}

bool Block::IsPeerOf(const Block* other) const {
    for (const auto* list : {&boxList, &rowList, &colList})
        for (const Block* p : *list)
            if (p == other) return true;
    return false;
}

DataBlock Block::GetDataBlock() const {
    DataBlock d;
    d.andNum = andNum;
    d.canEdit = canEdit;
    d.num = num;
    d.hintNum.assign(notes.begin(), notes.end());
    return d;
}

// Changes the data only; the screen follows at the next UpdateUI.
void Block::SetDataBlock(const DataBlock& data) {
    andNum = data.andNum;
    canEdit = data.canEdit;
    num = data.num;
    // Entries past the ninth are ignored; a short array leaves the rest clear.
    std::array<bool, 9> stored{};
    for (std::size_t i = 0; i < stored.size() && i < data.hintNum.size(); ++i) stored[i] = data.hintNum[i];
    notes = stored;
}

engine::Color Block::SameDigitColor(const Theme& theme) {
    return engine::Lerp(theme.boxHighlight, theme.boxSelectedColor, 0.6f);
}

void Block::UpdateUI() {
    if (GameManager::IsGamePause()) {
        if (upperBg) {
            // A flash still fading would otherwise lift the cover when it ends.
            engine::Engine::Current().Tasks().CancelTweens(upperBg, engine::Tween::Kind::Color);
            upperBg->SetActive(true);
            upperBg->GetImage()->SetColor(engine::Color::White());
        }
        // Digit, notes and colours stay as last drawn under the cover, so UpdateUI has to run
        // again after the pause.
        return;
    }
    // A flash still running hides its cover itself when it ends.
    if (upperBg && !engine::Engine::Current().Tasks().HasRunningTween(upperBg, engine::Tween::Kind::Color))
        upperBg->SetActive(false);

    const Theme& theme = ThemeManager::CurrentTheme();
    const bool highlightDuplicate = GameManager::HighlightDuplicate();
    const bool wrong = IsWoungInput();
    // Narrower than `wrong`: a given that clashes gets the clash background below, but neither the
    // mark nor the wrong digit's colour.
    const bool wrongDigit = num != 0 && canEdit && wrong && highlightDuplicate;
    if (wrongMark) {
        wrongMark->SetActive(wrongDigit);
        if (wrongDigit) wrongMark->GetImage()->SetColor(theme.wroungNumColor);
    }
    if (selectionRing) {
        selectionRing->SetActive(selected);
        selectionRing->GetImage()->SetColor(theme.darkColor);
        if (engine::Node* inner = selectionRing->Child(0)) inner->GetImage()->SetColor(theme.lightColor);
    }
    if (num != 0) {
        // Only hidden: the marks stay in `notes` and show again once the digit is cleared.
        if (notesGrid) notesGrid->SetActive(false);
        if (lbl) {
            auto* t = lbl->GetText();
            t->SetText(std::to_string(num));
            if (!canEdit) t->SetColor(theme.defultNumColor);
            else if (wrongDigit) t->SetColor(theme.wroungNumColor);
            else t->SetColor(theme.rightNumColor);
        }
    } else {
        if (notesGrid) notesGrid->SetActive(true);
        UpdateNotes();
        if (lbl) lbl->GetText()->SetText("");
    }

    engine::Color back = theme.boxNormalColor;
    const Block* current = nullptr;
    if (auto* m = SudokuManager::intance) current = m->CurrentSelected();
    const bool sameDigit = GameManager::HighlightIdenticalNumbers() && num != 0 && current && current->num == num;
    // The same digit elsewhere must not read as one more peer: a heavier digit on a stronger tint.
    if (lbl) lbl->GetText()->SetBold(sameDigit && !selected);
    // The first match wins: clash, selection, same digit, peer. A selected cell with a repeated
    // digit therefore shows the clash colour, and the ring still marks it as selected.
    if (wrong && highlightDuplicate) {
        back = theme.boxWithWorngNum;
    } else if (selected) {
        back = theme.boxSelectedColor;
    } else if (sameDigit) {
        back = SameDigitColor(theme);
    } else if (current && current->IsPeerOf(this)) {
        back = theme.boxHighlight;
    }
    if (bg) bg->GetImage()->SetColor(back);
}

void Block::UpdateNotes() {
    const Theme& theme = ThemeManager::CurrentTheme();
    for (int d = 1; d <= 9; ++d) {
        engine::Node* n = noteLabels[d - 1];
        if (!n) continue;
        auto* t = n->GetText();
        // Digit d sits at index d - 1; an unset note gets blank text.
        t->SetText(notes[d - 1] ? std::to_string(d) : std::string{});
        t->SetColor(theme.hintNumColor);
    }
}
