#pragma once

#include "platform/Behaviour.h"

// The first-run flow as far as the board needs it; the tutorial and the first-game interface
// are filled in with the menu screens.
class FirstExperience : public engine::Behaviour {
public:
    static inline FirstExperience* instance = nullptr;

    // "True"/"False" strings, true when absent.
    static bool isFirstGame();
    static void SetisFirstGame(bool v);
    static bool isEnterFirst();
    static void SetisEnterFirst(bool v);

    // Set by a launch that names its own level, which then skips the first-run flow.
    bool skipFirstRun = false;

    ~FirstExperience() override;
    void Awake() override;
    void Start() override;
};
