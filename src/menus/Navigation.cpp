/*
 * Switches the home screen between its tabs and keeps one program-wide list of panels, which other
 * screens join and query through static calls. OpenMenu stores the tab index that Retint later
 * reads, so the colours can be redone without changing tab. Opening settings goes through
 * MainMenu, which also handles the pause.
 */
#include "menus/Navigation.h"

#include <memory>

#include "board/GameManager.h"
#include "menus/FirstExperience.h"
#include "menus/MainMenu.h"
#include "platform/Node.h"
#include "progression/Packs.h"
#include "services/AnalitycManager.h"

using engine::Node;

namespace {

struct Registered {
    std::weak_ptr<void> alive;
    Node* node;
    PanelKind kind;
};

// A function-local static is created on first use, so a panel can register before a Navigation
// exists.
std::vector<Registered>& Registry() {
    static std::vector<Registered> panels;
    return panels;
}

void Tint(Node* n, engine::Color c) {
    if (!n) return;
    if (auto* t = n->GetText()) t->SetColor(c);
    if (auto* i = n->GetImage()) i->SetColor(c);
}
}  // namespace

void Navigation::RegisterPanel(Node* panel, PanelKind kind) {
    if (panel) Registry().push_back({panel->Lifetime(), panel, kind});
}

std::vector<Node*> Navigation::Panels(PanelKind kind) {
    auto& all = Registry();
    // Nothing unregisters a panel. Entries whose node has died are dropped here, before the stored
    // pointers are handed out.
    std::erase_if(all, [](const Registered& r) { return r.alive.expired(); });
    std::vector<Node*> out;
    for (const auto& r : all)
        if (r.kind == kind || (kind == PanelKind::Panel && r.kind == PanelKind::Tutorial)) out.push_back(r.node);
    return out;
}

bool Navigation::IsTutorial(const Node* panel) {
    for (Node* t : Panels(PanelKind::Tutorial))
        if (t == panel) return true;
    return false;
}

Navigation::~Navigation() {
    // A newer Navigation may have taken the slot in Awake, and its pointer must survive this one's
    // end.
    if (Instance == this) Instance = nullptr;
}

void Navigation::Awake() { Instance = this; }

void Navigation::Retint() {
    for (std::size_t j = 0; j < _menu.size(); ++j) {
        bool on = static_cast<int>(j) == tab_;
        if (j < _images.size()) Tint(_images[j], on ? _pressedColor : _unpressedColor);
        if (j < _texts.size()) Tint(_texts[j], on ? _pressedColor : _unpressedColor);
    }
}

void Navigation::OpenMenu(int i) {
    tab_ = i;
    for (std::size_t j = 0; j < _menu.size(); ++j)
        if (_menu[j]) _menu[j]->SetActive(static_cast<int>(j) == i);
    Retint();
    if (_continueButton) _continueButton->SetActive(GameManager::GameTime() > 0);
    if (i == 2 && AnalitycManager::instance) AnalitycManager::instance->OpenTournaments();
    // Clearing the flag keeps later visits to this tab from showing the sticker again until the
    // flag is set anew.
    if (i == 1 && _learnSticker && Packs::needLearnSticker()) {
        _learnSticker->SetActive(true);
        Packs::SetneedLearnSticker(false);
    }
}

void Navigation::OpenSettings() {
    MainMenu* menu = MainMenu::intance;
    if (!menu) return;
    if (FirstExperience::isFirstGame()) {
        menu->JustPauseGame();
        return;
    }
    menu->NewPauseGame();
    menu->OpenPanel(_settingPanel);
}

void Navigation::CloseSettings() {
    if (MainMenu::intance) MainMenu::intance->ClosePanel(_settingPanel);
    else if (_settingPanel) _settingPanel->SetActive(false);
}
