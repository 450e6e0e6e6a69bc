#pragma once

#include <array>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Widgets.h"
#include "progression/Achievements.h"

namespace engine {
class Node;
}

// The achievements page: every family with its tiers earned, every tier with its bar, medal and
// done/needed text, drawn from the achievements whenever a family changes.
class AchievementsScreen : public engine::Behaviour {
public:
    static inline AchievementsScreen* instance = nullptr;
    // Raised each time the screen is shown.
    static inline engine::Event<> opened;

    engine::Node* page = nullptr;
    Achievements* achievements = nullptr;

    // The tier objects of each family (a tier's first child carries its bar's fill, its
    // "Progress" text the done/needed text, its "Medal" picture the earned look).
    std::vector<engine::Node*> firstStep, beginner, masterEasy, masterNormal, masterHard, masterExpert, persistence,
        ingenuity;
    // The texts of the tiers earned per family.
    std::array<engine::Node*, Achievements::kFamilies> CountAchieveText{};

    void Awake() override;
    ~AchievementsScreen() override;
    // Opens the page as a panel over the menu.
    void Show();
    void Close();

    // Tier j of family i, or null.
    engine::Node* Tier(int i, int j) const;
    // Family i's tiers and count as the achievements hold them.
    void DrawFamily(int i);

private:
    engine::Subscription onChanged_;
};

// Builds the page, hidden, under parent, showing achievements.
AchievementsScreen* BuildAchievementsScreen(engine::Node* parent, Achievements& achievements);
