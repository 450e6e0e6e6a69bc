// Board display: cell colours, digit buttons, pencil and hint controls, progress, animations.
#include <array>
#include <utility>

#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/SudokuManager.h"
#include "logic/Verdict.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "themes/ThemeManager.h"

// The digit buttons are recounted only while an editable cell is selected. With a given or nothing
// selected they keep the state of the last recount, but every cell is still redrawn.
void SudokuManager::UpdateAllBlockUI(bool LoadGame) {
    Block* current = CurrentSelected();
    if (current && current->canEdit) {
        // Slot 0 stays unused so that a digit indexes its own count. Wrong digits count too, since
        // this looks at what stands on the board and not at the solution.
        std::array<int, 10> count{};
        for (const Block* b : blocks)
            if (b->num >= 1 && b->num <= 9) ++count[b->num];
        for (int d = 1; d <= 9; ++d) {
            engine::Node* digit = _numberButtons[d - 1];
            if (!digit || count[d] == 0) continue;  // an absent digit keeps its state
            // At least nine rather than exactly nine, because misplaced digits can push a count
            // past it.
            bool complete = count[d] >= 9;
            digit->SetActive(!complete);
            if (auto* p = digit->Parent(); p && p->GetButton()) p->GetButton()->SetInteractable(!complete);
        }
    }
    for (Block* b : blocks) b->UpdateUI();
}

void SudokuManager::UpdateUI() {
    const Theme& theme = ThemeManager::CurrentTheme();
    if (pencilImage && pencilImage->GetImage())
        pencilImage->GetImage()->SetColor(PencilOn ? theme.accentColor : theme.darkColor);
    if (pencilBadge) {
        if (auto* img = pencilBadge->GetImage()) img->SetColor(PencilOn ? theme.accentColor : theme.moreBackgroundColor);
        if (auto* txt = pencilBadge->GetText()) {
            txt->SetText(engine::Localization::Current().Get("UI Text", PencilOn ? "Notes on badge" : "Notes off badge"));
            txt->SetColor(PencilOn ? theme.lightColor : theme.darkColor);
        }
    }
    if (hintCount && hintCount->GetText()) {
        hintCount->GetText()->SetText("\xE2\x88\x9E");  // "∞"
        hintCount->GetText()->SetColor(theme.lightColor);
    }
}

void SudokuManager::UpdateProgressUI() {
    if (!_progressImage || !_progressImage->GetImage()) return;
    int open = 81 - startLevelNumbers;
    // The share of the initially open cells that is now filled: with 30 at the start and 47 in
    // total, 17 / 51 fills a third of the bar. A board with no open cells shows a full bar instead
    // of dividing by zero.
    float fill = open > 0 ? static_cast<float>(totalNumbers - startLevelNumbers) / static_cast<float>(open) : 1.0f;
    _progressImage->GetImage()->SetFillAmount(fill);
}

void SudokuManager::ChangeDiffIcon() {
    int mode = GameManager::GameMode();
    // A player's own puzzle has no difficulty of the rotation: its stars are its grade.
    if (play::Session::Current().Kind().custom && play::Session::Current().HasBoard()) {
        const play::Board& board = play::Session::Current().board();
        logic::Grid givens{};
        // Only the givens are graded, so the stars do not move as the player fills cells.
        for (int c = 0; c < play::Board::kCells; ++c)
            if (board.Given(c)) givens[std::size_t(c)] = static_cast<std::uint8_t>(board.Digit(c));
        mode = logic::JudgeGivens(givens).difficulty;
    }
    for (std::size_t k = 0; k < _difficultImages.size(); ++k) {
        engine::Node* icon = _difficultImages[k];
        if (!icon || !icon->GetImage()) continue;
        // Icons 0 to mode are lit, so mode 2 lights three, and a negative mode lights none.
        icon->GetImage()->SetColor(static_cast<int>(k) <= mode ? _diffColor : _noneColor);
    }
}

// Flashes one cell: its cover appears in one theme colour, fades to the normal box colour in half
// a second and is then hidden.
void SudokuManager::BlockAnimUpperBg(int index) {
    if (index < 0 || index > 80 || index >= static_cast<int>(blocks.size())) return;
    engine::Node* cover = blocks[index]->upperBg;
    if (!cover) return;
    auto& tasks = engine::Engine::Current().Tasks();
    // An earlier fade still running would fight over the colour, and its completion would hide the
    // cover partway through the new one.
    tasks.CancelTweens(cover, engine::Tween::Kind::Color);
    const Theme& theme = ThemeManager::CurrentTheme();
    cover->SetActive(true);
    cover->GetImage()->SetColor(theme.rightNumColor);
    // The callback runs half a second later, when the node may be gone. The raw pointer is used
    // only while this weak reference is still live.
    std::weak_ptr<void> alive = cover->Lifetime();
    tasks.TweenColor(*cover, theme.boxNormalColor, 0.5f)->OnComplete([cover, alive] {
        if (!alive.expired()) cover->SetActive(false);
    });
}

// Sweeps the flash down the board row by row, about 0.45 seconds in all. The pause makes
// AcceptsPlayerInput false meanwhile; the last row is still fading when it is lifted.
engine::Sequence SudokuManager::PlayNewGameAnimation() {
    GameManager::SetIsGamePause(true);
    for (int r = 0; r <= 8; ++r) {
        for (int k = r * 9; k <= r * 9 + 8; ++k) BlockAnimUpperBg(k);
        co_await engine::WaitSeconds{0.05f};
    }
    GameManager::SetIsGamePause(false);
    // Cleared once the sequence is done, so that StopNewGameAnimation has no finished handle to
    // stop.
    newGameAnimation_ = 0;
    // A refresh made while the animation held the pause left white covers up; take them off.
    UpdateAllBlockUI(true);
}

// A sequence stopped midway does not reach its own SetIsGamePause(false), so the pause flag is
// left for the caller to settle.
void SudokuManager::StopNewGameAnimation() {
    if (newGameAnimation_ && engine::Engine::Current().Tasks().IsRunning(newGameAnimation_))
        StopSequence(newGameAnimation_);
    newGameAnimation_ = 0;
}

void SudokuManager::LateUpdate() {
    // The board stays square whatever the screen did to its width.
    if (rt) rt->SetSize({rt->Size().x, rt->Size().x});
}
