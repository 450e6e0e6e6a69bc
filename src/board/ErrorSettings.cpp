/*
 * Keeps the mistake limit and shows mistakes and lives. The count itself belongs to the session;
 * Start picks the limit from the remote configuration by game mode, UpdateErrors copies it to the
 * static MaxError, and the views draw from those two. Awake subscribes to the session's events, so
 * the view follows the game without being called.
 */
#include "board/ErrorSettings.h"

#include <algorithm>
#include <string>

#include "board/GameManager.h"
#include "board/SudokuManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Node.h"
#include "board/Truncate.h"
#include "platform/RemoteConfig.h"
#include "platform/StateRegistry.h"
#include "play/Session.h"

namespace {
// A limit of 0 shows no lives and leaves the count without a "/".
const engine::RegisterReset kLimit{"ErrorSettings limit", [] { ErrorSettings::MaxError = 0; }};
}  // namespace

int ErrorSettings::CurrError() { return play::Session::Current().Mistakes(); }

void ErrorSettings::SetCurrError(int v) {
    play::Session::Current().SetMistakes(v);
    // Refreshes the text only; the life icons change in UpdateErrorView.
    if (instance) instance->UpdateErrorText();
}

void ErrorSettings::UpdateErrorText() {
    if (!_errorString || !_errorString->GetText()) return;
    std::string label = engine::Localization::Current().Get("UI Text", "Mistakes");
    // Going over the limit costs nothing, so a count past it reads as a count, not as "4/3".
    int errors = CurrError();
    std::string count = std::to_string(errors);
    if (MaxError > 0 && errors <= MaxError) count += "/" + std::to_string(MaxError);
    _errorString->GetText()->SetText(label + ": " + count);
}

void ErrorSettings::UpdateErrorView() {
    int errors = CurrError();
    for (std::size_t k = 0; k < _lifes.size(); ++k) {
        int slot = static_cast<int>(k);
        if (!_lifes[k]) continue;
        // With a limit of 3 and one mistake, slot 0 loses its full icon, slots 1 and 2 keep
        // theirs, and slots from 3 on are hidden.
        if (slot < MaxError) {
            _lifes[k]->SetActive(true);
            if (k < _fullLifes.size() && _fullLifes[k]) _fullLifes[k]->SetActive(slot >= errors);
        } else {
            _lifes[k]->SetActive(false);
        }
    }
    UpdateErrorText();
}

void ErrorSettings::UpdateErrors() {
    // The views read `MaxError`, so a new `maxError` shows nothing until it is copied here.
    MaxError = maxError;
    UpdateErrorView();
}

void ErrorSettings::UpdateStartHelps() {
    GameManager::SetHints(StartHints(GameManager::GameMode()));
    if (SudokuManager::intance) SudokuManager::intance->UpdateUI();
}

int ErrorSettings::StartHints(int mode) {
    // Mode 0 and any mode outside 1..3 use the easy value.
    const char* key = "helps_easy";
    switch (mode) {
    case 1: key = "helps_medium"; break;
    case 2: key = "helps_hard"; break;
    case 3: key = "helps_expert"; break;
    default: break;
    }
    return TruncateToInt(RemoteConfig::GetDouble(key));
}

ErrorSettings::~ErrorSettings() {
    // A newer instance may already have taken the place and must keep it.
    if (instance == this) instance = nullptr;
}

void ErrorSettings::Awake() {
    instance = this;
    afterWipe_ = engine::ScopedReset("ErrorSettings view", [this] { UpdateErrorView(); });
    onChanged_ = play::On<play::BoardChanged>().Subscribe([this](const play::BoardChanged&) { UpdateErrorView(); });
    onStarted_ = play::On<play::GameStarted>().Subscribe([this](const play::GameStarted&) { UpdateErrorView(); });
    // The lives show from the first resume of a run, with the limit read at the start.
    onResumed_ = play::On<play::PlayResumed>().Subscribe([this](const play::PlayResumed&) {
        // The panel serves as its own flag: later resumes stop here while it stays active.
        if (!LivesPanel || LivesPanel->ActiveSelf()) return;
        LivesPanel->SetActive(true);
        UpdateErrors();
    });
    localeChanged_ = engine::Localization::Current().LocaleChanged().Subscribe([this] { UpdateErrorText(); });
}

void ErrorSettings::Start() {
    UpdateErrors();
    // The limit is read once per run; a game of another difficulty keeps it until the next start.
    const char* key = nullptr;
    switch (GameManager::GameMode()) {
    case 0: key = "max_fails_easy"; break;
    case 1: key = "max_fails_medium"; break;
    case 2: key = "max_fails_hard"; break;
    case 3: key = "max_fails_expert"; break;
    default: break;
    }
    // A mode outside 0..3 has no key and keeps the value `maxError` already held.
    if (key) maxError = TruncateToInt(RemoteConfig::GetDouble(key));
    // Needed again to show the limit just read; the call above used the earlier one.
    UpdateErrors();
    if (SudokuManager::intance) SudokuManager::intance->UpdateUI();
}
