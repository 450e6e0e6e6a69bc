/*
 * Sets up the first run at start-up: a first game gets the reduced interface and is resumed, and a
 * first entry opens the tutorial, each decided by its own flag.
 */
#include "menus/FirstExperience.h"

#include "menus/MainMenu.h"
#include "platform/Node.h"

FirstExperience::~FirstExperience() {
    // Only the registered instance clears the pointer, so destroying an older one leaves a newer
    // one in place.
    if (instance == this) instance = nullptr;
}

void FirstExperience::Awake() { instance = this; }

void FirstExperience::Start() {
    if (skipFirstRun) return;
    ApplyFirstRun();
}

void FirstExperience::ApplyFirstRun() {
    if (isFirstGame()) {
        CloseInterfaceForFirst();
        if (MainMenu::intance) MainMenu::intance->ResumeGame();
    }
    if (isEnterFirst() && startTutorial) startTutorial();
}

void FirstExperience::OpenInterfaceForFirst() {
    for (auto* n : _hideObject)
        if (n) n->SetActive(true);
    for (auto* n : _showObject)
        if (n) n->SetActive(false);
}

void FirstExperience::CloseInterfaceForFirst() {
    for (auto* n : _hideObject)
        if (n) n->SetActive(false);
    for (auto* n : _showObject)
        if (n) n->SetActive(true);
}

void FirstExperience::Close() {
    if (_close && _close->GetButton()) _close->GetButton()->onClick.Invoke();
}
