// Completion: the win is recorded once per board, then the game-over sequence shows the dialog.
#include <limits>
#include <utility>

#include "board/GameManager.h"
#include "board/HintBanner.h"
#include "board/SudokuManager.h"
#include "menus/FirstExperience.h"
#include "online/DailyTournaments.h"
#include "online/WeeklyTournaments.h"
#include "platform/Engine.h"
#include "platform/Localization.h"
#include "play/GameMode.h"
#include "progression/Achievements.h"
#include "progression/DailyTask.h"
#include "progression/ExpManager.h"
#include "progression/LevelBar.h"
#include "progression/ParentStars.h"
#include "progression/Statistics.h"
#include "services/AnalitycManager.h"
#include "services/LeaveReview.h"
#include "themes/ThemeManager.h"

bool SudokuManager::GameOverRunning() const {
    return gameOver_ && engine::Engine::Current().Tasks().IsRunning(gameOver_);
}

void SudokuManager::StopGameOver() {
    if (GameOverRunning()) StopSequence(gameOver_);
    gameOver_ = 0;
    timeCounts_ = false;
    if (gameCompletedDailog) gameCompletedDailog->SetActive(false);
}

bool SudokuManager::IsGameCompleted() {
    if (blocks.size() != 81) return false;
    for (const Block* b : blocks)
        if (!b->IsRigthInput()) return false;
    if (GameManager::GameIsCompleate()) return true;

    int mode = GameManager::GameMode();
    if (AnalitycManager::instance) AnalitycManager::instance->GameComplete(GameManager::GameTime());
    // A stored difficulty outside the table earns what Easy earns, as it plays as Easy.
    if (ExpManager::instance) ExpManager::instance->AddExp(ExpManager::ExpForWinGame[mode >= 0 && mode <= 3 ? mode : 0], 1);
    GameManager::SetGameIsCompleate(true);
    DailyTask::AddDailyTask();
    int kind = WeeklyTournaments::isTournamentGame();
    if (kind == 1) DailyTournaments::EndTourGame();
    else if (kind == 2) WeeklyTournaments::EndTourGame();
    if (Statistics::Instance) Statistics::Instance->RecordWin(GameManager::GameTime(), DailyTask::wasError());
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
    if (LeaveReview::instance) LeaveReview::instance->CheckNeedtoReview();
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
    isGameComplete = true;
    if (levelBar) levelBar->StartSweep();
    if (ParentStars::instance) ParentStars::instance->StartAnimatoin();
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
