// Tournament days, weeks, puzzles and countdowns from the server clock.
#include <gtest/gtest.h>

#include "online/TournamentDates.h"
#include "platform/Localization.h"
#include "support/Headless.h"

using engine::DateTime;

namespace {

// The time of day is dropped, so 23:59:59 still belongs to its own day. From 2022-04-07 to
// 2024-04-07 is 731 days, one of them a leap day, and 38 more reach 15 May: 769.
TEST(TournamentDates, DayNumbersCountWholeDaysFromTheZeroDay) {
    struct Case {
        DateTime t;
        int day;
    };
    // The last row lies a day and a half before the zero day, and its distance is cut to 1,
    // neither rounded to 2 nor negative.
    for (const Case& c : std::vector<Case>{{DateTime::From(2022, 4, 7), 0},
                                           {DateTime::From(2022, 4, 7, 23, 59, 59), 0},
                                           {DateTime::From(2022, 4, 8), 1},
                                           {DateTime::From(2024, 5, 15, 13, 45), 769},
                                           {DateTime::From(2025, 1, 1), 1000},
                                           // Before the zero day the distance counts, as after it.
                                           {DateTime::From(2022, 4, 5, 12), 1}})
        EXPECT_EQ(tournament::DayNumber(c.t), c.day) << c.t.ToText();
}

TEST(TournamentDates, ThePuzzleOfTheDayComesFromTheDate) {
    struct Case {
        DateTime t;
        int difficulty, level;
    };
    // The expected values are written out rather than computed, so a changed mapping from date to
    // puzzle shows up here.
    for (const Case& c : std::vector<Case>{{DateTime::From(2024, 5, 15), 0, 580},
                                           {DateTime::From(2022, 4, 7), 1, 530},
                                           {DateTime::From(2025, 1, 1), 3, 428}}) {
        EXPECT_EQ(tournament::DailyDifficulty(c.t), c.difficulty) << c.t.ToText();
        EXPECT_EQ(tournament::DailyLevel(c.t), c.level) << c.t.ToText();
    }
    // The six levels are consecutive and, on both dates tried here, start one past the daily
    // level: 580 for the day, 581 to 586 for the week.
    auto week = tournament::WeeklyLevels(DateTime::From(2024, 5, 15));
    EXPECT_EQ(week, (std::array<int, 6>{581, 582, 583, 584, 585, 586}));
    EXPECT_EQ(tournament::WeeklyLevels(DateTime::From(2022, 4, 7)).front(), 531);
    // Paired by index with WeeklyLevels: the third game on 2024-05-15 is level 583 at difficulty
    // 1.
    EXPECT_EQ(tournament::kWeeklyDifficulty, (std::array<int, 6>{0, 0, 1, 2, 2, 3}));
}

TEST(TournamentDates, TodayLastsUntilMidnightOfTheServerDay) {
    const DateTime evening = DateTime::From(2024, 5, 15, 23, 59, 59);
    // The day number of 2024-05-15 is 769, so its last second still matches; one second later the
    // number is 770.
    EXPECT_TRUE(tournament::IsToday(evening, 769));
    EXPECT_FALSE(tournament::IsToday(evening, 768));
    EXPECT_FALSE(tournament::IsToday(DateTime::From(2024, 5, 16), 769));
}

// An id is the ISO week's year times 100 plus the week: 2024 and week 20 give 202420. Around New
// Year that year can differ from the date's own.
TEST(TournamentDates, WeekIdsCarryTheirYear) {
    struct Case {
        DateTime t;
        int id;
    };
    for (const Case& c : std::vector<Case>{{DateTime::From(2024, 5, 15), 202420},
                                           // 2021-01-03 is a Sunday of the last week of 2020 (53).
                                           {DateTime::From(2021, 1, 3), 202053},
                                           {DateTime::From(2021, 1, 4), 202101},
                                           // 2024-12-30 is a Monday of week 1 of 2025.
                                           {DateTime::From(2024, 12, 30), 202501},
                                           {DateTime::From(2023, 12, 25), 202352},
                                           {DateTime::From(2024, 12, 23), 202452}})
        EXPECT_EQ(tournament::WeekId(c.t), c.id) << c.t.ToText();
    // Week 52 of one year is not this week in week 1 of the next.
    EXPECT_FALSE(tournament::IsThisWeek(DateTime::From(2025, 1, 1), 202452));
    EXPECT_TRUE(tournament::IsThisWeek(DateTime::From(2025, 1, 1), 202501));
    // Both dates are the Monday of a week 52, which a bare week number could not tell apart.
    EXPECT_NE(tournament::WeekId(DateTime::From(2023, 12, 25)), tournament::WeekId(DateTime::From(2024, 12, 23)));
}

TEST(TournamentDates, TheWeeklyCountdownRunsToTheNextMonday) {
    EXPECT_EQ(tournament::SecondsToNextMonday(DateTime::From(2024, 5, 19, 23)), 3600);  // a Sunday
    // At Monday midnight a full week remains, not 0, because the target is the Monday after the
    // given moment.
    EXPECT_EQ(tournament::SecondsToNextMonday(DateTime::From(2024, 5, 20)), 7 * 86400);  // a Monday
    // Wednesday 13:45 plus four days is Sunday 13:45, and 10 h 15 min more reach Monday.
    EXPECT_EQ(engine::TimeSpanDays(tournament::SecondsToNextMonday(DateTime::From(2024, 5, 15, 13, 45))), "04:10:15:00");
    EXPECT_EQ(engine::SecondsToNextMidnight(DateTime::From(2024, 5, 15, 13, 45)), 10 * 3600 + 15 * 60);
    EXPECT_EQ(engine::TimeSpanText(-5), "-00:00:05");
}

TEST(TournamentDates, HistoriesAndNumbers) {
    // A history holds one decimal digit per game, so its length is the number of games. Zero means
    // no games and must not count as one digit.
    EXPECT_EQ(tournament::HistoryDigits(0), 0);
    EXPECT_EQ(tournament::HistoryDigits(1), 1);
    EXPECT_EQ(tournament::HistoryDigits(112), 3);
    EXPECT_EQ(tournament::HistoryDigits(111111), 6);
    EXPECT_EQ(tournament::ParseNumber("-250"), -250);
    // The whole text has to be a number; a valid start such as 12 is not enough.
    EXPECT_EQ(tournament::ParseNumber("12a"), std::nullopt);
    EXPECT_EQ(tournament::ParseNumber(""), std::nullopt);
}

}  // namespace

// With the game's string tables, which give the units.
class Countdown : public support::Headless {};

// Leading zero units are dropped, the first unit shown is unpadded and later ones take two digits.
// Once days appear the seconds go, so the 9 s of the first case vanish. Negative spans show as
// zero.
TEST_F(Countdown, NamesItsUnits) {
    const struct {
        std::int64_t seconds;
        const char* en;
        const char* ru;
    } cases[] = {
        {4 * 86400 + 10 * 3600 + 15 * 60 + 9, "4\u00A0d 10\u00A0h 15\u00A0min", "4\u00A0д 10\u00A0ч 15\u00A0мин"},
        {10 * 3600 + 5 * 60 + 9, "10\u00A0h 05\u00A0min 09\u00A0s", "10\u00A0ч 05\u00A0мин 09\u00A0с"},
        {86400, "1\u00A0d 00\u00A0h 00\u00A0min", "1\u00A0д 00\u00A0ч 00\u00A0мин"},
        {61, "1\u00A0min 01\u00A0s", "1\u00A0мин 01\u00A0с"},
        {59, "59\u00A0s", "59\u00A0с"},
        {0, "0\u00A0s", "0\u00A0с"},
        {-5, "0\u00A0s", "0\u00A0с"},
    };
    for (const auto& c : cases) {
        // CountdownText takes no locale argument and follows the selected one, so each case
        // selects before it formats.
        engine::Localization::Current().SelectLocale("en");
        EXPECT_EQ(tournament::CountdownText(c.seconds), c.en) << c.seconds;
        engine::Localization::Current().SelectLocale("ru");
        EXPECT_EQ(tournament::CountdownText(c.seconds), c.ru) << c.seconds;
    }
    // EXPECT does not leave the loop on a failure, so a wrong text cannot skip this return to
    // English.
    engine::Localization::Current().SelectLocale("en");
}
