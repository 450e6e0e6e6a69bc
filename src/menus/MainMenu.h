#pragma once

#include "platform/Behaviour.h"

namespace engine {
class Node;
}

// The main menu as far as the play screen needs it: pause and resume, the difficulty and clock
// labels, starting games, and the game clock. The menu screens take it over when they land.
class MainMenu : public engine::Behaviour {
public:
    static inline MainMenu* intance = nullptr;

    engine::Node* _menuDialog = nullptr;
    engine::Node* _pauseDialog = nullptr;
    engine::Node* _continueButton = nullptr;
    engine::Node* timeLable = nullptr;
    engine::Node* modeLable = nullptr;
    engine::Node* modeMenuLable = nullptr;
    engine::Node* _gameComlete = nullptr;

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
    void RestartGame();
    void CheckCompleteWindow();

    ~MainMenu() override;
    void Awake() override;
    void Start() override;
};
