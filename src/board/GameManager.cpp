/*
 * Gives static access to settings, progress and best times by forwarding to play::Session and
 * play::Settings, and handles the quit keys. Values of the game on the board go to
 * Session::Current(), while values kept per difficulty take a mode, by default the one GameMode
 * returns at that moment. Awake claims the instance and pauses play, Start attaches the sound
 * player, and Update then handles save warnings and keys on every call.
 */
#include "board/GameManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "play/GameMode.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Toast.h"
#include "play/Clock.h"
#include "play/Session.h"
#include "play/Settings.h"
#include "ui/KeyboardFocus.h"

namespace {
// The store and the session are asked for on each use, so no reference to either is held here
// between calls.
engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }
play::Session& Game() { return play::Session::Current(); }
}  // namespace

std::string GameManager::GameKey(const std::string& key) { return Game().Key(key); }

bool GameManager::IsGamePause() { return play::Session::Paused(); }
void GameManager::SetIsGamePause(bool v) { play::Session::SetPaused(v); }
int GameManager::GameMode() { return Game().Mode(); }
void GameManager::SetGameMode(int v) { Game().SetMode(v); }
float GameManager::GameTime() { return Game().Seconds(); }
void GameManager::SetGameTime(float v) { Game().SetSeconds(v); }
bool GameManager::IsSound() { return play::Settings::Sound(); }
void GameManager::SetIsSound(bool v) { play::Settings::SetSound(v); }
bool GameManager::HighlightDuplicate() { return play::Settings::HighlightDuplicate(); }
void GameManager::SetHighlightDuplicate(bool v) { play::Settings::SetHighlightDuplicate(v); }
bool GameManager::HighlightIdenticalNumbers() { return play::Settings::HighlightIdenticalNumbers(); }
void GameManager::SetHighlightIdenticalNumbers(bool v) { play::Settings::SetHighlightIdenticalNumbers(v); }
bool GameManager::AutoRemoveNotes() { return play::Settings::AutoRemoveNotes(); }
void GameManager::SetAutoRemoveNotes(bool v) { play::Settings::SetAutoRemoveNotes(v); }
int GameManager::Hints() { return Game().HintCounter(); }
void GameManager::SetHints(int v) { Game().SetHintCounter(v); }
int GameManager::LastLoaded() { return play::Session::LastLoaded(GameMode()); }
int GameManager::LastLoadedOf(int mode) { return play::Session::LastLoaded(mode); }
// The mode is read as the value is written, so a change of difficulty has to come before this call
// for the value to land under the new one.
void GameManager::SetLastLoaded(int v) { play::Session::SetLastLoaded(GameMode(), v); }
float GameManager::HighScoreTime() { return play::Session::BestTime(GameMode()); }
float GameManager::HighScoreTimeOf(int mode) { return play::Session::BestTime(mode); }
void GameManager::SetHighScoreTime(float v) { play::Session::SetBestTime(GameMode(), v); }
DataGame GameManager::SavedGame() { return Game().SavedGame(); }
// Encoded and written here rather than through the session; the key is built at the call, so the
// session must already be on the game this board belongs to.
void GameManager::SetSavedGame(const DataGame& game) { Store().SetString(GameKey("savedGame"), engine::EncodeRecord(game)); }
bool GameManager::WinRecorded() { return Game().Recorded(); }
void GameManager::SetWinRecorded(bool v) { Game().SetRecorded(v); }

void GameManager::PlaySound(const engine::AudioClip& clip) {
    // audioSource only opens the gate: before Start and after the destructor it is null and
    // nothing plays, and an unset clip is then logged.
    if (audioSource) play::Settings::PlayEffect(clip);
    else if (!clip) engine::Log::Error("sound File not set");
}

std::string GameManager::GetTimeString(float t) { return play::TimeText(t); }

engine::Sequence GameManager::GameClock() { return play::Clock(); }

void GameManager::Awake() {
    instance = this;
    // A run starts paused whatever the last one stored: the board comes back behind the menu or
    // is resumed by the first-run flow, and the clock must not count a second before that.
    SetIsGamePause(true);
}

void GameManager::Start() { audioSource = &engine::SoundPlayer::Current(); }

GameManager::~GameManager() {
    // An older object destroyed after a newer one woke must not clear the newer one's pointers.
    if (instance == this) {
        instance = nullptr;
        audioSource = nullptr;
    }
}

void GameManager::Update() {
    if (Store().TakeSaveWarning())
        engine::Toast::Show(engine::Localization::Current().Get(engine::Localization::kUiText, "Progress cannot be saved"), 4);
    // Ctrl+Q quits from anywhere, as on other desktop programs.
    if (engine::Input::GetKeyDown(engine::Key::Q, true)) engine::Engine::Current().Quit();
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    // A panel in front takes the back key itself; only the board and the menu quit on it.
    if (kit::GoBack()) return;
    float now = static_cast<float>(engine::Engine::Current().Time());
    // A second press within 2.5 quits: presses at 20 and 22 quit, while 20 and 23 show the message
    // again and count afresh from 23. The initial -10 makes a press at time 0 a first press.
    if (now - lastPressedTime > 2.5f) {
        engine::Toast::Show(engine::Localization::Current().Get("UI Text", "Press back again to quit game"), 1.5f);
        lastPressedTime = now;
    } else {
        engine::Engine::Current().Quit();
    }
}

