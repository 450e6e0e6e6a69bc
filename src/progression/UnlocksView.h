#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "platform/Types.h"
#include "progression/ExpManager.h"

namespace engine {
class Node;
}

// The player level and what it opens, as the screens show them: the level on the home card, the
// new-level notice, the locked slots of the new-game sheet, the profile's unlock rows, the
// tournaments tab and the themes button. It draws what ExpManager announces; the nodes come from
// the screens that own them, wired where the scene is composed.
class UnlocksView : public engine::Behaviour {
public:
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

private:
    // A pass of the unlocks: the notices it brings, and what it opens.
    void Apply(const ExpManager::Unlocks& pass);
    void Replay(bool afterWipe);
    void ShowLevel(int level);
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
    // How the screens looked before any unlock was applied to them.
    std::vector<Looks> setUp_;
    engine::Subscription onApplied_, onReached_, onReplay_;
};
