#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace engine {
class Node;
class Text;
}
class LevelBar;
class LevelNumber;
class ProgressLevel;

// The profile page: name, level, experience, the next unlock and the level ladder.
class ProfileScreen : public engine::Behaviour {
public:
    static inline ProfileScreen* instance = nullptr;

    engine::Node* page = nullptr;
    ProgressLevel* ladder = nullptr;
    LevelBar* bar = nullptr;
    LevelNumber* levelNumber = nullptr;
    engine::Text* nickname = nullptr;
    // The avatar's picture, which the avatar's owner keeps.
    engine::Node* avatarPicture = nullptr;
    // Under each level's name on the ladder: what the level brings.
    std::vector<engine::Node*> ladderBrings;
    engine::Text* experience = nullptr;
    // Row r tells what opens next after r entries have opened.
    std::vector<engine::Node*> unlockRows;
    // The preview of features still to come; hidden once everything is open.
    engine::Node* newFunctions = nullptr;
    // Shown in the next-unlock card's place once nothing is left to open.
    engine::Node* allOpen = nullptr;

    void Awake() override { instance = this; }
    ~ProfileScreen() override;
    void OnEnable() override;
    // Opens the page as a panel over the menu.
    void Show();
    void Open();
    // Hides the page; play resumes when nothing else covers the board.
    void Close();
    void Refresh();
};

// Builds the page hidden under parent; the returned component lives on the page.
ProfileScreen* BuildProfileScreen(engine::Node* parent);
