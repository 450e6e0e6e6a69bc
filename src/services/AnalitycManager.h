#pragma once

#include <optional>
#include <string>

#include "platform/Analytics.h"
#include "platform/Behaviour.h"
#include "platform/Event.h"

// The one place the game reports what the player does: each report writes its log line and,
// unless the run is offline, goes to the analytics service (and some to the app-events SDK).
class AnalitycManager : public engine::Behaviour {
public:
    static inline AnalitycManager* instance = nullptr;

    void IntroStart();
    void IntroComplete();
    void IntroSkip();
    void StartFirstLevel();
    void CompleteFirstLevel();
    void StartNewGame(const std::string& difficult);
    void RestartGame(const std::string& difficult);
    // The argument is not sent: the event carries the difficulty.
    void GameComplete(float Score);
    // The argument is not sent: the event carries the game's elapsed time.
    void LevelComplete(float Score);
    void GetHint(bool StartRewardVideo);
    void HintRewarded();
    void PlayerLevelUp();
    void ThirdPlayerLevel();
    // The player level as a user property; writes no log line.
    void SetPlayerLevel();
    void AchievementEarned(const std::string& section);
    void DailyTaskComplete();
    void LeaveFeedbackShow();
    void LeaveFeedbackClick();
    void OpenTournaments();
    void StartTournamentGame();
    void FinishTournamentGame();
    void LostTournamentGame();
    void RefreshPlayerList();
    void ReplayTournament();
    void GetRewardForTournaments();
    void GameContinue();
    void OpenStatisticScreen();
    void OpenAchievementScreen();
    void OpenGameFunctionsPreviewScreen();
    void ThemeLevelStart();
    void ThemeLevelComplete();
    void ThemeUnblock();

    ~AnalitycManager() override;
    void Awake() override;
    void OnApplicationPause(bool paused) override;

private:
    // Log line, then (online only) the app event if any, then the event.
    void Report(const std::string& logLine, const std::string& event,
                const std::optional<engine::AnalyticsParameter>& parameter = std::nullopt,
                const char* appEvent = nullptr);
    void ActivateApp();
    void Listen();
    engine::Subscription onSolved_, onHint_, onStarted_;
};
