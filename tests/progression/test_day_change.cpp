// The day change, driven by the test clock: one midnight makes one day change, whichever path
// finds it.
#include "RewardsFixture.h"

using engine::DateTime;

namespace {

// A player whose day 2024-03-14 is counted, with some of it done.
void StoreAFifthDay(engine::KeyValueStore& s) {
    s.SetString("PrevDay", "2024-03-15 00:00:00");
    s.SetInt("DayInGame", 5);
    s.SetInt("dailyLevelCompleate", 2);
    s.SetInt("dailyLevelCompleateWithoutMistakes", 1);
    s.SetInt("dailyExp", 600);
    s.SetString("giveReward", "True");
}

}  // namespace

class DayChange : public Rewards {
protected:
    void ExpectNewDay(int dayInGame, const std::string& prevDay) {
        EXPECT_EQ(Achievements::DayInGame, dayInGame);
        EXPECT_EQ(StoredInt("DayInGame"), dayInGame);
        EXPECT_EQ(StoredText("PrevDay"), prevDay);
        EXPECT_EQ(StoredText("giveReward"), "False");
        for (const char* key : {"dailyLevelCompleate", "dailyLevelCompleateWithoutMistakes", "dailyExp"})
            EXPECT_EQ(StoredInt(key), 0) << key;
        EXPECT_EQ(DailyTask::_dailyLevelCompleate + DailyTask::_dailyLevelCompleateWithoutMistakes + DailyTask::_dailyExp, 0);
    }
    // Seconds of the clock and of the game together, as a device runs.
    void Live(int seconds) {
        for (int s = 0; s < seconds; ++s) {
            calendar.Advance(1);
            engine->RunFor(1.0);
        }
    }
};

TEST_F(DayChange, AFreshStartIsANewDay) {
    StartReturning();
    ExpectNewDay(1, "2024-03-15 00:00:00");
    EXPECT_TRUE(Achievements::achievements[6][0]);
    EXPECT_EQ(LogCount("check"), 2);  // the achievements' load, then the daily tasks' start
    EXPECT_EQ(LogCount("new day"), 1);
    EXPECT_EQ(LogCount("AchievementEarned section persistence"), 1);
}

TEST_F(DayChange, AStartOnTheSameDayChangesNothing) {
    StoreAFifthDay(*store);
    StartReturning();
    EXPECT_EQ(Achievements::DayInGame, 5);
    EXPECT_EQ(DailyTask::_dailyLevelCompleate, 2);
    EXPECT_EQ(StoredText("giveReward"), "True");
    EXPECT_EQ(LogCount("new day"), 0);
    // The gift taken today shows as taken.
    EXPECT_EQ(DailyView()._taskWindow->GetImage()->GetColor(), DailyTaskView::kCompletedWindow);
    EXPECT_FALSE(DailyView()._getSticker->ActiveSelf());
}

TEST_F(DayChange, AcrossMidnightWithTheTaskViewOpenTheDayChangesOnce) {
    StoreAFifthDay(*store);
    calendar.Set(DateTime::From(2024, 3, 14, 23, 59, 50));
    StartReturning();
    ToHome();
    engine::Node* timer = Find("DailyTasks/TaskWindow/Timer");
    ASSERT_TRUE(timer && timer->ActiveInHierarchy());
    EXPECT_EQ(Text(timer), "00:00:10");
    Live(20);
    ExpectNewDay(6, "2024-03-16 00:00:00");
    EXPECT_EQ(LogCount("new day"), 1);
    EXPECT_EQ(Text(timer), "23:59:50");
    EXPECT_EQ(Text(DailyView()._numberOfActionsText[1]), "0/3");
    // Neither a return to the foreground nor the next start counts it again.
    engine->SetBackground(true);
    engine->SetBackground(false);
    Live(5);
    StartReturning();
    EXPECT_EQ(Achievements::DayInGame, 6);
    EXPECT_EQ(LogCount("new day"), 1);
}

TEST_F(DayChange, AClockThatJumpsPastMidnightIsCaughtByTheNextPass) {
    StoreAFifthDay(*store);
    calendar.Set(DateTime::From(2024, 3, 14, 23, 59, 50));
    StartReturning();
    ToHome();
    calendar.Set(DateTime::From(2024, 3, 15, 0, 0, 30));  // no pass saw the last second
    engine->RunFor(1.5);
    ExpectNewDay(6, "2024-03-16 00:00:00");
    Live(3);
    EXPECT_EQ(LogCount("new day"), 1);
}

TEST_F(DayChange, ADaySpentInTheBackgroundIsFoundOnTheReturn) {
    StoreAFifthDay(*store);
    StartReturning();
    engine->SetBackground(true);
    calendar.Advance(24 * 3600);
    engine->SetBackground(false);
    ExpectNewDay(6, "2024-03-16 00:00:00");
    EXPECT_EQ(Text(DailyView()._numberOfActionsText[1]), "0/3");
}

TEST_F(DayChange, AKillAtTheLastSecondBeforeMidnightGivesOneDayChange) {
    for (bool viewOpen : {true, false}) {
        SCOPED_TRACE(viewOpen ? "the tick changed the day, then the kill" : "killed before any tick");
        FreshStore();
        log.Clear();
        StoreAFifthDay(*store);
        calendar.Set(DateTime::From(2024, 3, 14, 23, 59, 57));
        StartReturning();
        if (viewOpen) {
            ToHome();
            Live(2);  // the pass at 23:59:59 changes the day
            EXPECT_EQ(Achievements::DayInGame, 6);
        }
        // Killed: no trip to the background, no quit. The next start is after midnight.
        calendar.Set(DateTime::From(2024, 3, 15, 0, 0, 5));
        StartReturning();
        ToHome();
        Live(3);
        ExpectNewDay(6, "2024-03-16 00:00:00");
        EXPECT_EQ(LogCount("new day"), 1);
    }
}

TEST_F(DayChange, PrevDayIsStoredInOneFormatAndEarlierCultureFormatsStillRead) {
    struct Case {
        const char* text;
        std::optional<DateTime> when;
    } cases[] = {
        {"2024-03-15 00:00:00", DateTime::From(2024, 3, 15)},
        {"3/15/2024 12:00:00 AM", DateTime::From(2024, 3, 15)},
        {"3/15/2024 12:00:00 PM", DateTime::From(2024, 3, 15, 12)},
        {"3/5/2024 1:02:03 p.m.", DateTime::From(2024, 3, 5, 13, 2, 3)},
        {"15.03.2024 0:00:00", DateTime::From(2024, 3, 15)},
        {"15/03/2024 00:00:00", DateTime::From(2024, 3, 15)},
        {"03/15/2024 00:00:00", DateTime::From(2024, 3, 15)},  // only the month-first order is a date
        {"2024/03/15 0:00:00", DateTime::From(2024, 3, 15)},
        {"15-03-2024 00:00", DateTime::From(2024, 3, 15)},
        {"15.03.2024", DateTime::From(2024, 3, 15)},
        {"31.02.2024 0:00:00", std::nullopt},
        {"13/25/2024 00:00:00", std::nullopt},
        {"3/15/2024 13:00:00 PM", std::nullopt},
        {"tomorrow", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = CheckDay::ParseStored(c.text);
        ASSERT_EQ(got.has_value(), c.when.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->ToText(), c.when->ToText()) << c.text;
        }
    }

    // A culture-formatted value of today's end is today's end: no new day at the start, and the
    // next day change writes the fixed format.
    StoreAFifthDay(*store);
    store->SetString("PrevDay", "3/15/2024 12:00:00 AM");
    StartReturning();
    EXPECT_EQ(Achievements::DayInGame, 5);
    calendar.Advance(24 * 3600);
    engine->SetBackground(true);
    engine->SetBackground(false);
    ExpectNewDay(6, "2024-03-16 00:00:00");
}
