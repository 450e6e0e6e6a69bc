#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Types.h"

namespace engine {
class Node;
}

// What kind of cover a panel is, for the rule that at most one shows at a time.
enum class PanelKind {
    Panel,     // opening one closes every other
    Tutorial,  // a panel that keeps play paused while it shows, whatever else closes
    Notice,    // waits inside the menu to be seen; only opening another panel closes it
};

// The tabs of the home screen (home, collections, tournaments) and the settings panel; and the
// list of panels that open over the menu or the board, which every panel joins when it is built.
class Navigation : public engine::Behaviour {
public:
    static inline Navigation* Instance = nullptr;

    // A panel joins for as long as its node lives.
    static void RegisterPanel(engine::Node* panel, PanelKind kind);
    // The live panels of a kind (tutorials count as panels too), in the order they joined.
    static std::vector<engine::Node*> Panels(PanelKind kind);
    static bool IsTutorial(const engine::Node* panel);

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
