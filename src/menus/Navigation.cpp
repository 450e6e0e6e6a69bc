/*
 * Switches the menu's tabs and opens or closes the settings panel. OpenMenu stores the chosen
 * index, which Retint reads to colour icons and labels. Pausing and panel handling go through
 * MainMenu's static pointer, which is checked for null first.
 */
#include "menus/Navigation.h"

#include "play/Clock.h"
#include "play/Session.h"
#include "menus/FirstExperience.h"
#include "menus/MainMenu.h"
#include "platform/Node.h"

using engine::Node;

namespace {

void Tint(Node* n, engine::Color c) {
    if (!n) return;
    if (auto* t = n->GetText()) t->SetColor(c);
    if (auto* i = n->GetImage()) i->SetColor(c);
}
}  // namespace

Navigation::~Navigation() {
    // A newer instance may have replaced this one in Awake, so its pointer must survive.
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
    // Must precede Retint. An index outside _menu, say 3 with three tabs, hides every page.
    tab_ = i;
    for (std::size_t j = 0; j < _menu.size(); ++j)
        if (_menu[j]) _menu[j]->SetActive(static_cast<int>(j) == i);
    Retint();
    if (_continueButton) _continueButton->SetActive(play::Session::Current().Seconds() > 0);
    // Short-circuiting keeps the callback from running on other tabs or without a sticker node.
    if (i == 1 && _learnSticker && takeLearnSticker && takeLearnSticker()) _learnSticker->SetActive(true);
    tabOpened.Invoke(i);
}

void Navigation::OpenSettings() {
    MainMenu* menu = MainMenu::intance;
    if (!menu) return;
    // During the first game this only pauses; the panel stays closed.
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
