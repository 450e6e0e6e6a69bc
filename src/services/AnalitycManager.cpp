#include "services/AnalitycManager.h"

#include "board/GameManager.h"
#include "board/GameModeType.h"
#include "platform/Log.h"

void AnalitycManager::GameComplete(float) {
    engine::Log::Info("GameComplete difficult " + GameModeName(GameManager::GameMode()));
}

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
