#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar date and wall-clock time, seconds precision, years 1 to 9999. Arithmetic is
// on the wall clock (a day is always 86400 s), the way the game counts days.
struct DateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    // 0 = Sunday ... 6 = Saturday; kept in step with the date by every constructor below.
    int weekday = 1;

    // Out-of-range fields carry over (month 13 is January of the next year, second -1 the last
    // second of the day before).
    static DateTime From(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // 0001-01-01 00:00:00, the earliest representable moment.
    static DateTime Min() { return {}; }
    static DateTime FromUnixSeconds(std::int64_t seconds);
    std::int64_t UnixSeconds() const;

    DateTime AddSeconds(std::int64_t seconds) const;
    DateTime AddDays(std::int64_t days) const;
    // Midnight at the start of this day.
    DateTime Date() const;
    // 1..366
    int DayOfYear() const;

    // ISO 8601 week: weeks start on Monday and week 1 holds the year's first Thursday, so the
    // first days of January can belong to the last week of the year before.
    struct Week {
        int year;
        int week;
    };
    Week IsoWeek() const;

    // "yyyy-MM-dd HH:mm:ss", read back exactly by ParseText.
    std::string ToText() const;
    // Only the exact format above, with valid fields; nothing otherwise.
    static std::optional<DateTime> ParseText(std::string_view text);

    friend bool operator==(const DateTime& a, const DateTime& b) { return a.UnixSeconds() == b.UnixSeconds(); }
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
        return a.UnixSeconds() <=> b.UnixSeconds();
    }
};

// b - a in seconds.
std::int64_t SecondsBetween(const DateTime& a, const DateTime& b);
// Seconds from t to the next local midnight (86400 at midnight itself).
std::int64_t SecondsToNextMidnight(const DateTime& t);

// Time spans, in whole seconds.
// Standard form: "[-][d.]hh:mm:ss", e.g. "07:05:09", "1.02:03:04", "-00:00:05".
std::string TimeSpanText(std::int64_t seconds);
// "hh:mm:ss" of the span's hours within the day, no sign and no days.
std::string TimeSpanClock(std::int64_t seconds);
// "dd:hh:mm:ss", days at least two digits, no sign.
std::string TimeSpanDays(std::int64_t seconds);

// The device clock.
class Calendar {
public:
    virtual ~Calendar() = default;
    virtual DateTime Now() const = 0;

    // The clock game code uses: a fixed moment until the app or a test sets another.
    static Calendar& Current();
    static void SetCurrent(Calendar* c);
};

// A clock that shows what a test sets.
class FixedCalendar : public Calendar {
public:
    explicit FixedCalendar(DateTime now = DateTime::From(2024, 1, 1)) : now_(now) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }
    void Advance(std::int64_t seconds) { now_ = now_.AddSeconds(seconds); }

private:
    DateTime now_;
};

}  // namespace engine
