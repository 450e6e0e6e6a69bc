// The weekly tournament: six games of rising difficulty, the week's history and score on the
// server, the abandonment cost, the refusals that protect the week's record, and the marks.
#include "OnlineTestSupport.h"

using namespace onlinetest;

namespace {

// A game's mark: won or given up.
enum Mark { kWon, kGivenUp };

class Weekly : public Online {
protected:
    void SignedInAndOpenWeekly() {
        server.accounts["me"].password = "secret";
        identity.Set("me", "secret");
        store->SetString("PlayerNickname", "Nadia");
        // Past the last level-up notice, which would cover the table after a win.
        store->SetInt("PlayerLevel", 25);
        // Nor the review panel, which would cover the next board.
        store->SetString("ReviewIsNeed", "False");
        MarkFirstRunDone();
        Start();
        OpenTournaments();
        Press("TournamentsTab/Lists/Weekly");
        engine->RunFor(2.5);
    }
    engine::Node* Status(const char* name) { return View("Weekly")->Find(std::string("Status/") + name); }
    void PressStart() {
        Press("TournamentsTab/Content/LoadComplete/Weekly/Status/Start");
        engine->RunFor(0.6);
    }
    void BackToTheTable() {
        menu->PauseGame();
        Navigation::Instance->OpenMenu(0);
        OpenTournaments();
    }
};

TEST_F(Weekly, SixGamesOfRisingDifficultyAddUpToTheWeeksScore) {
    SignedInAndOpenWeekly();
    EXPECT_EQ(ServerController::listOpen, 1);
    EXPECT_TRUE(Status("NotPlayed")->ActiveInHierarchy());
    const int difficulties[6] = {0, 0, 1, 2, 2, 3};
    long long total = 0;
    for (int game = 0; game < 6; ++game) {
        ASSERT_TRUE(Status("Start")->ActiveInHierarchy()) << game;
        PressStart();
        EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 2);
        EXPECT_EQ(GameManager::GameMode(), difficulties[game]);
        EXPECT_EQ(GameManager::LastLoaded(), 581 + game);  // loaded on 2024-05-15
        EXPECT_EQ(server.Var("me", "last_tournament_weekly"), "202420");
        // Each game adds the starting score to what the week holds.
        EXPECT_GE(int(WeeklyTournaments::Score), total + 999);
        if (game == 0) {
            WinByTaps();  // the board's own finish
            engine->RunFor(2);
        } else {
            WeeklyTournaments::EndTourGame();
            engine->RunFor(0.2);
        }
        EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
        total = WeeklyTournaments::Score;
        EXPECT_EQ(server.Var("me", "score_weekly 202420"), std::to_string(total));
        EXPECT_EQ(server.Var("me", "games_weekly 202420"), std::string(game + 1, '1'));
        BackToTheTable();
        Press("TournamentsTab/Lists/Weekly");
        engine->RunFor(0.1);
        if (ServerController::listOpen != 1) FAIL();
        engine->RunFor(2.5);
    }
    // All six played: no start, and a seventh start is refused.
    EXPECT_FALSE(Status("Start")->ActiveInHierarchy());
    EXPECT_TRUE(Status("Played")->ActiveInHierarchy());
    WeeklyTournaments::TournamentGameStart();
    engine->RunFor(0.5);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(server.Var("me", "games_weekly 202420"), "111111");
}

TEST_F(Weekly, AnAbandonedGameCostsThreeThousandAndMarksTheHistory) {
    server.accounts["me"].vars["games_weekly 202420"] = "11";
    server.accounts["me"].vars["score_weekly 202420"] = "1500";
    server.accounts["me"].vars["last_tournament_weekly"] = "202420";
    SignedInAndOpenWeekly();
    PressStart();
    // The third game of the week: Medium.
    EXPECT_EQ(GameManager::GameMode(), 1);
    EXPECT_EQ(GameManager::LastLoaded(), 583);
    const int started = WeeklyTournaments::Score;
    EXPECT_GE(started, 2499);
    int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(ConflictingDigit(cell));
    // The pause menu offers no Continue in a weekly game.
    menu->PauseGame();
    EXPECT_FALSE(menu->_continueButton->ActiveSelf());
    StartGame(0);
    engine->RunFor(0.2);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(server.Var("me", "games_weekly 202420"), "112");
    const int stored = std::stoi(server.Var("me", "score_weekly 202420"));
    EXPECT_EQ(stored, int(WeeklyTournaments::Score));
    EXPECT_LE(stored, started - 100 - 3000);
    EXPECT_GE(stored, started - 100 - 3000 - 3);  // a few clock ticks
}

TEST_F(Weekly, NoStartWhileTheWeeksRecordCannotBeRead) {
    server.accounts["me"].vars["games_weekly 202420"] = "11";
    server.accounts["me"].vars["score_weekly 202420"] = "1500";
    SignedInAndOpenWeekly();
    ASSERT_TRUE(Status("Start")->ActiveInHierarchy());
    server.down = true;
    PressStart();
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_TRUE(log.ContainsError("Weekly game not started"));
    // Once the server answers again, the start goes through with the week's count.
    server.down = false;
    PressStart();
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 2);
    EXPECT_EQ(GameManager::GameMode(), 1);
    EXPECT_EQ(WeeklyTournaments::gamesPlayed, 3);
}

TEST_F(Weekly, TheTableMarksEachPlayersGames) {
    const std::pair<const char*, const char*> players[] = {{"a", "0"}, {"b", "1"}, {"c", "12"}, {"d", "2111"}};
    int score = 4000;
    for (auto [login, history] : players) {
        server.accounts[login].vars["score_weekly 202420"] = std::to_string(score -= 100);
        server.accounts[login].vars["games_weekly 202420"] = history;
    }
    SignedInAndOpenWeekly();
    engine::Node* rows = View("Weekly")->Find("Rows");
    ASSERT_EQ(rows->ChildCount(), 4u);
    const std::vector<std::vector<Mark>> expected = {{}, {kWon}, {kWon, kGivenUp}, {kGivenUp, kWon, kWon, kWon}};
    const engine::Color blank = rows->Child(0)->Find("Games")->Child(0)->GetImage()->GetColor();
    const Theme& theme = ThemeManager::CurrentTheme();
    for (std::size_t r = 0; r < 4; ++r) {
        engine::Node* games = rows->Child(r)->Find("Games");
        EXPECT_TRUE(games->ActiveSelf());
        for (std::size_t k = 0; k < 6; ++k) {
            engine::Node* mark = games->Child(k);
            engine::Node* symbol = mark->Find("Symbol");
            if (k >= expected[r].size()) {
                EXPECT_EQ(mark->GetImage()->GetColor(), blank) << "row " << r << " mark " << k;
                EXPECT_FALSE(symbol->ActiveSelf()) << "row " << r << " mark " << k;
                continue;
            }
            // The theme's colours, and a shape that tells the two apart without them.
            bool won = expected[r][k] == kWon;
            EXPECT_EQ(mark->GetImage()->GetColor(), won ? theme.accentColor : theme.boxWithWorngNum) << "row " << r << " mark " << k;
            EXPECT_TRUE(symbol->ActiveSelf()) << "row " << r << " mark " << k;
            EXPECT_EQ(symbol->GetImage()->Sprite(), won ? "icon:check" : "icon:close") << "row " << r << " mark " << k;
        }
    }
    // The player is not in the week's table and has not played: the start.
    EXPECT_TRUE(Status("Start")->ActiveInHierarchy());
    EXPECT_TRUE(Status("NotPlayed")->ActiveInHierarchy());
}

TEST_F(Weekly, TheScoreOutlivesARestart) {
    SignedInAndOpenWeekly();
    PressStart();
    int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(ConflictingDigit(cell));
    const int score = WeeklyTournaments::Score;
    Start();
    menu->ResumeGame();
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 2);
    EXPECT_EQ(WeeklyTournaments::Score, score);
    EXPECT_EQ(WeeklyTournaments::PenaltyTime, 1);
}

}  // namespace
