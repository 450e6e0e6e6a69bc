#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/StateRegistry.h"

// Eight families of achievements, each a short ladder of tiers. The earned flags and the counters
// are static; the play core's digits, hints and wins and the day change raise them, and the live
// object re-checks the tiers. Every change is written to the store at once, so a killed game keeps
// it. The achievements screen draws what this holds.
class Achievements {
public:
    static inline Achievements* instance = nullptr;
    static constexpr int kFamilies = 8;
    // The family names, also the section reported when a tier is earned.
    static const std::array<const char*, kFamilies> kFamilyNames;
    // Raised with the family's name when the player earns a tier (not when stored ones are shown).
    static inline engine::Event<const std::string&> earned;
    // Raised with a family's index when its tiers, their progress or its count of earned tiers
    // may have changed.
    static inline engine::Event<int> changed;
    // Raised with the tutorial to show (1 the first, anything else the second) when one starts.
    static inline engine::Event<int> learningStarted;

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
    void StartLearning();

    // The thresholds of each family's tiers; families 0 and 1 count no more than one.
    std::vector<int> firstStepCount{1};
    std::vector<int> beginnerCount{1, 1, 1, 1};
    std::vector<int> masterEasyCount{1, 5, 10, 25, 50};
    std::vector<int> masterNormalCount{1, 5, 10, 25, 50};
    std::vector<int> masterHardCount{1, 5, 10, 25, 50};
    std::vector<int> masterExpertCount{1, 5, 10, 25, 50};
    std::vector<int> persistenceCount{1, 3, 7, 14, 30, 60};
    std::vector<int> ingenuityCount{1, 10, 25, 50, 100};
    // Tiers earned per family, as its screen shows them.
    std::array<int, kFamilies> CountAchieve{};

    // Re-checks tier j of family i; startGame true keeps it from being reported.
    void UpdateAchieve(int i, int j, bool startGame);
    // Marks tier j of family i earned (when both are 0 or more).
    void OpenAchieve(int i, int j);
    // Counts every earned tier of family i as earned.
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

    // The threshold of tier j of family i (1 where the family has none).
    int Threshold(int i, int j) const;

    Achievements();
    ~Achievements();
    Achievements(const Achievements&) = delete;
    Achievements& operator=(const Achievements&) = delete;
    void Start();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // Reads the flags and counters, runs the day check and re-checks every tier.
    void Load();
    void Save();

private:
    engine::ScopedReset afterWipe_;
    engine::Subscription onPlaced_, onHint_, onSolved_;
};
