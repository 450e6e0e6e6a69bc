#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "platform/StateRegistry.h"
#include "platform/Widgets.h"

namespace engine {
class Node;
}

// Counts the mistakes of the board in progress and shows them as lives against the limit of
// the difficulty. Going over the limit costs nothing: there is no lost game.
class ErrorSettings : public engine::Behaviour {
public:
    static inline ErrorSettings* instance = nullptr;

    // The mistakes of the game on the board (stored under "CurrError"); setting it refreshes the
    // mistakes text.
    static int CurrError();
    static void SetCurrError(int v);

    // The limit read for the difficulty when the object started, and the one on display.
    int maxError = 3;
    static inline int MaxError = 0;

    std::vector<engine::Node*> _lifes;
    std::vector<engine::Node*> _fullLifes;
    engine::Node* _errorString = nullptr;
    // The lives panel; the first resume of a run activates it.
    engine::Node* LivesPanel = nullptr;

    void UpdateErrorView();
    void UpdateErrors();
    void UpdateStartHelps();
    // The hint counter a new game of the difficulty starts with.
    static int StartHints(int mode);
    void UpdateErrorText();

    ~ErrorSettings() override;
    void Awake() override;
    void Start() override;

private:
    // After a wipe the lives show the empty store's count.
    engine::ScopedReset afterWipe_;
    // The lives follow the game: a mistake, a new board, a win.
    engine::Subscription onChanged_, onStarted_, onResumed_;
    // The mistakes' caption follows the language.
    engine::Subscription localeChanged_;
};
