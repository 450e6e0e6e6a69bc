/*
 * Converts between calendar fields and a count of seconds since 1970, and formats dates and time
 * spans. Arithmetic on a DateTime goes through that count: the fields become seconds, the seconds
 * are shifted, and FromUnixSeconds rebuilds the fields along with the weekday. Parsing checks the
 * fields first, because the conversion would quietly carry bad ones over. The current clock is a
 * plain pointer that falls back to a fixed calendar.
 */
#include "platform/Calendar.h"

#include <cstdio>
#include <ctime>

namespace engine {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Taking 399 off a negative year turns truncation into rounding down: -1 gives -400 / 400 =
    // -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the March-based year: 1 March gives 2 / 5 = 0, 1 January gives (153 * 10 + 2) / 5 =
    // 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 Gregorian years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days before dividing, so the last day of an era stays in year 399:
    // (146096 - 100 + 4 - 1) / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February move back to the civil year that the March-based count took them from.
    y = int(std::int64_t(yoe) + era * 400 + (m <= 2));
}

// Rounds towards minus infinity where C++ division truncates: -1 over 86400 gives -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12, as it indexes the table.
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

Calendar* g_current = nullptr;

}  // namespace

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
    const std::int64_t days = FloorDiv(seconds, 86400);
    // Never negative, thanks to the floor: second -1 is day -1 with 86399 left, which reads
    // 23:59:59.
    const std::int64_t rest = seconds - days * 86400;
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    // 1970-01-01 was a Thursday.
    t.weekday = int(((days % 7) + 11) % 7);
    return t;
}

std::int64_t DateTime::UnixSeconds() const {
    // Months carry over into years first so DaysFromCivil sees 1..12.
    std::int64_t m0 = std::int64_t(month) - 1;
    // Month 13 has m0 = 12 and becomes January a year later; month 0 has m0 = -1 and becomes
    // December of the year before.
    std::int64_t y = year + FloorDiv(m0, 12);
    m0 -= FloorDiv(m0, 12) * 12;
    // The day is added as an offset from the first of the month, so day 0 or day 32 carries over
    // too.
    return (DaysFromCivil(y, unsigned(m0 + 1), 1) + day - 1) * 86400 + std::int64_t(hour) * 3600 +
           std::int64_t(minute) * 60 + second;
}

DateTime DateTime::From(int year, int month, int day, int hour, int minute, int second) {
    DateTime raw;
    raw.year = year;
    raw.month = month;
    raw.day = day;
    raw.hour = hour;
    raw.minute = minute;
    raw.second = second;
    // The trip through seconds normalises the fields and fills in the weekday.
    return FromUnixSeconds(raw.UnixSeconds());
}

DateTime DateTime::AddSeconds(std::int64_t seconds) const { return FromUnixSeconds(UnixSeconds() + seconds); }
DateTime DateTime::AddDays(std::int64_t days) const { return AddSeconds(days * 86400); }
DateTime DateTime::Date() const { return From(year, month, day); }

int DateTime::DayOfYear() const {
    return int(DaysFromCivil(year, unsigned(month), unsigned(day)) - DaysFromCivil(year, 1, 1)) + 1;
}

DateTime::Week DateTime::IsoWeek() const {
    const int isoWeekday = weekday == 0 ? 7 : weekday;  // Monday 1 ... Sunday 7
    // Friday 2021-01-01 gives (1 - 5 + 10) / 7 = 0, so it belongs to the year before; 2020-12-31,
    // a Thursday, gives (366 - 4 + 10) / 7 = 53.
    int week = (DayOfYear() - isoWeekday + 10) / 7;
    int y = year;
    if (week < 1) {
        // The last week of the year before: 53 when that year ended on a Thursday, or on a
        // Friday after a leap year's Thursday.
        --y;
        // The recursion is one level deep, since 31 December gives at least (365 - 7 + 10) / 7 =
        // 52.
        const DateTime dec31 = From(y, 12, 31);
        return {y, dec31.IsoWeek().week};
    }
    // Tuesday 2024-12-31 comes out as (366 - 2 + 10) / 7 = 53, but its week holds the first
    // Thursday of 2025, so it is week 1 of 2025.
    if (week == 53) {
        const DateTime dec31 = From(y, 12, 31);
        const int lastWeekday = dec31.weekday == 0 ? 7 : dec31.weekday;
        if (lastWeekday < 4) return {y + 1, 1};  // 31 December before Thursday: week 1 of next year
    }
    return {y, week};
}

std::string DateTime::ToText() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
}

std::optional<DateTime> DateTime::ParseText(std::string_view text) {
    // yyyy-MM-dd HH:mm:ss
    static constexpr std::string_view pattern = "dddd-dd-dd dd:dd:dd";
    if (text.size() != pattern.size()) return std::nullopt;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool digitWanted = pattern[i] == 'd';
        const bool isDigit = text[i] >= '0' && text[i] <= '9';
        if (digitWanted != isDigit || (!digitWanted && text[i] != pattern[i])) return std::nullopt;
    }
    auto num = [&](std::size_t at, std::size_t len) {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    DateTime t;
    t.year = num(0, 4);
    t.month = num(5, 2);
    t.day = num(8, 2);
    t.hour = num(11, 2);
    t.minute = num(14, 2);
    t.second = num(17, 2);
    // Checked here because From would accept 2023-02-30 and return 2 March. The month test must
    // precede DaysInMonth, which indexes a table with it.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return From(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::int64_t SecondsBetween(const DateTime& a, const DateTime& b) { return b.UnixSeconds() - a.UnixSeconds(); }

std::int64_t SecondsToNextMidnight(const DateTime& t) { return SecondsBetween(t, t.Date().AddDays(1)); }

namespace {

struct SpanParts {
    bool negative;
    std::int64_t days;
    int hours, minutes, seconds;
};

SpanParts Split(std::int64_t s) {
    SpanParts p{s < 0, 0, 0, 0, 0};
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart and
    // negating it signed would overflow.
    const std::uint64_t a = s < 0 ? std::uint64_t(0) - std::uint64_t(s) : std::uint64_t(s);
    p.days = std::int64_t(a / 86400);
    p.hours = int(a / 3600 % 24);
    p.minutes = int(a / 60 % 60);
    p.seconds = int(a % 60);
    return p;
}

}  // namespace

std::string TimeSpanText(std::int64_t seconds) {
    const SpanParts p = Split(seconds);
    char buf[48];
    // 93784 seconds have one whole day and print as "1.02:03:04"; under a day the day part is left
    // out.
    if (p.days > 0) {
        std::snprintf(buf, sizeof buf, "%s%lld.%02d:%02d:%02d", p.negative ? "-" : "", (long long)p.days, p.hours,
                      p.minutes, p.seconds);
    } else {
        std::snprintf(buf, sizeof buf, "%s%02d:%02d:%02d", p.negative ? "-" : "", p.hours, p.minutes, p.seconds);
    }
    return buf;
}

std::string TimeSpanClock(std::int64_t seconds) {
    const SpanParts p = Split(seconds);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hours, p.minutes, p.seconds);
    return buf;
}

std::string TimeSpanDays(std::int64_t seconds) {
    const SpanParts p = Split(seconds);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02lld:%02d:%02d:%02d", (long long)p.days, p.hours, p.minutes, p.seconds);
    return buf;
}

Calendar& Calendar::Current() {
    if (g_current) return *g_current;
    // A day that never ends: tests and tools that wire no clock never see the wall clock.
    static FixedCalendar unwired;
    return unwired;
}

// The pointer is not owned, so the clock must outlive its use here; null brings the fixed one
// back.
void Calendar::SetCurrent(Calendar* c) { g_current = c; }

}  // namespace engine
