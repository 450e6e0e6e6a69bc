#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace engine {
class Node;
}

// The level ladder of the profile screen: one panel per level, the player's own one raised and
// showing its experience, the content moved so that panel sits in view.
class ProgressLevel : public engine::Behaviour {
public:
    // One panel per level, index = level; each has an image and, as its first child, the
    // experience text.
    std::vector<engine::Node*> _panelslvl;
    engine::Node* _content = nullptr;
    // The animated view that the "LoseGame" flag opens and closes.
    engine::Node* _view = nullptr;
    engine::Color _selectedColor;
    engine::Color _unselectedColor;

    static constexpr float kPanelHeight = 150;
    static constexpr float kSelectedHeight = 200;
    // Where the player's own panel sits inside the viewport.
    float selectedTop = 0;

    void Awake() override;

    void UpdateView();
    void PanelControl(bool isOpen);
};
