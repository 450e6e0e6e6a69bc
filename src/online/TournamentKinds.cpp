/*
 * Keeps one table of tournament rules, filled by Register and sorted by kind, and runs the steps
 * the kinds share: reading settings, joining a period, starting a game and recording its result.
 * Which game is running, and for which period, lives in the key-value store, so both outlast a
 * restart. A kind must be registered before it can be looked up.
 */
#include "online/TournamentKinds.h"

#include <algorithm>

#include "online/ServerController.h"
#include "online/TournamentResults.h"
#include "online/TournamentScore.h"
#include "online/TournamentView.h"
#include "platform/KeyValueStore.h"
#include "platform/RemoteConfig.h"
#include "play/GameKind.h"
#include "play/Session.h"
#include "themes/ThemeManager.h"
#include "ui/Panels.h"

namespace tournament {

namespace {
std::vector<Rules>& Table() {
    // Built on first use, so Register objects made during static initialization find it whatever
    // file they are in.
    static std::vector<Rules> table;
    return table;
}
}  // namespace

Register::Register(Rules rules) {
    play::RegisterTournamentKind({rules.kind, rules.recordPrefix, rules.continueFromMenu});
    for (const Setting* s : {&rules.maxScore, &rules.penaltyHint, &rules.penaltyError, &rules.penaltyTime})
        if (s->key && s->builtIn) RemoteConfig::DeclareKey(s->key, std::to_string(*s->builtIn), 0, s->highest);
    auto& table = Table();
    std::erase_if(table, [&](const Rules& r) { return r.kind == rules.kind; });
    auto at = std::find_if(table.begin(), table.end(), [&](const Rules& r) { return r.kind > rules.kind; });
    table.insert(at, std::move(rules));
}

const std::vector<Rules>& Kinds() { return Table(); }

// The pointer leads into the vector, so a later Register can leave it dangling.
const Rules* RulesOf(int kind) {
    for (const Rules& r : Table())
        if (r.kind == kind) return &r;
    return nullptr;
}

int IndexOf(int kind) {
    const auto& table = Table();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].kind == kind) return int(i);
    return -1;
}

int Running() { return engine::KeyValueStore::Current().GetInt("isTournamentGame", 0); }
void SetRunning(int kind) { engine::KeyValueStore::Current().SetInt("isTournamentGame", kind); }

std::string Variable(const std::string& prefix, int period) { return prefix + std::to_string(period); }

std::vector<std::string> ListVariables(const Rules& r, int period) {
    // The score must stay first: the view reads a list item's first variable as its score.
    std::vector<std::string> names{Variable(r.scoreVariable, period)};
    if (!r.gamesVariable.empty()) names.push_back(Variable(r.gamesVariable, period));
    return names;
}

void PenaltyInit(const Rules& r) {
    for (const Setting* s : {&r.maxScore, &r.penaltyHint, &r.penaltyError, &r.penaltyTime})
        if (s->key && s->value) *s->value = int(RemoteConfig::GetLong(s->key));
    if (r.choosePuzzles) r.choosePuzzles(ServerController::dateTime);
}

void RestoreAfterRestart(const Rules& r) {
    if (r.restored && *r.restored) return;
    PenaltyInit(r);
    if (r.restored) *r.restored = true;
}

int GamePeriod(const Rules& r) { return StoredOr(r.periodKey, r.period(ServerController::TournamentClock())); }

bool PlayedIn(const Rules& r, int period) { return StoredOr(r.periodKey, -1) == period; }

void AddResult(const Rules& r, int outcome, int score, int game) {
    TournamentResults::Add({r.kind, GamePeriod(r), outcome, score, game});
}

void Join(const Rules& r, int period) {
    ServerController::SetField(r.lastVariable, period, r.lifetime);
    if (r.lastTournament) *r.lastTournament = period;
}

void BeginGame(const Rules& r, int period, int score, int mode, int level) {
    // AddResult files under the stored period, so the old game must be given up before that key is
    // overwritten below.
    LeaveRunningGame();
    Join(r, period);
    Report(Event::Start);
    // Marked before StartNew, since the view's listeners act only for the running kind.
    SetRunning(r.kind);
    ThemeManager::isGameForTheme = -1;
    engine::KeyValueStore::Current().SetInt(r.periodKey, period);
    if (r.score) *r.score = score;
    // Keeps RestoreAfterRestart from reading the settings again when play resumes; this method
    // reads none itself.
    if (r.restored) *r.restored = true;
    play::Session::Current().StartNew(play::GameKind{r.kind, -1}, mode, level);
    kit::ResumePlay();
}

}  // namespace tournament
