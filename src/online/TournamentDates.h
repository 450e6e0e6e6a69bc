#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Calendar.h"

// Tournament days, weeks, puzzles and countdowns, all from one moment of the server clock.
namespace tournament {

// 2022-04-07 00:00: day 0 of the daily tournaments.
engine::DateTime ZeroDay();
// Days from the zero day, with their fraction (negative before it).
double DaysSinceZero(const engine::DateTime& t);
// The whole days between the zero day and t, whichever comes first.
int DayNumber(const engine::DateTime& t);
// The last joined daily tournament is today's.
bool IsToday(const engine::DateTime& t, int lastTournament);

int DailyDifficulty(const engine::DateTime& t);
int DailyLevel(const engine::DateTime& t);

// The ISO week as one number that carries its year: 2024 week 20 is 202420. Later weeks have
// larger ids, so "this week or later" stays a comparison.
int WeekId(const engine::DateTime& t);
// The last joined weekly tournament is this week's (or later).
bool IsThisWeek(const engine::DateTime& t, int lastTournament);
constexpr std::array<int, 6> kWeeklyDifficulty{0, 0, 1, 2, 2, 3};
std::array<int, 6> WeeklyLevels(const engine::DateTime& t);
// From t to the next Monday 00:00 strictly after t's date.
std::int64_t SecondsToNextMonday(const engine::DateTime& t);

// A countdown with its units in the selected language: the three largest from the first that is
// not zero, "4 d 10 h 05 min", "10 h 05 min 09 s", "59 s". Nothing left reads as "0 s".
std::string CountdownText(std::int64_t seconds);

// Decimal digits of a weekly game history (0 for 0): the games played.
int HistoryDigits(long long history);

// A server variable's value as a whole number; nothing for any other text.
std::optional<long long> ParseNumber(const std::string& text);

}  // namespace tournament
