#pragma once

#include "platform/Behaviour.h"
#include "platform/Widgets.h"

namespace engine {
class Node;
}
class Achievements;

// The achievements page: every family with its tiers earned, every tier with its bar, medal and
// done/needed text.
class AchievementsScreen : public engine::Behaviour {
public:
    static inline AchievementsScreen* instance = nullptr;
    // Raised each time the screen is shown.
    static inline engine::Event<> opened;

    engine::Node* page = nullptr;

    void Awake() override { instance = this; }
    ~AchievementsScreen() override;
    // Opens the page as a panel over the menu.
    void Show();
    void Close();
};

// Builds the page, hidden, under parent and hands its tier objects and texts to the achievements.
AchievementsScreen* BuildAchievementsScreen(engine::Node* parent, Achievements& achievements);
