#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "platform/StateRegistry.h"
#include "platform/Widgets.h"

namespace engine {
class Node;
}

// Eight families of achievements, each a short ladder of tiers. The earned flags and the counters
// are static: the board, the hints and the day change raise them directly and then ask the live
// object to re-check. Every change is written to the store at once, so a killed game keeps it.
class Achievements : public engine::Behaviour {
public:
    static inline Achievements* instance = nullptr;
    static constexpr int kFamilies = 8;
    // The family names, also the section reported when a tier is earned.
    static const std::array<const char*, kFamilies> kFamilyNames;
    // Raised with the family's name when the player earns a tier (not when stored ones are shown).
    static inline engine::Event<const std::string&> earned;

    // Earned flags per family: 1, 4, 5, 5, 5, 5, 6 and 5 tiers.
    static inline std::vector<std::vector<bool>> achievements = {
        std::vector<bool>(1), std::vector<bool>(4), std::vector<bool>(5), std::vector<bool>(5),
        std::vector<bool>(5), std::vector<bool>(5), std::vector<bool>(6), std::vector<bool>(5)};
    static inline int EasyGameComplete = 0;
    static inline int NormalGameComplete = 0;
    static inline int HardGameComplete = 0;
    static inline int ExpertGameComplete = 0;
    // Days on which the game was started or open at midnight, counted by the day change.
    static inline int DayInGame = 0;
    static inline int HintUses = 0;

    // Which tutorial the first start shows: 1 the first, anything else the second. Read from
    // "demonstrable_learning" each time the tutorial opens.
    static inline int variable = 2;
    // The two tutorial screens.
    engine::Node* HowToPlay = nullptr;
    engine::Node* HowToPlaySecond = nullptr;
    void StartLearning();

    // The tier objects of each family's screen (a tier's first child carries its bar's fill, its
    // "Progress" text the done/needed text, its "Medal" picture the earned look), and the
    // thresholds of the families that count. The screen may replace both.
    std::vector<engine::Node*> firstStep, beginner, masterEasy, masterNormal, masterHard, masterExpert, persistence,
        ingenuity;
    std::vector<int> firstStepCount{1};
    std::vector<int> beginnerCount{1, 1, 1, 1};
    std::vector<int> masterEasyCount{1, 5, 10, 25, 50};
    std::vector<int> masterNormalCount{1, 5, 10, 25, 50};
    std::vector<int> masterHardCount{1, 5, 10, 25, 50};
    std::vector<int> masterExpertCount{1, 5, 10, 25, 50};
    std::vector<int> persistenceCount{1, 3, 7, 14, 30, 60};
    std::vector<int> ingenuityCount{1, 10, 25, 50, 100};
    // Tiers earned per family, and the texts that show them.
    std::array<int, kFamilies> CountAchieve{};
    std::array<engine::Node*, kFamilies> CountAchieveText{};

    // Re-checks tier j of family i; startGame true keeps it from being reported.
    void UpdateAchieve(int i, int j, bool startGame);
    // Marks tier j of family i earned (when both are 0 or more) and shows it full.
    void OpenAchieve(engine::Node* achieve, int count, int i, int j);
    // Shows every earned tier of family i as earned.
    void CheckAllAchievement(int i);

    // Tier count of family i.
    static int TierCount(int i) { return i >= 0 && i < static_cast<int>(achievements.size()) ? static_cast<int>(achievements[i].size()) : 0; }
    // The counter of families 2 to 7, else null.
    static int* Counter(int i);
    static std::string FlagKey(int i, int j);
    // Writes the six counters (the store skips values that did not change).
    static void StoreCounters();
    // Tiers earned over all families.
    static int EarnedCount();

    // Tier j of family i on the screen, or null; its threshold (1 where the family has none).
    engine::Node* Tier(int i, int j) const;
    int Threshold(int i, int j) const;

    ~Achievements() override;
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Reads the flags and counters, runs the day check and refreshes every tier.
    void Load();
    void Save();

private:
    void ShowProgress(engine::Node* tier, int done, int needed);
    void ShowCount(int i);
    // Puts every tier's view back to nothing earned (after a wipe).
    void ResetView();
    engine::ScopedReset afterWipe_;
    engine::Subscription onPlaced_, onHint_, onSolved_;
};
