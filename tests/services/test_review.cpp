// The review prompt after a win, at most once every seven days, and the push messages' log lines.
#include "menus/MenuTestSupport.h"
#include "play/Player.h"
#include "services/LeaveReview.h"
#include "services/Notification.h"

using namespace menutest;
using engine::DateTime;

namespace {

class Review : public Menus {
protected:
    // A returning player wins an ordinary game.
    void Win() {
        StartGame(0);
        WinByTaps();
        // Gives the completion dialog time to come up, since the callers look for it or press its
        // buttons right after this.
        engine->RunFor(1.5);
    }
    bool PanelShown() { return Shown("ReviewPanel"); }
    // The player leaves the completion dialog for the menu and closes the notice a new level brings.
    void LeaveTheDialog() {
        Press("GameCompleted/Card/Buttons/Menu");
        Frame();
        // Not every win brings a new level, so the notice is closed only if it is there. It has to
        // go first, because the review panel waits behind it.
        if (Shown("NewLevelPanel")) Press("NewLevelPanel/Card/Close");
        Frame();
    }
    // Counting the analytics events also reveals a showing that the panel's current visibility
    // would no longer tell.
    int Shows() {
        int n = 0;
        for (const auto& r : analytics.Records()) n += r.name == "LeaveFeedbackShow";
        return n;
    }
};

}  // namespace

TEST_F(Review, TheFirstWinShowsThePanelAndAWeekPassesBeforeTheNext) {
    MarkFirstRunDone();
    calendar.Set(DateTime::From(2024, 3, 14, 10, 0, 0));
    Start();
    Win();
    // The calendar moves one minute between the win at 10:00:00 and the showing. The stored
    // 10:01:00 can thus only be the time of the showing.
    calendar.Advance(60);
    // One panel at a time: the completion dialog, then the level-one notice, then the review.
    ASSERT_TRUE(Shown("GameCompleted"));
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Shows(), 0);
    Press("GameCompleted/Card/Buttons/Menu");
    Frame();
    ASSERT_TRUE(Shown("NewLevelPanel"));
    EXPECT_FALSE(PanelShown()) << "behind the level notice";
    Press("NewLevelPanel/Card/Close");
    Frame();
    ASSERT_TRUE(PanelShown());
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_EQ(Shows(), 1);
    EXPECT_EQ(store->GetString("LastReview"), "2024-03-14 10:01:00") << "when it showed";
    Press("ReviewPanel/Card/Content/Later");
    EXPECT_FALSE(PanelShown());
    EXPECT_TRUE(menu->IsMenuShowing());

    // The steps sit on both sides of the limit: 6 * 86400 + 77760 is 596160 seconds, or 6.9 days,
    // and 7 * 86400 is 604800, exactly seven. The panel is due at exactly seven days, not only
    // after them.
    struct Step {
        std::int64_t after;  // seconds since the last showing
        bool shown;
    } steps[] = {{6 * 86400 + 77760, false}, {7 * 86400, true}};  // 6.9 days, then 7.0
    for (const Step& s : steps) {
        // Both steps count from the first showing, not from each other, so the second lands on
        // 2024-03-21 10:01:00.
        calendar.Set(DateTime::From(2024, 3, 14, 10, 1, 0).AddSeconds(s.after));
        Win();
        LeaveTheDialog();
        EXPECT_EQ(PanelShown(), s.shown) << s.after / 86400.0 << " days";
        if (PanelShown()) Press("ReviewPanel/Card/Content/Later");
    }
    // The win at 6.9 days added no event; the two showings are the first one and the one after
    // seven days.
    EXPECT_EQ(Shows(), 2);
    EXPECT_EQ(store->GetString("LastReview"), "2024-03-21 10:01:00");
}

TEST_F(Review, OverANewBoardThePanelPausesTheGame) {
    MarkFirstRunDone();
    PlayerStats::lvl(2);  // no level notice from this win
    Start();
    Win();
    ASSERT_FALSE(PanelShown());
    // Going straight to a new game skips the menu, so the panel comes up over a fresh board whose
    // clock would otherwise run.
    Press("GameCompleted/Card/Buttons/NewGame");
    Frame();
    ASSERT_TRUE(PanelShown());
    EXPECT_TRUE(GameManager::IsGamePause());
    // Read while paused, this value must hold through the three seconds below and be passed once
    // the panel is closed.
    float clock = GameManager::GameTime();
    engine->RunFor(3.0);
    EXPECT_FLOAT_EQ(GameManager::GameTime(), clock) << "the clock waits behind the panel";
    Press("ReviewPanel/Card/Content/Later");
    engine->RunFor(2.0);
    EXPECT_FALSE(GameManager::IsGamePause());
    EXPECT_GT(GameManager::GameTime(), clock);
}

TEST_F(Review, ThePanelsControls) {
    MarkFirstRunDone();
    Start();
    Win();
    LeaveTheDialog();
    ASSERT_TRUE(PanelShown());
    Press("ReviewPanel/Card/Content/Rate");
    EXPECT_FALSE(PanelShown());
    ASSERT_EQ(browser.opened.size(), 1u);
    // The address comes from the settings, so the test holds for whatever store page is configured
    // there.
    EXPECT_EQ(browser.opened[0], engine::Settings::Current().StoreUrl());
    EXPECT_EQ(analytics.Names().back(), "LeaveFeedbackClick");

    // "Don't ask again": no win ever shows it again, and the date stays.
    store->DeleteKey("LastReview");
    // With the date deleted, the review counts as never shown and is due again at once. That it
    // does appear shows that pressing Rate does not end the prompts for good.
    Win();
    LeaveTheDialog();
    ASSERT_TRUE(PanelShown());
    std::string shownAt = store->GetString("LastReview");
    Press("ReviewPanel/Card/Content/Never");
    EXPECT_EQ(store->GetString("ReviewIsNeed"), "False");
    // Thirty days are well past the seven-day wait, so only the stored "False" can keep the panel
    // away now.
    calendar.Advance(30 * 86400);
    Win();
    LeaveTheDialog();
    EXPECT_FALSE(PanelShown());
    // An unchanged date confirms that the suppressed prompt was not recorded as a showing.
    EXPECT_EQ(store->GetString("LastReview"), shownAt);
}

// The language decides the order of day and month where both are possible: "3/4/2024" in English
// is 4 March, while "04.03.2024" in Russian is the same day written day-first. 12:00:00 AM becomes
// hour 0. A day the month lacks, such as 31 April, gives no date instead of rolling over into May.
TEST(ReviewDate, StoredInOneFormAndReadInTheCulturesOnesToo) {
    struct Case {
        const char* text;
        const char* language;
        std::optional<DateTime> read;
    } cases[] = {
        {"2024-03-14 10:05:09", "ru", DateTime::From(2024, 3, 14, 10, 5, 9)},
        {"3/14/2024 10:05:09 AM", "en", DateTime::From(2024, 3, 14, 10, 5, 9)},
        {"3/4/2024 10:05:09 PM", "en", DateTime::From(2024, 3, 4, 22, 5, 9)},
        {"12/4/2024 12:00:00 AM", "en", DateTime::From(2024, 12, 4, 0, 0, 0)},
        {"14.03.2024 10:05:09", "ru", DateTime::From(2024, 3, 14, 10, 5, 9)},
        {"04.03.2024 10:05:09", "ru", DateTime::From(2024, 3, 4, 10, 5, 9)},
        {"14/03/2024 10:05", "fr", DateTime::From(2024, 3, 14, 10, 5, 0)},
        {"2024/03/14 10:05:09", "ja", DateTime::From(2024, 3, 14, 10, 5, 9)},
        // An English day-first date is read day-first when month-first cannot be.
        {"14/3/2024 10:05:09", "en", DateTime::From(2024, 3, 14, 10, 5, 9)},
        {"31.04.2024 10:05:09", "ru", std::nullopt},
        {"yesterday", "en", std::nullopt},
        {"", "en", std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = LeaveReview::ParseStoredDate(c.text, c.language);
        // Whether a date was read at all is compared first; the texts are compared only when both
        // sides hold one, as an empty optional must not be dereferenced.
        EXPECT_EQ(got.has_value(), c.read.has_value()) << c.text;
        if (got && c.read) {
            EXPECT_EQ(got->ToText(), c.read->ToText()) << c.text;
        }
    }
}

TEST_F(Review, AnUnreadableStoredDateCountsAsNeverShown) {
    MarkFirstRunDone();
    store->SetString("LastReview", "sometime in spring");
    calendar.Set(DateTime::From(2024, 3, 14, 10, 0, 0));
    Start();
    Win();
    LeaveTheDialog();
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(log.ContainsError("LastReview: unreadable date"));
    // The showing replaces the unreadable text with a date in the stored form, so the next start
    // can read it.
    EXPECT_EQ(store->GetString("LastReview"), "2024-03-14 10:00:00");
    // A date the culture wrote is read as it was meant.
    Press("ReviewPanel/Card/Content/Later");
    store->SetString("LastReview", "3/10/2024 10:00:00 AM");
    // Month-first, "3/10/2024" is 10 March, four days before the calendar's 14 March and so within
    // the seven-day wait.
    Win();
    LeaveTheDialog();
    EXPECT_FALSE(PanelShown()) << "four days ago";
}

TEST_F(Review, PushMessagesAndTokensOnlyWriteTheLog) {
    MarkFirstRunDone();
    Start();
    // Without a registered handler the deliveries below would reach nobody, so this is settled
    // first.
    ASSERT_GT(push.Handlers(), 0u);
    // Drops what the start logged, which lets the whole list of lines be compared below.
    log.Clear();
    push.DeliverToken("secret-token-1");
    push.DeliverToken("secret-token-2");
    // The line break in the sender is written as "?", so one message stays one log line. The body
    // "hello" is not logged.
    push.DeliverMessage({"news@example.com\nforged line", "hello"});
    std::vector<std::string> lines;
    for (const auto& l : log.Lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Received Reg Token:", "Received Reg Token:",
                                               "Received a new Message from: news@example.com?forged line"}));
    // Each token leaves only its heading in the log, never its value.
    EXPECT_FALSE(log.Contains("secret-token"));
    EXPECT_FALSE(menu->IsPanelShowing());
}
