#pragma once

#include <optional>
#include <string_view>

#include "platform/Calendar.h"

// Finds a new day and starts it: the daily tasks begin again at zero and the achievements count
// one more day in game. "PrevDay" holds the midnight that ends the last day counted, so one
// midnight makes one day change, whichever path reaches it first.
class CheckDay {
public:
    static constexpr const char* kKey = "PrevDay";

    // The day check at start and on every return to the foreground.
    static void Check();
    // The midnight tick's change, made in the last second before midnight: it counts the day
    // that is about to begin, unless that day is counted already.
    static void ChangeDayAhead(const engine::DateTime& now);
    // Before a daily count: a count made once midnight has passed belongs to the new day, even
    // when no day check ran since (the task view was hidden), so the day changes first.
    static void CatchUp();
    // Whether the clock has passed the end of the last day counted.
    static bool DayPassed(const engine::DateTime& now);

    // The stored end of the last day counted; the earliest date when absent or unreadable.
    static engine::DateTime PrevDay();
    // "PrevDay" is written as "yyyy-MM-dd HH:mm:ss". Earlier versions of the game wrote it in the
    // device's culture format ("3/14/2024 12:00:00 AM", "14.03.2024 0:00:00", "14/03/2024
    // 00:00:00"); those still read.
    static std::optional<engine::DateTime> ParseStored(std::string_view text);

private:
    // Starts the day that ends at dayEnd.
    static void NewDay(const engine::DateTime& dayEnd);
};
