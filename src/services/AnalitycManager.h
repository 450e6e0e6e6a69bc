#pragma once

#include <string>

#include "platform/Behaviour.h"

// Gameplay reports as far as the board makes them; sending them out is filled in when that
// feature lands. Each report already writes its log line.
class AnalitycManager : public engine::Behaviour {
public:
    static inline AnalitycManager* instance = nullptr;

    void GameComplete(float Score);
    void GetHint(bool StartRewardVideo);
    void RestartGame(const std::string& difficult);
    void CompleteFirstLevel();
    void StartNewGame(const std::string& difficult);
    void IntroStart();
    void IntroComplete();
    void IntroSkip();
    void StartFirstLevel();
    void PlayerLevelUp();
    void ThirdPlayerLevel();
    // The player level as a user property; writes no log line.
    void SetPlayerLevel();
    void OpenTournaments();
    void OpenStatisticScreen();
    void AchievementEarned(const std::string& section);
    void DailyTaskComplete();
    void OpenAchievementScreen();

    ~AnalitycManager() override { if (instance == this) instance = nullptr; }
    void Awake() override { instance = this; }
};
