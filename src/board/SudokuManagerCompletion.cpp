// Completion: a move solved the board (the session recorded its win); the ripple, then the dialog.
#include <limits>
#include <utility>

#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "play/GameMode.h"
#include "board/HintBanner.h"
#include "board/SudokuManager.h"
#include "play/FirstRun.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "themes/ThemeManager.h"

// Decides whether the board is solved, passes the win to the scoring and progress services, then
// plays the closing wave and fills in the dialog. A board refresh calls IsGameCompleted and, on
// true, starts ShowGameOverPopup as a sequence whose id is kept in gameOver_. GameManager's
// completed flag stops a win from being recorded twice, while gameOver_ and isGameComplete stop
// the dialog from being started twice. The clock must stay untouched until the dialog has shown
// it, because the sequence then sets it to 0.
bool SudokuManager::GameOverRunning() const {
    return gameOver_ && engine::Engine::Current().Tasks().IsRunning(gameOver_);
}

// Works with nothing running too. Clearing timeCounts_ means a sequence cut off before it compared
// the times leaves no claim on the best time to the next board.
void SudokuManager::StopGameOver() {
    if (GameOverRunning()) StopSequence(gameOver_);
    gameOver_ = 0;
    timeCounts_ = false;
    if (gameCompletedDailog) gameCompletedDailog->SetActive(false);
}

void SudokuManager::OnBoardSolved() {
    ErrorSettings::SetCurrError(0);
    if (ErrorSettings::instance) ErrorSettings::instance->UpdateErrorView();
    // The clock is this solve's time only when the board was found solved for the first time
    // since it was loaded, and only while it still counts from the board's start: once the
    // dialog was shown it stands at 0, and a board shown again says nothing new.
    bool fresh = !std::exchange(solveSeen_, true);
    // Once per shown board.
    if (!GameOverRunning() && !completionShown) {
        timeCounts_ = fresh && GameManager::GameTime() > 0;
        gameOver_ = StartSequence(ShowGameOverPopup());
    }
}

engine::Sequence SudokuManager::ShowGameOverPopup() {
    GameManager::SetIsGamePause(true);
    if (HintBanner::instance) HintBanner::instance->CloseAll();
    int centre = CurrentSelected() ? CurrentSelectedIndex() : 0;
    int r = centre / 9, c = centre % 9;
    DeSelectAll();

    for (int i = 0; i <= 8; ++i) {
        for (int col = c - i; col <= c + i; ++col) {
            for (int row : {r - i, r + i}) {
                if (row >= 0 && row <= 8 && col >= 0 && col <= 8) BlockAnimUpperBg(row * 9 + col);
            }
        }
        for (int row = r - i; row <= r + i; ++row) {
            for (int col : {c - i, c + i}) {
                if (row >= 0 && row <= 8 && col >= 0 && col <= 8) BlockAnimUpperBg(row * 9 + col);
            }
        }
        co_await engine::WaitSeconds{0.05f};
    }

    float time = GameManager::GameTime();
    if (std::exchange(timeCounts_, false) && time <= GameManager::HighScoreTime()) GameManager::SetHighScoreTime(time);
    ChangeDiffIcon();

    co_await engine::WaitSeconds{0.7f};

    if (NewGameButton) NewGameButton->SetActive(false);
    if (MenuButton) MenuButton->SetActive(false);
    if (firstGameContinueButton) firstGameContinueButton->SetActive(false);
    if (gameCompletedDailog) {
        gameCompletedDailog->SetActive(true);
        gameCompletedDailog->SetAsLastSibling();
    }
    if (BackToThemeButton) BackToThemeButton->SetActive(false);
    if (ContinueThemeButton) ContinueThemeButton->SetActive(false);
    if (gameCompletedDailog && gameCompletedDailog->GetAnimator()) gameCompletedDailog->GetAnimator()->Play("GameOver");
    GameManager::PlaySound(gameWinClip);
    if (timeLbl) timeLbl->GetText()->SetText(GameManager::GetTimeString(GameManager::GameTime()));
    if (bestTimeLbl) {
        // The unset best time is the largest float: it is no time to show.
        float best = GameManager::HighScoreTime();
        bool known = best >= 0 && best < std::numeric_limits<float>::max();
        bestTimeLbl->GetText()->SetText(known ? GameManager::GetTimeString(best) : "-- : --");
    }
    if (modeLbl)
        modeLbl->GetText()->SetText(engine::Localization::Current().Get("UI Text", GameModeName(GameManager::GameMode())));
    completionShown = true;
    // The level bar's sweep, the stars, the review prompt: whoever the dialog brings.
    onCompletionShown.Invoke();
    GameManager::SetGameTime(0);

    if (FirstRun::isFirstGame()) {
        onFirstGameDone.Invoke();
        FirstRun::SetisFirstGame(false);
        if (firstGameContinueButton) firstGameContinueButton->SetActive(true);
        co_return;
    }
    if (ThemeManager::isGameForTheme != -1) {
        if (ThemeManager::intance) ThemeManager::intance->GameForThemeComplete();
        if (BackToThemeButton) BackToThemeButton->SetActive(true);
        if (ContinueThemeButton && ThemeManager::intance && ThemeManager::intance->CompletedGamesOfPlayingSet() <= 8)
            ContinueThemeButton->SetActive(true);
        co_return;
    }
    if (NewGameButton) NewGameButton->SetActive(true);
    if (MenuButton) MenuButton->SetActive(true);
}
