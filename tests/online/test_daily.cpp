// The daily tournament: the start, the running score and its penalties, the finish and the
// abandonment, the score across a restart, and the table's states and rows.
#include "OnlineTestSupport.h"
#include "platform/Fonts.h"
#include "progression/Packs.h"

using namespace onlinetest;

namespace {

class Daily : public Online {
protected:
    // A player known to the server, the tournaments tab open on today's table.
    void SignedInAndOpen() {
        server.accounts["me"].password = "secret";
        identity.Set("me", "secret");
        store->SetString("PlayerNickname", "Nadia");
        MarkFirstRunDone();
        Start();
        OpenTournaments();
    }
    engine::Node* Status(const char* name) { return View("Daily")->Find(std::string("Status/") + name); }
    void StartTournamentGame() {
        Press("TournamentsTab/Content/LoadComplete/Daily/Status/Start");
        engine->RunFor(0.6);
    }
    // Other players of the day, best first.
    void Players(int count, int first = 990, const std::string& field = "score 769") {
        for (int i = 0; i < count; ++i) {
            auto& a = server.accounts["other" + std::to_string(i)];
            a.nickname = "Player" + std::to_string(i + 1);
            a.vars[field] = std::to_string(first - 37 * i);
        }
    }
};

TEST_F(Daily, AGameStartsAtTheMaximumAndLosesPointsForMistakesHintsAndSeconds) {
    SignedInAndOpen();
    EXPECT_TRUE(Status("NotPlayed")->ActiveInHierarchy());
    StartTournamentGame();
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 1);
    EXPECT_EQ(server.Var("me", "last_tournament"), "769");
    // 2024-05-15: Easy, level 580, for everyone.
    EXPECT_EQ(GameManager::GameMode(), 0);
    EXPECT_EQ(GameManager::LastLoaded(), 580);
    EXPECT_FALSE(GameManager::IsGamePause());
    engine->RunFor(0.1);
    const int start = DailyTournaments::Score;
    EXPECT_LE(start, 1000);
    EXPECT_GE(start, 999);  // at most one clock tick so far

    int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(ConflictingDigit(cell));
    EXPECT_EQ(DailyTournaments::Score, start - 100);
    TapNode("Tools/Eraser");
    TapNode("Tools/Hint");
    EXPECT_EQ(DailyTournaments::Score, start - 110);
    // Every change goes to the store at once, so the frame's commit takes it as the board's.
    EXPECT_EQ(store->GetInt("Score"), start - 110);
    engine->RunFor(3);
    EXPECT_LE(DailyTournaments::Score, start - 112);

    WinByTaps();
    engine->RunFor(2);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(server.Var("me", "score 769"), std::to_string(int(DailyTournaments::Score)));
    EXPECT_TRUE(log.Contains("FinishTournamentGame"));
}

TEST_F(Daily, AnAbandonedGameRecordsZeroForTheDay) {
    SignedInAndOpen();
    StartTournamentGame();
    StartGame(2);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(GameManager::GameMode(), 2);
    engine->RunFor(0.2);
    EXPECT_EQ(server.Var("me", "score 769"), "0");
    EXPECT_TRUE(log.Contains("LostTournamentGame"));
}

TEST_F(Daily, TheScoreAndTheDayOutliveARestart) {
    SignedInAndOpen();
    StartTournamentGame();
    int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(ConflictingDigit(cell));
    TapNode("Tools/Eraser");
    const int score = DailyTournaments::Score;

    // The app is killed and started again a few days later, before any list loads.
    calendar.Set(engine::DateTime::From(2024, 5, 20, 9));
    Start();
    menu->ResumeGame();
    EXPECT_EQ(DailyTournaments::Score, score);
    EXPECT_EQ(DailyTournaments::PenaltyError, 100);
    // The finish needs a log-in, which the tab makes; the day is the game's own, not today's.
    OpenTournaments();
    menu->ResumeGame();
    WinByTaps();
    engine->RunFor(2);
    EXPECT_EQ(server.Var("me", "score 769"), std::to_string(int(DailyTournaments::Score)));
}

TEST_F(Daily, AScoreOfZeroIsAScore) {
    SignedInAndOpen();
    StartTournamentGame();
    DailyTournaments::Score = 0;
    menu->PauseGame();
    menu->ResumeGame();
    EXPECT_EQ(DailyTournaments::Score, 0);
    // Nor is it taken for an unset score after a restart.
    Start();
    menu->ResumeGame();
    EXPECT_EQ(DailyTournaments::Score, 0);
    EXPECT_EQ(DailyTournaments::PenaltyError, 100);
}

TEST_F(Daily, TheTableShowsCupsPlacesAndThePlayersOwnRow) {
    Players(3);
    server.accounts["me"].vars["score 769"] = "900";
    server.accounts["me"].vars["last_tournament"] = "769";
    SignedInAndOpen();
    std::vector<std::pair<std::string, std::string>> expected{
        {"    Player1", "990"}, {"    Player2", "953"}, {"    Player3", "916"}, {"4. Nadia", "900"}};
    EXPECT_EQ(Rows("Daily"), expected);
    engine::Node* rows = View("Daily")->Find("Rows");
    EXPECT_EQ(rows->Child(3)->Find("user_name")->GetText()->GetColor(), kit::Colors().accent);
    EXPECT_EQ(rows->Child(3)->Find("score")->GetText()->GetColor(), kit::Colors().accent);
    EXPECT_NE(rows->Child(0)->Find("user_name")->GetText()->GetColor(), kit::Colors().accent);
    EXPECT_TRUE(rows->Child(0)->Find("cup")->ActiveSelf());
    EXPECT_EQ(rows->Child(1)->Find("cup")->GetImage()->GetColor(), View("Daily")->GetBehaviour<DailyTournaments>()->colors[1]);
    EXPECT_FALSE(rows->Child(3)->Find("cup")->ActiveSelf());
    // Played today: no start, the played texts, the countdown to midnight.
    EXPECT_FALSE(Status("Start")->ActiveInHierarchy());
    EXPECT_TRUE(Status("Played")->ActiveInHierarchy());
    EXPECT_TRUE(Status("WaitingForResult")->ActiveInHierarchy());
    // The countdown to midnight runs from the server time of the list (13:45), shown as soon as
    // the table came in, a second off at once and one a second from then on (2.5 s since).
    const std::string time = "TournamentsTab/Content/LoadComplete/Daily/Status/Time";
    EXPECT_EQ(TextOf(time), "10\u00A0h 14\u00A0min 57\u00A0s");
    engine->RunFor(3);
    EXPECT_EQ(TextOf(time), "10\u00A0h 14\u00A0min 54\u00A0s");
    EXPECT_TRUE(log.Contains("You in Table? True"));
}

TEST_F(Daily, APlayerOutsideTheTableSeesTheirRowAfterIt) {
    struct Case {
        int others;
        std::vector<std::pair<std::string, std::string>> table, below;
    };
    Players(10, 2000);
    server.accounts["me"].vars["score 769"] = "402";
    SignedInAndOpen();
    EXPECT_EQ(Rows("Daily").size(), 10u);
    EXPECT_EQ(Rows("Daily")[9].first, "10. Player10");
    EXPECT_EQ(Rows("Daily", true), (std::vector<std::pair<std::string, std::string>>{{"Nadia", "402"}}));
    EXPECT_TRUE(View("Daily")->Find("WaitingAndMore/ManyPlayer")->ActiveInHierarchy());
    EXPECT_TRUE(log.Contains("You in Table? False"));
}

TEST_F(Daily, WithFourPlayersTheOwnRowIsTheFifth) {
    Players(4, 2000);
    server.accounts["me"].vars["score 769"] = "402";
    SignedInAndOpen();
    auto rows = Rows("Daily");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4], (std::pair<std::string, std::string>{"5. Nadia", "402"}));
    EXPECT_TRUE(View("Daily")->Find("WaitingAndMore/WaitingForPlayer")->ActiveInHierarchy());
    EXPECT_TRUE(Rows("Daily", true).empty());
}

TEST_F(Daily, YesterdaysTableOffersTheNewTournamentAndThePrize) {
    Players(2, 500, "score 768");
    server.accounts["me"].vars["score 768"] = "800";
    server.accounts["me"].vars["last_tournament"] = "768";
    SignedInAndOpen();
    EXPECT_TRUE(View("Daily")->Find("NewTournament")->ActiveInHierarchy());
    EXPECT_EQ(TextOf("TournamentsTab/Content/LoadComplete/Daily/Status/Time"), "");
    EXPECT_EQ(Rows("Daily")[0].first, "    Nadia");
    // First yesterday: the prize, once.
    ASSERT_TRUE(View("Daily")->Find("NewTournament/Prize")->ActiveInHierarchy());
    Press("TournamentsTab/Content/LoadComplete/Daily/NewTournament/Prize");
    EXPECT_TRUE(log.Contains("GetRewardForTournaments"));
    // The prize is a sticker draw on the rewards' panel.
    ASSERT_TRUE(Packs::instance && Packs::instance->_giveRewardPanel);
    EXPECT_TRUE(Packs::instance->_giveRewardPanel->ActiveInHierarchy());
    menu->ClosePanel(Packs::instance->_giveRewardPanel);
    EXPECT_FALSE(View("Daily")->Find("NewTournament/Prize")->ActiveInHierarchy());
    // The player took part, so the panel offers to try again; it joins today's tournament.
    ASSERT_TRUE(View("Daily")->Find("NewTournament/TryAgain")->ActiveInHierarchy());
    Press("TournamentsTab/Content/LoadComplete/Daily/NewTournament/TryAgain");
    engine->RunFor(0.5);
    EXPECT_TRUE(log.Contains("ReplayTournament"));
    EXPECT_EQ(server.Var("me", "last_tournament"), "769");
    EXPECT_FALSE(View("Daily")->Find("NewTournament")->ActiveInHierarchy());
    EXPECT_TRUE(Rows("Daily").empty());
    EXPECT_TRUE(Status("Start")->ActiveInHierarchy());
    // Reopened, yesterday's prize is not offered again.
    server.accounts["me"].vars["last_tournament"] = "768";
    menu->PauseGame();
    Navigation::Instance->OpenMenu(0);
    OpenTournaments();
    EXPECT_TRUE(View("Daily")->Find("NewTournament")->ActiveInHierarchy());
    EXPECT_FALSE(View("Daily")->Find("NewTournament/Prize")->ActiveInHierarchy());
}

// A name another program gave the server is shown without what the fonts cannot draw, and a
// right-to-left one keeps its place on the left.
TEST_F(Daily, NamesAreShownWithoutBoxes) {
    engine::FakeFontCoverage fonts;
    fonts.missing = {U'\U0001F468', U'\U0001F469', U'\U0001F467', U'\u4E2D'};
    engine::FontCoverage::SetCurrent(&fonts);
    struct Unwire {
        ~Unwire() { engine::FontCoverage::SetCurrent(nullptr); }
    } unwire;
    const std::vector<std::string> names = {"\U0001F468\u200D\U0001F469\u200D\U0001F467 Family", "Li \u4E2D", "\u4E2D",
                                            "שלום"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto& a = server.accounts["other" + std::to_string(i)];
        a.nickname = names[i];
        a.vars["score 769"] = std::to_string(900 - int(i));
    }
    SignedInAndOpen();
    std::vector<std::pair<std::string, std::string>> expected{
        {"    Family", "900"}, {"    Li", "899"}, {"    ?", "898"}, {"\u200E4. שלום", "897"}};
    EXPECT_EQ(Rows("Daily"), expected);
}

TEST_F(Daily, TheServerClockIsASnapshot) {
    server.now = "2024-05-15 23:59:58";
    SignedInAndOpen();
    // The server's day moves on, but nothing reloaded: the game is the snapshot day's.
    server.now = "2024-05-16 00:00:30";
    StartTournamentGame();
    EXPECT_EQ(server.Var("me", "last_tournament"), "769");
    EXPECT_EQ(GameManager::LastLoaded(), 580);
}

}  // namespace
