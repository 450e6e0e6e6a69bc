#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "platform/Types.h"
#include "platform/StateRegistry.h"
#include "platform/Types.h"
#include "platform/Widgets.h"
#include "play/Player.h"

namespace engine {
class Node;
}
class LevelBar;

// Experience per win, the level threshold table and the unlocking of menu features by level.
class ExpManager : public engine::Behaviour {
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

    // Raised with the new level for each level the player rises by.
    static inline engine::Event<int> levelReached;
    // Raised with the player level each time the unlocks are brought in line with it.
    static inline engine::Event<int> levelApplied;

    static void ConfigUpdate();
    // The threshold of the given level, read safely: never past the table and never below 1.
    static int ThresholdOf(int level);

    // Level of each feature entry: Medium, tournaments, Hard, themes, Expert.
    std::array<int, 5> levelsToOpenFunction{3, 5, 10, 15, 20};
    int getExp = 0;
    std::vector<LevelBar*> _levelsBars;

    // Screen references, set when the scene is built.
    engine::Node* levelTextMenu = nullptr;
    engine::Node* newLevelPanel = nullptr;
    std::array<engine::Node*, 5> _newFeatures{};
    std::vector<engine::Node*> _unlockOnLevelOne;
    std::vector<engine::Node*> _unlockedFunctionProfile;
    engine::Node* _newFunctions = nullptr;
    // Difficulty slots: 0 Medium, 1 Hard, 2 Expert.
    std::array<engine::Node*, 3> _newGameButtons{};
    std::array<engine::Node*, 3> _lockOnLevel{};
    std::array<engine::Node*, 3> _lockOnLevelText{};
    std::array<engine::Node*, 3> _textOpenLevel{};
    std::array<engine::Node*, 3> _imagesLevel{};
    std::array<std::string, 3> _openSprite{};
    std::array<engine::Node*, 3> _expForGame{};
    engine::Node* _tournamentsButton = nullptr;
    engine::Node* _lockTournaments = nullptr;
    engine::Node* _openTournaments = nullptr;
    engine::Node* _lockTournamentsText = nullptr;
    engine::Node* _openTournamentsText = nullptr;
    engine::Node* _themeButton = nullptr;

    void Awake() override;
    void Start() override;
    ~ExpManager() override;

    void AddExp(int Experience, float MultiUpExp);
    void LevelUp(bool isAddExp);
    // After all progress was wiped: puts every lock back as the screen was built, then replays
    // the unlocks due at the stored level.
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
    void CloseAllNotices();
    void Notify(int k);
    void OpenDifficultySlot(int d);
    void ProfileRow(int r);
    void EnableTournaments();

    struct Looks {
        engine::Node* node;
        std::weak_ptr<void> alive;
        bool active, interactable;
        engine::Color textColor;
        std::string sprite;
    };
    void Remember(engine::Node* n);
    void RefreshLevelDisplays();

    std::array<bool, 5> _wasFuncOpen{};
    // How the screen looked before any unlock was applied to it.
    std::vector<Looks> setUp_;
    engine::ScopedReset afterWipe_;
    engine::Subscription onSolved_;
};
