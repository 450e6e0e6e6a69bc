#pragma once

#include <array>
#include <vector>

#include "platform/Event.h"
#include "platform/StateRegistry.h"
#include "play/Player.h"

// Experience per win, the level threshold table and the opening of menu features by level. The
// screens (the level texts and bars, the new-level notice, the locks of the new-game sheet, the
// profile's unlock rows, the tournaments tab and the themes button) draw what it announces.
class ExpManager {
public:
    static inline ExpManager* instance = nullptr;

    // Base experience of a won game per difficulty; a win grants twice this.
    static inline std::array<int, 4> ExpForWinGame{};
    // LevelExp[k] is what it takes to go from level k - 1 to level k; entry 0 is never read.
    static inline std::vector<int> LevelExp = std::vector<int>(1, 0);
    static constexpr int _maxLevel = 1000;
    // The level beyond which the table has no threshold: the level stops rising here.
    static constexpr int kTopLevel = PlayerStats::kTopLevel;
    static_assert(kTopLevel == _maxLevel - 1);

    // What one pass of LevelUp found at the player level.
    struct Unlocks {
        int level = 0;
        // The level was just reached by experience: the notices show.
        bool isAddExp = false;
        // The feature entries this pass opened (Medium, tournaments, Hard, themes, Expert).
        std::array<bool, 5> opened{};
        // Every entry is due at this level: no notice of an earlier one stays.
        bool allDue = false;
    };

    // Raised with the new level for each level the player rises by.
    static inline engine::Event<int> levelReached;
    // Raised by each pass of LevelUp, which brings the unlocks in line with the player level.
    static inline engine::Event<const Unlocks&> levelApplied;
    // Raised before the unlocks due at the stored level are replayed without notices: when the
    // object starts (false; the screens keep how they were built) and after all progress was
    // wiped (true; they go back to it).
    static inline engine::Event<bool> replaying;

    static void ConfigUpdate();
    // The threshold of the given level, read safely: never past the table and never below 1.
    static int ThresholdOf(int level);

    // Level of each feature entry: Medium, tournaments, Hard, themes, Expert.
    std::array<int, 5> levelsToOpenFunction{3, 5, 10, 15, 20};
    int getExp = 0;

    ExpManager();
    ~ExpManager();
    ExpManager(const ExpManager&) = delete;
    ExpManager& operator=(const ExpManager&) = delete;
    // Replays the unlocks due at the stored level.
    void Start();

    void AddExp(int Experience, float MultiUpExp);
    void LevelUp(bool isAddExp);
    // After all progress was wiped: the screens go back to how they were built, then the unlocks
    // due at the stored level are replayed.
    void ResetUnlocks();

    // Read-only values for the screens' texts.
    int level() const;
    int levelMedium() const { return levelsToOpenFunction[0]; }
    int levelChallenge() const { return levelsToOpenFunction[1]; }
    int levelHard() const { return levelsToOpenFunction[2]; }
    int levelTheme() const { return levelsToOpenFunction[3]; }
    int levelExpert() const { return levelsToOpenFunction[4]; }
    int levelExp() const;
    int nextlvlExp() const;
    int playerExp() const;
    int ExpForEasyGame() const { return 2 * ExpForWinGame[0]; }
    int ExpForNormalGame() const { return 2 * ExpForWinGame[1]; }
    int ExpForHardGame() const { return 2 * ExpForWinGame[2]; }
    int ExpForExpertGame() const { return 2 * ExpForWinGame[3]; }

private:
    // Whether each entry's unlock was applied in this run.
    std::array<bool, 5> _wasFuncOpen{};
    engine::ScopedReset afterWipe_;
    engine::Subscription onSolved_;
};
