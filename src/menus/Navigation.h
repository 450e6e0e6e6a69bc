#pragma once

#include <functional>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Types.h"
#include "platform/Widgets.h"
#include "ui/Panels.h"

namespace engine {
class Node;
}

using PanelKind = kit::PanelKind;

// The tabs of the home screen (home, collections, tournaments) and the settings panel.
class Navigation : public engine::Behaviour {
public:
    static inline Navigation* Instance = nullptr;

    // The panels of a kind, as the panel list keeps them (ui/Panels.h).
    static std::vector<engine::Node*> Panels(PanelKind kind) { return kit::Panels(kind); }

    // Raised with the tab's index each time a tab is opened.
    static inline engine::Event<int> tabOpened;

    std::vector<engine::Node*> _menu;
    std::vector<engine::Node*> _images;
    std::vector<engine::Node*> _texts;
    engine::Color _pressedColor;
    engine::Color _unpressedColor;
    engine::Node* _continueButton = nullptr;
    // The collections tab's one-time tip, shown when the tab opens while `takeLearnSticker` (the
    // collections' flag, given by the home scene) says it is still due; taking it clears the flag.
    engine::Node* _learnSticker = nullptr;
    std::function<bool()> takeLearnSticker;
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
