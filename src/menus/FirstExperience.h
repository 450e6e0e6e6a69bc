#pragma once

#include <functional>
#include <vector>

#include "platform/Behaviour.h"
#include "play/FirstRun.h"

namespace engine {
class Node;
}

// The first-run flow: the tutorial on the first start, then an Easy first game played with a
// reduced interface until it is won.
class FirstExperience : public engine::Behaviour {
public:
    static inline FirstExperience* instance = nullptr;

    // The flags themselves are kept by FirstRun (play/FirstRun.h).
    static bool isFirstGame() { return FirstRun::isFirstGame(); }
    static void SetisFirstGame(bool v) { FirstRun::SetisFirstGame(v); }
    static bool isEnterFirst() { return FirstRun::isEnterFirst(); }
    static void SetisEnterFirst(bool v) { FirstRun::SetisEnterFirst(v); }

    // Hidden during the first game, and shown only during it.
    std::vector<engine::Node*> _hideObject;
    std::vector<engine::Node*> _showObject;
    engine::Node* _close = nullptr;

    // Set by a launch that names its own level, which then skips the first-run flow.
    bool skipFirstRun = false;
    // Opens the tutorial, given by the home scene.
    std::function<void()> startTutorial;

    ~FirstExperience() override;
    void Awake() override;
    void Start() override;

    // The start-up step of the flow; run again after all progress was wiped.
    void ApplyFirstRun();
    void OpenInterfaceForFirst();
    void CloseInterfaceForFirst();
    void Close();
};
