#include "board/GameManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "menus/MainMenu.h"
#include "online/DailyTournaments.h"
#include "online/WeeklyTournaments.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Toast.h"
#include "play/GameMode.h"
#include "themes/ThemeManager.h"
#include "ui/KeyboardFocus.h"

namespace {
engine::KeyValueStore& Store() { return engine::KeyValueStore::Current(); }

// Switches are stored as 1/0 and are on only for exactly 1.
bool ReadSwitch(const char* key, int fallback) { return Store().GetInt(key, fallback) == 1; }
void WriteSwitch(const char* key, bool v) { Store().SetInt(key, v ? 1 : 0); }

constexpr const char* kSavedGameKey = "savedGame";
constexpr const char* kSavedGameBackupKey = "savedGame_corrupt";
}  // namespace

std::string GameManager::GameKey(const std::string& key) {
    return ThemeManager::isGameForTheme != -1 ? "Themed_" + key : key;
}

bool GameManager::IsGamePause() { return ReadSwitch("isGamePause", 1); }
void GameManager::SetIsGamePause(bool v) { WriteSwitch("isGamePause", v); }
int GameManager::GameMode() {
    // Any other stored value plays as Easy, as starting a game already treats it.
    int mode = Store().GetInt(GameKey("GameMode"), 0);
    return mode >= 0 && mode < kGameModeCount ? mode : 0;
}
void GameManager::SetGameMode(int v) { Store().SetInt(GameKey("GameMode"), v); }
float GameManager::GameTime() {
    // A NaN or negative clock reads as a fresh board's, an infinite one as the longest.
    float t = Store().GetFloat(GameKey("GameTime"), 0);
    if (!(t >= 0)) return 0;
    return std::min(t, std::numeric_limits<float>::max());
}
void GameManager::SetGameTime(float v) { Store().SetFloat(GameKey("GameTime"), v); }
bool GameManager::IsSound() { return ReadSwitch("isSound", 1); }
void GameManager::SetIsSound(bool v) { WriteSwitch("isSound", v); }
bool GameManager::HighlightDuplicate() { return ReadSwitch("HighlightDuplicate", 1); }
void GameManager::SetHighlightDuplicate(bool v) { WriteSwitch("HighlightDuplicate", v); }
bool GameManager::HighlightIdenticalNumbers() { return ReadSwitch("HighlightIdenticalNumbers", 1); }
void GameManager::SetHighlightIdenticalNumbers(bool v) { WriteSwitch("HighlightIdenticalNumbers", v); }
bool GameManager::AutoRemoveNotes() { return ReadSwitch("AutoRemoveNotes", 1); }
void GameManager::SetAutoRemoveNotes(bool v) { WriteSwitch("AutoRemoveNotes", v); }
int GameManager::Hints() { return std::max(0, Store().GetInt(GameKey("Hints"), 3)); }
void GameManager::SetHints(int v) { Store().SetInt(GameKey("Hints"), v); }

int GameManager::LastLoaded() { return LastLoadedOf(GameMode()); }
int GameManager::LastLoadedOf(int mode) {
    // -1 is "no level yet"; the rotation adds one to the index, which must stay an int.
    int level = Store().GetInt("LastLoaded_" + GameModeName(mode), -1);
    return std::clamp(level, -1, std::numeric_limits<int>::max() - 1);
}
void GameManager::SetLastLoaded(int v) { Store().SetInt("LastLoaded_" + GameModeName(GameMode()), v); }

float GameManager::HighScoreTime() { return HighScoreTimeOf(GameMode()); }

float GameManager::HighScoreTimeOf(int mode) {
    // A time that cannot be a solving time reads as no best time yet.
    float best = Store().GetFloat("HighScore" + GameModeName(mode), std::numeric_limits<float>::max());
    return best >= 0 && best <= std::numeric_limits<float>::max() ? best : std::numeric_limits<float>::max();
}
void GameManager::SetHighScoreTime(float v) { Store().SetFloat("HighScore" + GameModeName(GameMode()), v); }

DataGame GameManager::SavedGame() {
    if (!Store().HasKey(kSavedGameKey)) return {};
    std::string text = Store().GetString(kSavedGameKey, "");
    std::string why;
    if (!std::holds_alternative<std::string>(*Store().GetValue(kSavedGameKey))) why = "not stored as text";
    else if (auto game = ParseBoard(text, &why)) return *game;
    // Keep the player's data, as it was stored, instead of overwriting it with the next save.
    std::string backup = Store().BackUp(kSavedGameKey, kSavedGameBackupKey);
    engine::Log::Error(std::string("savedGame could not be read (") + why + "); kept under " + backup);
    Store().DeleteKey(kSavedGameKey);
    return {};
}

void GameManager::SetSavedGame(const DataGame& game) { Store().SetString(kSavedGameKey, engine::EncodeRecord(game)); }

bool GameManager::GameIsCompleate() {
    const std::string key = GameKey("IsGameCompleate");
    if (!Store().HasKey(key)) return false;
    std::string v = Store().GetString(key, "False");
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    return v == "true";
}
void GameManager::SetGameIsCompleate(bool v) { Store().SetString(GameKey("IsGameCompleate"), v ? "True" : "False"); }

void GameManager::PlaySound(const engine::AudioClip& clip) {
    if (!clip) {
        engine::Log::Error("sound File not set");
        return;
    }
    if (IsSound() && audioSource) audioSource->PlayOneShot(clip);
}

std::string GameManager::GetTimeString(float t) {
    if (!(t >= 0)) t = 0;  // NaN or negative stored time
    // The unset best time is the largest float; keep the arithmetic in range.
    if (t > 3.6e15f) t = 3.6e15f;
    long long whole = static_cast<long long>(std::floor(t));
    long long hours = static_cast<long long>(std::floor(t / 3600));
    long long minutes = static_cast<long long>(std::floor(t / 60)) % 60;
    long long seconds = whole % 60;
    char buf[64];
    if (hours > 0) std::snprintf(buf, sizeof buf, "%02lld : %02lld : %02lld", hours, minutes, seconds);
    else std::snprintf(buf, sizeof buf, "%02lld : %02lld", minutes, seconds);
    return buf;
}

engine::Sequence GameManager::GameClock() {
    for (;;) {
        if (!IsGamePause()) {
            SetGameTime(GameTime() + 1);
            if (MainMenu::intance) MainMenu::intance->UpdateTimeUI();
            int kind = WeeklyTournaments::isTournamentGame();
            if (kind == 1) DailyTournaments::Score -= DailyTournaments::PenaltyTime;
            else if (kind == 2) WeeklyTournaments::Score -= WeeklyTournaments::PenaltyTime;
        }
        // Paused, the next step would do nothing: the engine need not wake every second for it.
        co_await engine::WaitRealSeconds{1, [] { return IsGamePause(); }};
    }
}

void GameManager::Awake() {
    instance = this;
    // A run starts paused whatever the last one stored: the board comes back behind the menu or
    // is resumed by the first-run flow, and the clock must not count a second before that.
    SetIsGamePause(true);
}

void GameManager::Start() { audioSource = &engine::SoundPlayer::Current(); }

GameManager::~GameManager() {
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
    if (now - lastPressedTime > 2.5f) {
        engine::Toast::Show(engine::Localization::Current().Get("UI Text", "Press back again to quit game"), 1.5f);
        lastPressedTime = now;
    } else {
        engine::Engine::Current().Quit();
    }
}

void GameManager::StoreTournamentScore() {
    int kind = WeeklyTournaments::isTournamentGame();
    if (kind == 1) Store().SetInt("Score", DailyTournaments::Score);
    else if (kind == 2) Store().SetInt("Score_weekly", WeeklyTournaments::Score);
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) StoreTournamentScore();
}

void GameManager::OnApplicationQuit() { StoreTournamentScore(); }
