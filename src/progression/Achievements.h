#pragma once

#include <vector>

#include "platform/Behaviour.h"

// The achievements as far as the board uses them; filled in when that feature lands.
class Achievements : public engine::Behaviour {
public:
    static inline Achievements* instance = nullptr;

    // Earned flags per family: 1, 4, 5, 5, 5, 5, 6 and 5 tiers.
    static inline std::vector<std::vector<bool>> achievements = {
        std::vector<bool>(1), std::vector<bool>(4), std::vector<bool>(5), std::vector<bool>(5),
        std::vector<bool>(5), std::vector<bool>(5), std::vector<bool>(6), std::vector<bool>(5)};
    static inline int EasyGameComplete = 0;
    static inline int NormalGameComplete = 0;
    static inline int HardGameComplete = 0;
    static inline int ExpertGameComplete = 0;
    static inline int HintUses = 0;

    // Re-checks tier j of family i; startGame true keeps it from being reported.
    void UpdateAchieve(int i, int j, bool startGame);
    // Tier count of family i.
    static int TierCount(int i) { return i >= 0 && i < static_cast<int>(achievements.size()) ? static_cast<int>(achievements[i].size()) : 0; }

    ~Achievements() override { if (instance == this) instance = nullptr; }
    void Awake() override { instance = this; }
};
