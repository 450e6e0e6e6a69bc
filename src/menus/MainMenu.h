#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "platform/Sound.h"
#include "platform/StateRegistry.h"
#include "platform/Widgets.h"
#include "play/DataGame.h"
#include "ui/Panels.h"

namespace engine {
class Node;
}
class Navigation;
class PopUp;

// The home screen's controller around the board: pause and resume, starting games of the four
// difficulties, restart, the difficulty and clock labels, the settings switches, the full reset
// and the store page. At most one panel shows at a time, and play never runs under one: the main
// menu is the host every screen opens its panels through (ui/Panels.h).
class MainMenu : public engine::Behaviour, public kit::PanelHost {
public:
    static inline MainMenu* intance = nullptr;

    engine::Node* _menuDialog = nullptr;
    engine::Node* _pauseDialog = nullptr;
    engine::Node* _continueButton = nullptr;
    engine::Node* timeLable = nullptr;
    engine::Node* modeLable = nullptr;
    engine::Node* modeMenuLable = nullptr;
    engine::Node* newGameBG = nullptr;
    engine::Node* newGameMenu = nullptr;
    engine::Node* _warning = nullptr;
    engine::Node* _notWarningText = nullptr;
    // Where the sheet says what is wrong with a paste; hidden each time the sheet opens.
    engine::Node* _pasteError = nullptr;
    engine::Node* _gameComlete = nullptr;
    engine::Node* soundToggle = nullptr;
    engine::Node* duplicateToggle = nullptr;
    engine::Node* identicalNumToggle = nullptr;
    engine::Node* autoToggle = nullptr;
    PopUp* _popUp = nullptr;
    engine::Node* _themeMenu = nullptr;
    // The play screen's start hint, shown at the start of each ordinary new game.
    engine::Node* _startHint = nullptr;
    Navigation* navigation = nullptr;
    // A new game chosen on the menu, with its difficulty.
    engine::Event<int> onNewGame;
    // Whether the board is showing the end of a solved game (its ripple, before the dialog).
    std::function<bool()> endingShown;

    ~MainMenu() override;
    void Awake() override;
    void Start() override;

    void UpdateTimeUI();
    void UpdateModeUI();

    void PauseGame();
    void JustPauseGame();
    void NewPauseGame();
    void ResumeGame();

    // One operation behind StartEasyGame ... StartExpertGame.
    void StartGame(int mode);
    void StartEasyGame() { StartGame(0); }
    void StartMediumGame() { StartGame(1); }
    void StartHardGame() { StartGame(2); }
    void StartExpertGame() { StartGame(3); }
    void StartNewGame();
    // A puzzle of the player's own, maybe with the progress it was brought with, in place of
    // the game on the board (a tournament's is given up; an ordinary game waits behind it).
    // False, with nothing changed, when the boards are not complete.
    bool StartCustomGame(const DataGame& start, const DataGame* progress = nullptr);
    void RestartGame();
    void HideCompletionWindow();
    void OpenNewMenu();
    void CloseNewMenu();
    void ResetAndStartNewGame();
    void ResetGame();
    void OpenMarket();
    void ToggleThemeMenu(bool active);
    void ShowPopUp(const std::string& header, const std::string& body, std::function<void()> onSuccess) override;
    void playSound(const engine::AudioClip& clip);

    void OpenPanel(engine::Node* panel) override;
    // Hides the panel; play resumes when nothing covers the board any more.
    void ClosePanel(engine::Node* panel) override;
    bool IsMenuShowing() const override;
    bool IsPanelShowing() const override;
    // Whether anything lies over the board: the menu, a pause panel, any panel, the completion
    // window or a tutorial.
    bool BoardCovered() const override;
    void ShowMenu() override { PauseGame(); }
    void ResumePlay() override { ResumeGame(); }
    void OpenTab(int tab) override;

private:
    void SetupToggles();
    void ReadToggles();
    void CloseAllPanels(bool tutorialsToo);
    // Brings what lives in memory back in line with a store that was just emptied.
    void AfterWipe();
    engine::ScopedReset afterWipe_;
    engine::Subscription onTick_, onStarted_;
    // The difficulty's name follows the language.
    engine::Subscription localeChanged_;
};
