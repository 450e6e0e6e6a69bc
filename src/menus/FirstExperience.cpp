#include "menus/FirstExperience.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "menus/MainMenu.h"
#include "platform/KeyValueStore.h"
#include "platform/Node.h"
#include "progression/Achievements.h"

namespace {

// Only a stored "False" turns a flag off: anything unreadable keeps the first-run help.
bool ReadFlag(const char* key) {
    std::string v = engine::KeyValueStore::Current().GetString(key, "True");
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    return v != "false";
}

void WriteFlag(const char* key, bool v) { engine::KeyValueStore::Current().SetString(key, v ? "True" : "False"); }

}  // namespace

bool FirstExperience::isFirstGame() { return ReadFlag("isFirstGame"); }
void FirstExperience::SetisFirstGame(bool v) { WriteFlag("isFirstGame", v); }
bool FirstExperience::isEnterFirst() { return ReadFlag("isEnterFirst"); }
void FirstExperience::SetisEnterFirst(bool v) { WriteFlag("isEnterFirst", v); }

FirstExperience::~FirstExperience() {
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
    if (isEnterFirst() && Achievements::instance) Achievements::instance->StartLearning();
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
