// The home screen left alone: how long the window may sleep on it, and what it shows where
// Continue and Restart stand.
#include <cmath>
#include <limits>

#include "MenuTestSupport.h"
#include "platform/Calendar.h"

using namespace menutest;

namespace {
const char* kCountdown = "MenuDialog/HomeTab/DailyTasks/TaskWindow/Timer";
const char* kRow = "MenuDialog/HomeTab/ContinueRow";
}  // namespace

class HomeAtRest : public Menus {
protected:
    // As the window does: sleep as long as the engine allows (with the calendar going on), wake.
    double SleepAndWake() {
        double due = engine->SecondsUntilDue();
        if (std::isfinite(due)) {
            calendar.Advance(static_cast<std::int64_t>(std::ceil(due)));
            engine->StepAfterSleep(due + 0.001, due);
        }
        return due;
    }
    std::string CountdownNow() { return engine::TimeSpanClock(engine::SecondsToNextMidnight(calendar.Now())); }
};

TEST_F(HomeAtRest, TheLoopWakesOnceAShownSecondAndNotAtAllBehindThePage) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    engine->RunFor(2.5);
    // In play the clock's next second is the deadline, as before.
    EXPECT_GT(engine->SecondsUntilDue(), 0.0);
    EXPECT_LE(engine->SecondsUntilDue(), 1.0 + 1e-6);

    // Home over the paused game, and the next run's home of a returning player.
    for (bool nextRun : {false, true}) {
        SCOPED_TRACE(nextRun ? "a returning player's home" : "home over a paused game");
        if (nextRun) Start();
        else menu->PauseGame();
        engine->RunFor(1.0);
        ASSERT_TRUE(Shown(kCountdown));
        for (int second = 0; second < 3; ++second) {
            double due = SleepAndWake();
            EXPECT_GT(due, 0.5) << "no waking four times a second";
            EXPECT_LE(due, 1.0 + 1e-6);
            EXPECT_EQ(TextOf(kCountdown), CountdownNow()) << "each wake-up shows the next second";
        }
    }

    // Behind the settings page nothing shown changes: the loop sleeps until the player acts.
    Press("MenuDialog/HomeTab/TitleRow/Settings");
    ASSERT_TRUE(Shown("SettingsPanel"));
    Frame();
    EXPECT_TRUE(std::isinf(engine->SecondsUntilDue()));
    calendar.Advance(95);
    engine->StepAfterSleep(95, std::numeric_limits<double>::infinity());
    Press("SettingsPanel/TitleBar/Back");
    ASSERT_FALSE(Shown("SettingsPanel"));
    EXPECT_EQ(TextOf(kCountdown), CountdownNow()) << "up to date in the frame the page closed";
    EXPECT_NEAR(engine->SecondsUntilDue(), 1.0, 0.02);
}

TEST_F(HomeAtRest, TheHomeScreenNeverShowsAnEmptySlotWhereContinueAndRestartStand) {
    MarkFirstRunDone();
    Start();
    menu->StartGame(0);
    Frame();
    // Paused in the board's first second: the clock is still at 0, so neither is offered, and
    // New game moves up to where they stood.
    menu->PauseGame();
    Frame();
    ASSERT_EQ(GameManager::GameTime(), 0.0f);
    EXPECT_FALSE(Shown(kRow));
    const float cardBottom = Find("MenuDialog/HomeTab/PlayerCard")->WorldRect().y + Find("MenuDialog/HomeTab/PlayerCard")->Size().y;
    const float newGameTop = Find("MenuDialog/HomeTab/NewGame")->WorldRect().y;
    EXPECT_NEAR(newGameTop - cardBottom, 50, 0.5) << "one gap between the player card and New game";

    // Played a little: both, side by side, in the row's width.
    menu->ResumeGame();
    engine->RunFor(2.5);
    menu->PauseGame();
    Frame();
    ASSERT_TRUE(Shown(kRow));
    engine::Rect row = Find(kRow)->WorldRect();
    engine::Rect cont = Find(std::string(kRow) + "/Continue")->WorldRect();
    engine::Rect restart = Find(std::string(kRow) + "/Restart")->WorldRect();
    EXPECT_TRUE(Shown(std::string(kRow) + "/Continue"));
    EXPECT_NEAR(restart.x + restart.w, row.x + row.w, 0.5);
    EXPECT_NEAR(restart.w, restart.h, 0.5) << "Restart is a square beside Continue";
    EXPECT_LT(cont.x + cont.w, restart.x);

    // A weekly game, which the menu never continues: Copy and Print from the row's start, and
    // Restart takes the rest of it.
    WeeklyTournaments::SetisTournamentGame(2);
    menu->ResumeGame();
    engine->RunFor(1.5);
    menu->PauseGame();
    Frame();
    EXPECT_FALSE(Shown(std::string(kRow) + "/Continue"));
    engine::Rect tools = Find(std::string(kRow) + "/PuzzleTools")->WorldRect();
    restart = Find(std::string(kRow) + "/Restart")->WorldRect();
    EXPECT_NEAR(tools.x, row.x, 0.5);
    EXPECT_NEAR(restart.x + restart.w, row.x + row.w, 0.5);
    EXPECT_NEAR(restart.x - (tools.x + tools.w), 20, 0.5) << "one gap between the tools and Restart";
    // Back to a tab that shows Continue again: it comes back beside a square Restart.
    Press("MenuDialog/NavBar/Tab1");
    Press("MenuDialog/NavBar/Tab0");
    Frame();
    ASSERT_TRUE(Shown(std::string(kRow) + "/Continue"));
    restart = Find(std::string(kRow) + "/Restart")->WorldRect();
    EXPECT_NEAR(restart.w, restart.h, 0.5);
}
