/*
 * Pins down the date arithmetic, the text forms of dates and time spans, the replaceable clock and
 * the seeded random source. The date tests build values with DateTime::From and compare them with
 * known calendar facts, above all around leap days and year ends. The clock test swaps a
 * process-wide current calendar and puts it back before it ends, so later tests don't see the
 * fixed one.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/Calendar.h"
#include "platform/Random.h"

using engine::DateTime;

// An ISO week belongs to the year that holds its Thursday, so week year and calendar year can
// differ either way. Monday 2024-12-30 has its Thursday on 2025-01-02, giving week 1 of 2025;
// Sunday 2021-01-03 has its Thursday on 2020-12-31, giving week 53 of 2020.
TEST(Calendar, IsoWeeksAcrossYearBoundaries) {
    struct Case {
        int y, m, d;
        int weekYear, week;
    } cases[] = {
        {2020, 12, 31, 2020, 53}, {2021, 1, 3, 2020, 53}, {2021, 1, 4, 2021, 1},  {2024, 12, 30, 2025, 1},
        {2024, 12, 29, 2024, 52}, {2026, 1, 1, 2026, 1},  {2027, 1, 1, 2026, 53}, {2022, 1, 2, 2021, 52},
        {2008, 12, 29, 2009, 1},  {2010, 1, 3, 2009, 53}, {2024, 5, 15, 2024, 20}, {1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        DateTime::Week w = DateTime::From(c.y, c.m, c.d, 12).IsoWeek();
        EXPECT_EQ(w.year, c.weekYear) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(w.week, c.week) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(Calendar, WeekdaysAndArithmetic) {
    // 2021-01-04 was a Monday, 2024-02-29 a Thursday, 0001-01-01 a Monday.
    EXPECT_EQ(DateTime::From(2021, 1, 4).weekday, 1);
    EXPECT_EQ(DateTime::From(2024, 2, 29).weekday, 4);
    EXPECT_EQ(DateTime::Min().weekday, DateTime::From(1, 1, 1).weekday);
    EXPECT_EQ(DateTime::From(1, 1, 1).weekday, 1);

    EXPECT_EQ(DateTime::From(2024, 2, 28, 23, 59, 59).AddSeconds(1), DateTime::From(2024, 2, 29));
    EXPECT_EQ(DateTime::From(2023, 12, 31).AddDays(1), DateTime::From(2024, 1, 1));
    EXPECT_EQ(DateTime::From(2024, 3, 1).AddDays(-1).day, 29);
    // From carries fields that are out of range instead of refusing them: month 13 becomes January
    // of the next year, and second -1 borrows back into the previous day. ParseText, tested below,
    // rejects such values.
    EXPECT_EQ(DateTime::From(2024, 13, 1), DateTime::From(2025, 1, 1));
    EXPECT_EQ(DateTime::From(2024, 1, 1, 0, 0, -1), DateTime::From(2023, 12, 31, 23, 59, 59));
    EXPECT_EQ(DateTime::From(2024, 12, 31).DayOfYear(), 366);
    EXPECT_EQ(DateTime::From(2023, 12, 31).DayOfYear(), 365);

    // Day count from the daily tournament's zero day.
    const DateTime zero = DateTime::From(2022, 4, 7);
    // 269 days are left in 2022 from 7 April up to New Year, then 365 in 2023 and 366 in 2024,
    // which makes 1000.
    EXPECT_EQ(engine::SecondsBetween(zero, DateTime::From(2025, 1, 1)) / 86400, 1000);
    // 634 days lead up to 2024-01-01 and 135 more to 15 May; the integer division drops the 13:45.
    EXPECT_EQ(engine::SecondsBetween(zero, DateTime::From(2024, 5, 15, 13, 45)) / 86400, 769);

    EXPECT_EQ(engine::SecondsToNextMidnight(DateTime::From(2024, 5, 15, 23, 59, 59)), 1);
    // At midnight itself the wait is a whole day, not zero.
    EXPECT_EQ(engine::SecondsToNextMidnight(DateTime::From(2024, 5, 15)), 86400);
    EXPECT_EQ(DateTime::From(2024, 5, 15, 13, 45, 10).Date(), DateTime::From(2024, 5, 15));
    EXPECT_LT(DateTime::Min(), DateTime::From(1970, 1, 1));
    EXPECT_EQ(DateTime::FromUnixSeconds(0), DateTime::From(1970, 1, 1));
    EXPECT_EQ(DateTime::From(2026, 12, 23, 1, 37, 14).UnixSeconds(), 1797989834);
}

TEST(Calendar, TextReadsBackWhatItWrites) {
    for (const DateTime& t : {DateTime::From(2026, 12, 23, 1, 37, 14), DateTime::Min(), DateTime::From(9999, 12, 31, 23, 59, 59),
                              DateTime::From(2024, 2, 29, 0, 0, 0)}) {
        auto back = DateTime::ParseText(t.ToText());
        ASSERT_TRUE(back) << t.ToText();
        EXPECT_EQ(*back, t);
        // The weekday is not part of the text, so reading has to work it out again from the date.
        EXPECT_EQ(back->weekday, t.weekday);
    }
    EXPECT_EQ(DateTime::From(2026, 12, 23, 1, 37, 14).ToText(), "2026-12-23 01:37:14");
    EXPECT_EQ(DateTime::Min().ToText(), "0001-01-01 00:00:00");
    // Reading is strict: fixed-width fields, a space between date and time, nothing after the
    // seconds, and a date that exists. 2023-02-29 fails because 2023 is no leap year.
    for (const char* bad : {"", "2026-12-23", "2026-12-23 1:37:14", "2026-13-01 00:00:00", "2023-02-29 00:00:00",
                            "2026-12-23 24:00:00", "2026-12-23T01:37:14", "2026-12-23 01:37:14 ", "0000-01-01 00:00:00",
                            "20a6-12-23 01:37:14"}) {
        EXPECT_FALSE(DateTime::ParseText(bad)) << bad;
    }
}

TEST(Calendar, TimeSpanTexts) {
    struct Case {
        long long seconds;
        const char* standard;
        const char* clock;
        const char* days;
    } cases[] = {
        {0, "00:00:00", "00:00:00", "00:00:00:00"},
        {7 * 3600 + 5 * 60 + 9, "07:05:09", "07:05:09", "00:07:05:09"},
        {86400 + 2 * 3600 + 3 * 60 + 4, "1.02:03:04", "02:03:04", "01:02:03:04"},
        {-5, "-00:00:05", "00:00:05", "00:00:00:05"},
        {-(86400 + 1), "-1.00:00:01", "00:00:01", "01:00:00:01"},
        {123LL * 86400, "123.00:00:00", "00:00:00", "123:00:00:00"},
    };
    // The three forms treat the same span differently. For -86401 the standard text keeps sign and
    // day count (-1.00:00:01), the clock drops both (00:00:01), and the days form drops the sign
    // but keeps the day, padded to two digits (01:00:00:01).
    for (const Case& c : cases) {
        EXPECT_EQ(engine::TimeSpanText(c.seconds), c.standard) << c.seconds;
        EXPECT_EQ(engine::TimeSpanClock(c.seconds), c.clock) << c.seconds;
        EXPECT_EQ(engine::TimeSpanDays(c.seconds), c.days) << c.seconds;
    }
}

TEST(Calendar, CurrentIsReplaceable) {
    engine::FixedCalendar fixed(DateTime::From(2024, 12, 31, 23, 59, 0));
    engine::Calendar::SetCurrent(&fixed);
    // Advancing after SetCurrent still shows through Current(), so the calendar is used in place
    // and must outlive its time as the current one. That is why it is taken out again with null
    // before this local goes away.
    fixed.Advance(60);
    EXPECT_EQ(engine::Calendar::Current().Now(), DateTime::From(2025, 1, 1));
    engine::Calendar::SetCurrent(nullptr);
    EXPECT_GE(engine::Calendar::Current().Now().year, 2024);
}

TEST(Random, SeededRangeIsRepeatableAndCoversTheRange) {
    engine::Random a(42), b(42), c(43);
    std::vector<int> fromA, fromB, fromC;
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        fromA.push_back(a.Range(0, 9));
        fromB.push_back(b.Range(0, 9));
        fromC.push_back(c.Range(0, 9));
        seen.insert(fromA.back());
    }
    EXPECT_EQ(fromA, fromB);
    EXPECT_NE(fromA, fromC);
    // The upper bound is exclusive: Range(0, 9) yields 0 to 8. An empty or reversed range yields
    // its lower bound, as the next two checks show.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        int v = a.Range(-3, -1);
        EXPECT_TRUE(v == -3 || v == -2) << v;
        // The width of this range is 2^32 - 1, too large for a 32-bit int, so a plain int
        // subtraction inside Range would overflow.
        int w = a.Range(INT32_MIN, INT32_MAX);
        EXPECT_LT(w, INT32_MAX);
    }
}
