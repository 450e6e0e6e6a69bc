#pragma once

#include "platform/Behaviour.h"
#include "platform/Widgets.h"

namespace engine {
class Node;
}
class Statistics;

// The statistics page; it refreshes its figures every time it is shown.
class StatisticsScreen : public engine::Behaviour {
public:
    static inline StatisticsScreen* instance = nullptr;
    // Raised each time the screen is shown.
    static inline engine::Event<> opened;

    engine::Node* page = nullptr;
    Statistics* statistics = nullptr;

    void Awake() override { instance = this; }
    ~StatisticsScreen() override;
    void OnEnable() override;
    // Opens the page as a panel over the menu.
    void Show();
    void Open();
    // Hides the page; play resumes when nothing else covers the board.
    void Close();
};

// Builds the always-present statistics object under parent (it owns the record and must see
// every trip to the background) with its page, hidden, as a child.
Statistics* BuildStatisticsScreen(engine::Node* parent, StatisticsScreen** screenOut = nullptr);
