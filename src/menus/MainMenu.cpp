#include "menus/MainMenu.h"

#include "board/ErrorSettings.h"
#include "board/GameManager.h"
#include "board/GameModeType.h"
#include "board/GetStartHint.h"
#include "board/SudokuManager.h"
#include "online/DailyTournaments.h"
#include "online/WeeklyTournaments.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "progression/DailyTask.h"
#include "services/AnalitycManager.h"
#include "themes/ThemeManager.h"

namespace {
void Refresh() {
    if (SudokuManager::intance) SudokuManager::intance->UpdateAllBlockUI(false);
}
// A pause taken while a new board flashes in must not be lifted when the flashing ends.
void HoldPause() {
    if (SudokuManager::intance) SudokuManager::intance->StopNewGameAnimation();
    GameManager::SetIsGamePause(true);
}
}  // namespace

MainMenu::~MainMenu() {
    if (intance == this) intance = nullptr;
}

void MainMenu::Awake() { intance = this; }

void MainMenu::Start() {
    // The labels show the stored board from the first frame, before the clock first counts.
    UpdateModeUI();
    UpdateTimeUI();
    StartSequence(GameManager::GameClock());
    if (_continueButton) _continueButton->SetActive(GameManager::GameTime() > 0);
}

void MainMenu::UpdateTimeUI() {
    if (timeLable && timeLable->GetText()) timeLable->GetText()->SetText(GameManager::GetTimeString(GameManager::GameTime()));
}

void MainMenu::UpdateModeUI() {
    std::string name = engine::Localization::Current().Get("UI Text", GameModeName(GameManager::GameMode()));
    if (modeLable && modeLable->GetText()) modeLable->GetText()->SetText(name);
    if (modeMenuLable && modeMenuLable->GetText())
        modeMenuLable->GetText()->SetText(name + " - " + GameManager::GetTimeString(GameManager::GameTime()));
}

void MainMenu::PauseGame() {
    if (_continueButton)
        _continueButton->SetActive(WeeklyTournaments::isTournamentGame() != 2 && GameManager::GameTime() > 0);
    HoldPause();
    UpdateModeUI();
    if (_menuDialog) _menuDialog->SetActive(true);
    Refresh();
}

void MainMenu::JustPauseGame() {
    HoldPause();
    if (_pauseDialog) _pauseDialog->SetActive(true);
    Refresh();
}

void MainMenu::NewPauseGame() {
    HoldPause();
    Refresh();
}

void MainMenu::ResumeGame() {
    GameManager::SetIsGamePause(false);
    if (_menuDialog) _menuDialog->SetActive(false);
    if (_pauseDialog) _pauseDialog->SetActive(false);
    // A tournament score is 0 only after a restart of the app; read it back from the store.
    // (The tournaments set their penalties up again here when they land.)
    int kind = WeeklyTournaments::isTournamentGame();
    if (kind == 1 && DailyTournaments::Score == 0)
        DailyTournaments::Score = engine::KeyValueStore::Current().GetInt("Score", 0);
    else if (kind == 2 && WeeklyTournaments::Score == 0)
        WeeklyTournaments::Score = engine::KeyValueStore::Current().GetInt("Score_weekly", 0);
    Refresh();
    if (auto* errors = ErrorSettings::instance; errors && errors->LosePanel && !errors->LosePanel->ActiveSelf()) {
        errors->LosePanel->SetActive(true);
        errors->UpdateErrors();
    }
}

void MainMenu::StartGame(int mode) {
    int kind = WeeklyTournaments::isTournamentGame();
    if (kind == 1) DailyTournaments::LostTourGame();
    else if (kind == 2) WeeklyTournaments::LostTourGame();
    WeeklyTournaments::SetisTournamentGame(0);
    ThemeManager::isGameForTheme = -1;
    DailyTask::SetwasError(false);
    GameManager::SetGameMode(mode);
    if (AnalitycManager::instance) AnalitycManager::instance->StartNewGame(GameModeName(mode));
    if (SudokuManager::intance) SudokuManager::intance->LoadNewGame(-1, -1);
    CheckCompleteWindow();
    if (GetStartHint::instance && GetStartHint::instance->Panel) GetStartHint::instance->Panel->SetActive(true);
    ResumeGame();
}

void MainMenu::StartNewGame() {
    DailyTask::SetwasError(false);
    int mode = GameManager::GameMode();
    StartGame(mode >= 1 && mode <= 3 ? mode : 0);
    ResumeGame();
}

void MainMenu::RestartGame() {
    DailyTask::SetwasError(false);
    if (SudokuManager::intance) SudokuManager::intance->RestartGame();
    ErrorSettings::SetCurrError(0);
    if (ErrorSettings::instance) {
        ErrorSettings::instance->UpdateErrorView();
        ErrorSettings::instance->UpdateStartHelps();
    }
}

void MainMenu::CheckCompleteWindow() {
    if (_gameComlete && _gameComlete->ActiveSelf()) _gameComlete->SetActive(false);
}
