#pragma once

#include <array>
#include <vector>

namespace engine {
class Node;
}

// The new-level notice: the level reached and what it opened.
struct NewLevelScreen {
    engine::Node* panel = nullptr;
    // One notice per feature entry: Medium, tournaments, Hard, themes, Expert.
    std::array<engine::Node*, 5> features{};
    std::vector<engine::Node*> levelOne;
    engine::Node* closeButton = nullptr;
};

NewLevelScreen BuildNewLevelScreen(engine::Node* parent);
