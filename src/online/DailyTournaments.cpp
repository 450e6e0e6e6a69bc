#include "online/DailyTournaments.h"

void DailyTournaments::EndTourGame() {}
void DailyTournaments::LostTourGame() {}
