#pragma once

#include <vector>

#include "platform/Record.h"

// The player's record over all games, stored as JSON under "STATISTICS".
struct StatisticsData {
    int Games = 0;
    int GamesWonWithoutMistakes = 0;
    int Wons = 0;
    // Solving time in whole seconds of every won game, in order of winning.
    std::vector<int> Times;
    int Series = 0;
    int BestSeries = 0;
};

ENGINE_RECORD(StatisticsData, Games, GamesWonWithoutMistakes, Wons, Times, Series, BestSeries)
