#include "online/WeeklyTournaments.h"

#include "platform/KeyValueStore.h"

int WeeklyTournaments::isTournamentGame() { return engine::KeyValueStore::Current().GetInt("isTournamentGame", 0); }
void WeeklyTournaments::SetisTournamentGame(int kind) { engine::KeyValueStore::Current().SetInt("isTournamentGame", kind); }

void WeeklyTournaments::EndTourGame() {}
void WeeklyTournaments::LostTourGame() {}
