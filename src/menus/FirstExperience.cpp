#include "menus/FirstExperience.h"

#include "board/SudokuManager.h"
#include "menus/MainMenu.h"
#include "platform/KeyValueStore.h"

namespace {
bool ReadFlag(const char* key) { return engine::KeyValueStore::Current().GetString(key, "True") == "True"; }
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
    if (isFirstGame() && MainMenu::intance) MainMenu::intance->ResumeGame();
    if (!isEnterFirst()) return;
    // Until the tutorial exists the first start goes straight to Easy level 0, as closing the
    // tutorial does; after the board's own start so that it is not resumed over.
    Invoke(0.2f, [] {
        if (SudokuManager::intance) SudokuManager::intance->LoadNewGame(0, 0);
        SetisEnterFirst(false);
        if (MainMenu::intance) MainMenu::intance->ResumeGame();
    });
}
