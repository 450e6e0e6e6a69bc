#include "menus/MainMenu.h"

#include <algorithm>

#include "play/GameMode.h"
#include "menus/FirstExperience.h"
#include "menus/Navigation.h"
#include "menus/PopUp.h"
#include "platform/Browser.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Settings.h"
#include "play/GameKind.h"
#include "play/Clock.h"
#include "play/Board.h"
#include "play/Events.h"
#include "play/Session.h"
#include "play/Settings.h"
#include "ui/ScreenKit.h"
#include "themes/ThemeManager.h"

using engine::Node;

namespace {

play::Session& Game() { return play::Session::Current(); }

// Play stops; the board covers itself, and a new board's flash ends so it cannot lift the pause.
void HoldPause() {
    play::Session::SetPaused(true);
    play::Raise(play::PlayPaused{});
}

// Asks the whole hierarchy, so a panel left active under a hidden parent does not count. Code that
// closes panels uses ActiveSelf instead, to switch off such a panel before its parent returns.
bool Showing(const Node* n) { return n && n->ActiveInHierarchy(); }

void SetText(Node* n, const std::string& s) {
    if (n && n->GetText()) n->GetText()->SetText(s);
}

}  // namespace

MainMenu::~MainMenu() {
    kit::RemovePanelHost(this);
    if (intance == this) intance = nullptr;
}

void MainMenu::Awake() {
    intance = this;
    kit::SetPanelHost(this);
    afterWipe_ = engine::ScopedReset("MainMenu switches", [this] { ReadToggles(); });
    localeChanged_ = engine::Localization::Current().LocaleChanged().Subscribe([this] { UpdateModeUI(); });
}

void MainMenu::Start() {
    SetupToggles();
    // The labels show the stored board from the first frame, before the clock first counts.
    UpdateModeUI();
    UpdateTimeUI();
    StartSequence(play::Clock());
    onTick_ = play::On<play::Tick>().Subscribe([this](const play::Tick&) { UpdateTimeUI(); });
    // The labels show the game that came on the board.
    onStarted_ = play::On<play::GameStarted>().Subscribe([this](const play::GameStarted&) {
        UpdateModeUI();
        UpdateTimeUI();
    });
    if (_continueButton) _continueButton->SetActive(Game().Seconds() > 0);
    if (_popUp) _popUp->onHidden = [this] {
        if (!BoardCovered()) ResumeGame();
    };
}

void MainMenu::SetupToggles() {
    struct Binding {
        Node* node;
        void (*set)(bool);
    };
    for (Binding b : {Binding{soundToggle, &play::Settings::SetSound}, Binding{duplicateToggle, &play::Settings::SetHighlightDuplicate},
                      Binding{identicalNumToggle, &play::Settings::SetHighlightIdenticalNumbers},
                      Binding{autoToggle, &play::Settings::SetAutoRemoveNotes}}) {
        if (!b.node) continue;
        auto set = b.set;
        b.node->AddToggle().onValueChanged.AddListener([set](bool on) { set(on); });
    }
    ReadToggles();
}

void MainMenu::ReadToggles() {
    if (soundToggle) soundToggle->AddToggle().SetIsOn(play::Settings::Sound());
    if (duplicateToggle) duplicateToggle->AddToggle().SetIsOn(play::Settings::HighlightDuplicate());
    if (identicalNumToggle) identicalNumToggle->AddToggle().SetIsOn(play::Settings::HighlightIdenticalNumbers());
    if (autoToggle) autoToggle->AddToggle().SetIsOn(play::Settings::AutoRemoveNotes());
}

void MainMenu::UpdateTimeUI() { SetText(timeLable, play::TimeText(Game().Seconds())); }

void MainMenu::UpdateModeUI() {
    int mode = Game().Mode();
    // Session::Mode() gives a difficulty or kCustomMode, each with its name in the table.
    std::string name = kit::T(GameModeName(mode));
    SetText(modeLable, name);
    SetText(modeMenuLable, name + " - " + play::TimeText(Game().Seconds()));
}

bool MainMenu::IsMenuShowing() const { return Showing(_menuDialog); }

bool MainMenu::IsPanelShowing() const {
    if (Showing(_pauseDialog)) return true;
    for (PanelKind kind : {PanelKind::Panel, PanelKind::Notice})
        for (Node* p : kit::Panels(kind))
            if (Showing(p)) return true;
    return false;
}

// The test to pass before resuming after something closes. Anything new that covers the board has
// to be found here, or play would start behind it.
bool MainMenu::BoardCovered() const { return IsMenuShowing() || IsPanelShowing() || Showing(_gameComlete); }

void MainMenu::CloseAllPanels(bool tutorialsToo) {
    for (Node* p : kit::Panels(PanelKind::Panel)) {
        if (!p->ActiveSelf()) continue;
        if (!tutorialsToo && kit::IsTutorial(p)) continue;
        p->SetActive(false);
    }
}

void MainMenu::OpenPanel(Node* panel) {
    if (!panel) return;
    for (PanelKind kind : {PanelKind::Panel, PanelKind::Notice})
        for (Node* p : kit::Panels(kind))
            if (p != panel && p->ActiveSelf()) p->SetActive(false);
    if (_pauseDialog && panel != _pauseDialog && _pauseDialog->ActiveSelf()) _pauseDialog->SetActive(false);
    HoldPause();
    panel->SetActive(true);
    panel->SetAsLastSibling();
}

void MainMenu::ClosePanel(Node* panel) {
    if (!panel) return;
    // A panel that closed itself a moment before still gets its resume step.
    if (panel->ActiveSelf()) panel->SetActive(false);
    if (!BoardCovered()) ResumeGame();
}

void MainMenu::PauseGame() {
    HoldPause();
    // A solved themed set's or tournament's game gives the board back to the game in front.
    Game().ReturnToGameInFront();
    if (_continueButton) {
        // A tournament may keep the way back to its game on its own tab.
        const play::TournamentKind* t = play::TournamentKindOf(play::Session::KindInFront().tournament);
        _continueButton->SetActive((!t || t->continueFromMenu) && Game().Seconds() > 0);
    }
    UpdateModeUI();
    // The menu replaces whatever lay over the board; the tutorial stays on top of it.
    CloseAllPanels(false);
    if (_pauseDialog) _pauseDialog->SetActive(false);
    HideCompletionWindow();
    if (_menuDialog) _menuDialog->SetActive(true);
}

void MainMenu::JustPauseGame() {
    HoldPause();
    CloseAllPanels(false);
    if (_pauseDialog) {
        _pauseDialog->SetActive(true);
        _pauseDialog->SetAsLastSibling();
    }
}

void MainMenu::NewPauseGame() { HoldPause(); }

void MainMenu::ResumeGame() {
    if (_menuDialog) _menuDialog->SetActive(false);
    if (_pauseDialog) _pauseDialog->SetActive(false);
    CloseAllPanels(false);
    // A tutorial still on screen keeps play paused; it resumes play itself when it closes. A
    // solved board stays paused behind its game-over sequence and dialog: its clock is done.
    bool tutorialShowing = false;
    for (Node* t : kit::Panels(PanelKind::Tutorial)) tutorialShowing = tutorialShowing || Showing(t);
    bool gameOver = Showing(_gameComlete) || (endingShown && endingShown());
    // A solved board whose dialog is gone has nothing left to play: the home screen instead.
    if (!gameOver && !tutorialShowing && Game().HasBoard() && Game().board().Solved()) {
        PauseGame();
        return;
    }
    if (tutorialShowing || gameOver) HoldPause();
    else play::Session::SetPaused(false);
    // The board uncovers itself; a tournament game that outlived a restart gets its settings back.
    play::Raise(play::PlayResumed{});
}

void MainMenu::StartGame(int mode) {
    // A tournament game given up here is charged by its tournament.
    play::Session::Current().Abandon();
    ThemeManager::isGameForTheme = -1;
    onNewGame.Invoke(mode);
    Game().StartNew(play::GameKind{}, mode, -1);
    HideCompletionWindow();
    if (_startHint) _startHint->SetActive(true);
    ResumeGame();
}

void MainMenu::StartNewGame() {
    // After a player's own puzzle there is no difficulty to carry on with: the home screen, with
    // the game it set aside in front again, and the choice of the next game over it.
    if (Game().Kind().custom) {
        PauseGame();
        OpenNewMenu();
        return;
    }
    int mode = Game().Mode();
    StartGame(mode >= 1 && mode <= 3 ? mode : 0);
    ResumeGame();
}

bool MainMenu::StartCustomGame(const DataGame& start, const DataGame* progress) {
    if (!play::Board::From(start) || (progress && !play::Board::From(*progress))) return false;
    // A tournament game given up here is charged by its tournament.
    play::Session::Current().Abandon();
    ThemeManager::isGameForTheme = -1;
    if (!Game().StartCustom(start, progress)) return false;
    HideCompletionWindow();
    ResumeGame();
    return true;
}

void MainMenu::RestartGame() {
    // Mistakes, the no-mistake flag and the hints start again with the board; a win recorded stays.
    Game().Restart();
    // The reload unpauses the board; the panel it was chosen from must not stay over it.
    HideCompletionWindow();
    ResumeGame();
}

void MainMenu::HideCompletionWindow() {
    if (_gameComlete && _gameComlete->ActiveSelf()) _gameComlete->SetActive(false);
}

void MainMenu::OpenNewMenu() {
    bool inProgress = Game().InProgress();
    if (_warning) _warning->SetActive(inProgress);
    if (_notWarningText) _notWarningText->SetActive(!inProgress);
    if (_pasteError) _pasteError->SetActive(false);
    OpenPanel(newGameBG);
    if (newGameMenu) newGameMenu->SetActive(true);
}

void MainMenu::CloseNewMenu() { ClosePanel(newGameBG); }

void MainMenu::ResetAndStartNewGame() {
    ShowPopUp(kit::T("Start new game"), kit::T("All progress will be removed"), [this] {
        auto& store = engine::KeyValueStore::Current();
        store.DeleteAll();
        store.Save();
        engine::Log::Info("All progress removed");
        AfterWipe();
        StartNewGame();
        // A wiped store is a first start again: the reduced interface and the tutorial return.
        if (FirstExperience::instance) FirstExperience::instance->ApplyFirstRun();
    });
}

// Wipes without asking and leaves the board as it is; ResetAndStartNewGame is the one that asks
// and starts over.
void MainMenu::ResetGame() {
    auto& store = engine::KeyValueStore::Current();
    store.DeleteAll();
    store.Save();
    AfterWipe();
}

void MainMenu::AfterWipe() {
    // Every counter and record held in memory registered how to match an empty store; otherwise
    // it would be written back at the next trip to the background.
    engine::StateRegistry::ResetProgress();
}

void MainMenu::OpenMarket() {
    std::string url = engine::Settings::Current().StoreUrl();
    // With no address set, the request is logged and the browser is not opened.
    if (url.empty()) {
        engine::Log::Error("OpenMarket: no store page address is set");
        return;
    }
    engine::Browser::Current().Open(url);
}

void MainMenu::OpenTab(int tab) {
    if (Navigation::Instance) Navigation::Instance->OpenMenu(tab);
}

void MainMenu::ToggleThemeMenu(bool active) {
    if (active) OpenPanel(_themeMenu);
    else ClosePanel(_themeMenu);
}

// Opening it as a panel first pauses the board and closes other panels; the texts and the callback
// are filled in afterwards. Without a pop-up node nothing happens and onSuccess is never called.
void MainMenu::ShowPopUp(const std::string& header, const std::string& body, std::function<void()> onSuccess) {
    if (!_popUp) return;
    OpenPanel(_popUp->node());
    _popUp->ShowPopUp(header, body, std::move(onSuccess));
}

void MainMenu::playSound(const engine::AudioClip& clip) { play::Settings::PlayEffect(clip); }
