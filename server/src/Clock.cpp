/*
 * Turns the system wall clock into whole seconds since 1970 and formats such a count as UTC date
 * text.
 */
#include "Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace gameserver {

std::int64_t SystemClock::Now() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string FormatUtc(std::int64_t secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 86400 gives 1970-01-02 00:00:00.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

}  // namespace gameserver
