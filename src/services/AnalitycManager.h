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

    ~AnalitycManager() override { if (instance == this) instance = nullptr; }
    void Awake() override { instance = this; }
};
