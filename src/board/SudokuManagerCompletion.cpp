// Completion: the win is recorded once per board, then the game-over sequence shows the dialog.
#include <utility>

#include "board/GameManager.h"
#include "board/GameModeType.h"
#include "board/SudokuManager.h"
#include "menus/FirstExperience.h"
#include "online/DailyTournaments.h"
#include "online/WeeklyTournaments.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "progression/Achievements.h"
#include "progression/DailyTask.h"
#include "services/AnalitycManager.h"
#include "services/LeaveReview.h"
#include "themes/ThemeManager.h"

bool SudokuManager::GameOverRunning() const {
    return gameOver_ && engine::Engine::Current().Tasks().IsRunning(gameOver_);
}

bool SudokuManager::IsGameCompleted() {
    if (blocks.size() != 81) return false;
    for (const Block* b : blocks)
        if (!b->IsRigthInput()) return false;
    if (GameManager::GameIsCompleate()) return true;

    int mode = GameManager::GameMode();
    if (AnalitycManager::instance) AnalitycManager::instance->GameComplete(GameManager::GameTime());
    // Experience: ExpManager::AddExp(ExpForWinGame[mode], 1) goes here, with the progression screens.
    GameManager::SetGameIsCompleate(true);
    winJustRecorded_ = true;
    DailyTask::AddDailyTask();
    int kind = WeeklyTournaments::isTournamentGame();
    if (kind == 1) DailyTournaments::EndTourGame();
    else if (kind == 2) WeeklyTournaments::EndTourGame();
    // Statistics: the statistics step (time, series, games, wins) goes here, with the progression screens.
    int* counter = nullptr;
    switch (mode) {
    case 0: counter = &Achievements::EasyGameComplete; break;
    case 1: counter = &Achievements::NormalGameComplete; break;
    case 2: counter = &Achievements::HardGameComplete; break;
    case 3: counter = &Achievements::ExpertGameComplete; break;
    default: break;
    }
    if (counter) {
        ++*counter;
        if (Achievements::instance) {
            if (!Achievements::achievements[1][mode]) Achievements::instance->UpdateAchieve(1, mode, false);
            for (int j = 0; j < Achievements::TierCount(2 + mode); ++j)
                Achievements::instance->UpdateAchieve(2 + mode, j, false);
        }
    }
    return true;
}

engine::Sequence SudokuManager::ShowGameOverPopup() {
    GameManager::SetIsGamePause(true);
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

    // Only the run that follows the recording of the win keeps a time: a solved board shown
    // again (resumed, or refreshed behind its dialog) has a clock that says nothing about it.
    bool fresh = std::exchange(winJustRecorded_, false);
    float time = GameManager::GameTime();
    if (fresh && time <= GameManager::HighScoreTime()) GameManager::SetHighScoreTime(time);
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
    if (LeaveReview::instance) LeaveReview::instance->CheckNeedtoReview();
    GameManager::PlaySound(gameWinClip);
    if (timeLbl) timeLbl->GetText()->SetText(GameManager::GetTimeString(GameManager::GameTime()));
    if (bestTimeLbl) bestTimeLbl->GetText()->SetText(GameManager::GetTimeString(GameManager::HighScoreTime()));
    if (modeLbl)
        modeLbl->GetText()->SetText(engine::Localization::Current().Get("UI Text", GameModeName(GameManager::GameMode())));
    isGameComplete = true;
    // Level bar: levelBar.UpdateMaskSmoothly() starts here, with the progression screens.
    GameManager::SetGameTime(0);

    if (FirstExperience::isFirstGame()) {
        if (AnalitycManager::instance) AnalitycManager::instance->CompleteFirstLevel();
        FirstExperience::SetisFirstGame(false);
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
