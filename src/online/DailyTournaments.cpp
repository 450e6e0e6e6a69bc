#include "online/DailyTournaments.h"

#include "platform/StateRegistry.h"

namespace {
const engine::RegisterReset kScore{"DailyTournaments score", [] {
    DailyTournaments::Score = 0;
    DailyTournaments::PenaltyHint = DailyTournaments::PenaltyError = DailyTournaments::PenaltyTime = 0;
}};
}  // namespace

void DailyTournaments::EndTourGame() {}
void DailyTournaments::LostTourGame() {}
