/*
 * Keeps the registered tournament kinds in one table, searched by id.
 */
#include "play/GameKind.h"

#include <algorithm>

namespace play {

namespace {
// Built on first use, so a registration during static initialisation already finds it.
std::vector<TournamentKind>& Table() {
    static std::vector<TournamentKind> table;
    return table;
}
}  // namespace

void RegisterTournamentKind(TournamentKind kind) {
    auto& table = Table();
    auto same = std::find_if(table.begin(), table.end(), [&](const TournamentKind& k) { return k.id == kind.id; });
    if (same != table.end()) *same = std::move(kind);
    else table.push_back(std::move(kind));
}

// The pointer leads into the table and may dangle once another kind is added.
const TournamentKind* TournamentKindOf(int id) {
    for (const TournamentKind& k : Table())
        if (k.id == id) return &k;
    return nullptr;
}

const std::vector<TournamentKind>& TournamentKinds() { return Table(); }

}  // namespace play
