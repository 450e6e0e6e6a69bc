/*
 * Turns gameplay events into log lines, adding details from the argument or from the current game
 * state. The methods share no state and do not call one another, so they need no particular order
 * among themselves; what matters is when those that read live game state are called.
 */
#include "services/AnalitycManager.h"

#include "board/GameManager.h"
#include "board/GameModeType.h"
#include "platform/Log.h"
#include "progression/PlayerStats.h"

// The score is not used. The difficulty is read at the time of the call, so the mode must still be
// that of the finished game.
void AnalitycManager::GameComplete(float) {
    engine::Log::Info("GameComplete difficult " + GameModeName(GameManager::GameMode()));
}

// A rewarded hint writes HintRewarded and then the tap line ending in True; otherwise there is
// just the tap line, ending in False.
void AnalitycManager::GetHint(bool StartRewardVideo) {
    if (StartRewardVideo) engine::Log::Info("HintRewarded");
    engine::Log::Info(std::string("TapOnHint StartWatchVideo ") + (StartRewardVideo ? "True" : "False"));
}

void AnalitycManager::RestartGame(const std::string& difficult) {
    engine::Log::Info("RestartGame difficult " + difficult);
}

void AnalitycManager::CompleteFirstLevel() { engine::Log::Info("CompleteFirstLevel"); }

void AnalitycManager::StartNewGame(const std::string& difficult) {
    engine::Log::Info("StartNewGame difficult " + difficult);
}

void AnalitycManager::IntroStart() { engine::Log::Info("IntroStart"); }
void AnalitycManager::IntroComplete() { engine::Log::Info("IntroComplete"); }
void AnalitycManager::IntroSkip() { engine::Log::Info("IntroSkip"); }
void AnalitycManager::StartFirstLevel() { engine::Log::Info("StartFirstLevel"); }

// Logs the level PlayerStats holds now, so call it after the level has been raised.
void AnalitycManager::PlayerLevelUp() {
    engine::Log::Info("PlayerLevelup level " + std::to_string(PlayerStats::lvl()));
}

void AnalitycManager::ThirdPlayerLevel() { engine::Log::Info("ThirdPlayerLevel"); }
void AnalitycManager::SetPlayerLevel() {}
void AnalitycManager::OpenTournaments() { engine::Log::Info("OpenTournaments"); }
void AnalitycManager::OpenStatisticScreen() { engine::Log::Info("OpenStatisticScreen "); }
void AnalitycManager::AchievementEarned(const std::string& section) {
    engine::Log::Info("AchievementEarned section " + section);
}
void AnalitycManager::DailyTaskComplete() { engine::Log::Info("DailyTaskComplete"); }
void AnalitycManager::OpenAchievementScreen() { engine::Log::Info("OpenAchievementScreen "); }
