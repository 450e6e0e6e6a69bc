#include "online/TournamentKinds.h"

#include <algorithm>

#include "platform/KeyValueStore.h"
#include "play/GameKind.h"

namespace tournament {

namespace {
std::vector<Rules>& Table() {
    static std::vector<Rules> table;
    return table;
}
}  // namespace

Register::Register(Rules rules) {
    play::RegisterTournamentKind({rules.kind, rules.recordPrefix, rules.continueFromMenu});
    auto& table = Table();
    auto same = std::find_if(table.begin(), table.end(), [&](const Rules& r) { return r.kind == rules.kind; });
    if (same != table.end()) *same = std::move(rules);
    else table.push_back(std::move(rules));
}

const std::vector<Rules>& Kinds() { return Table(); }

const Rules* RulesOf(int kind) {
    for (const Rules& r : Table())
        if (r.kind == kind) return &r;
    return nullptr;
}

int Running() { return engine::KeyValueStore::Current().GetInt("isTournamentGame", 0); }
void SetRunning(int kind) { engine::KeyValueStore::Current().SetInt("isTournamentGame", kind); }

}  // namespace tournament
