#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace engine {
class Node;
}

// The tabs of the home screen (home, collections, tournaments) and the settings panel.
class Navigation : public engine::Behaviour {
public:
    static inline Navigation* Instance = nullptr;

    std::vector<engine::Node*> _menu;
    std::vector<engine::Node*> _images;
    std::vector<engine::Node*> _texts;
    engine::Color _pressedColor;
    engine::Color _unpressedColor;
    engine::Node* _continueButton = nullptr;
    engine::Node* _learnSticker = nullptr;
    engine::Node* _settingPanel = nullptr;

    ~Navigation() override;
    void Awake() override;

    void OpenMenu(int i);
    void OpenSettings();
    void CloseSettings();
    int CurrentTab() const { return tab_; }
    // Colours the tab buttons for the tab in view (after a theme change).
    void Retint();

private:
    int tab_ = 0;
};
