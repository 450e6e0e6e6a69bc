/*
 * Turns a moment of time into tournament numbers by plain arithmetic: days count from ZeroDay,
 * weeks take their id from the ISO calendar, and puzzle levels come from sums of the date's parts,
 * so equal dates give equal puzzles. No function keeps state between calls.
 */
#include "online/TournamentDates.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "ui/ScreenKit.h"

namespace tournament {

std::string CountdownText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t parts[] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
    static const char* const kUnits[] = {"Unit days", "Unit hours", "Unit minutes", "Unit seconds"};
    std::string text;
    for (int k = 0, shown = 0; k < 4 && shown < 3; ++k) {
        // Leading zero parts are skipped, but a zero after the first shown part stays, and seconds
        // show even at zero: 3605 gives 1 h 00 min 05 s.
        if (text.empty() && parts[k] == 0 && k < 3) continue;
        ++shown;
        char number[24];
        // After the first part the numbers keep two digits, so the text does not jump as it ticks.
        std::snprintf(number, sizeof number, text.empty() ? "%lld" : "%02lld", static_cast<long long>(parts[k]));
        if (!text.empty()) text += " ";
        // A no-break space keeps each number with its unit.
        text += std::string(number) + "\u00A0" + kit::T(kUnits[k]);
    }
    return text;
}

engine::DateTime ZeroDay() { return engine::DateTime::From(2022, 4, 7); }

double DaysSinceZero(const engine::DateTime& t) { return double(engine::SecondsBetween(ZeroDay(), t)) / 86400.0; }

int DayNumber(const engine::DateTime& t) {
    // Dropping the fraction after taking the absolute value makes 36 hours on either side of the
    // zero day both 1.
    return int(std::llabs(engine::SecondsBetween(ZeroDay(), t)) / 86400);
}

bool IsToday(const engine::DateTime& t, int lastTournament) { return DaysSinceZero(t) - lastTournament < 1.0; }

int DailyDifficulty(const engine::DateTime& t) { return (t.year + t.month + t.day) % 4; }
int DailyLevel(const engine::DateTime& t) { return (t.year + t.month + t.day + t.DayOfYear()) % 800; }

int WeekId(const engine::DateTime& t) {
    auto w = t.IsoWeek();
    return w.year * 100 + w.week;
}

bool IsThisWeek(const engine::DateTime& t, int lastTournament) { return WeekId(t) - lastTournament <= 0; }

std::array<int, 6> WeeklyLevels(const engine::DateTime& t) {
    std::array<int, 6> levels{};
    const int base = t.year + t.month + t.day + t.DayOfYear();
    // A base of 2395 gives 796 to 799, then wraps to 0 and 1.
    for (int i = 0; i < 6; ++i) levels[i] = (base + i + 1) % 800;
    return levels;
}

std::int64_t SecondsToNextMonday(const engine::DateTime& t) {
    // Sunday counts as 7, so it adds one day; Monday adds seven and does not land on itself.
    const int isoWeekday = t.weekday == 0 ? 7 : t.weekday;
    return engine::SecondsBetween(t, t.Date().AddDays(8 - isoWeekday));
}

int HistoryDigits(long long history) {
    int n = 0;
    for (long long h = history < 0 ? -history : history; h > 0; h /= 10) ++n;
    return n;
}

std::optional<long long> ParseNumber(const std::string& text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // Stopping short of the end rejects 12a; a value too large for long long sets ec.
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return v;
}

}  // namespace tournament
