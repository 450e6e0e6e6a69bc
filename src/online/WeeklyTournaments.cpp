#include "online/WeeklyTournaments.h"

#include "platform/KeyValueStore.h"
#include "platform/StateRegistry.h"

namespace {
const engine::RegisterReset kScore{"WeeklyTournaments score", [] {
    WeeklyTournaments::Score = 0;
    WeeklyTournaments::PenaltyHint = WeeklyTournaments::PenaltyError = WeeklyTournaments::PenaltyTime = 0;
}};
}  // namespace

int WeeklyTournaments::isTournamentGame() { return engine::KeyValueStore::Current().GetInt("isTournamentGame", 0); }
void WeeklyTournaments::SetisTournamentGame(int kind) { engine::KeyValueStore::Current().SetInt("isTournamentGame", kind); }

void WeeklyTournaments::EndTourGame() {}
void WeeklyTournaments::LostTourGame() {}
