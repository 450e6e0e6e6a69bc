// Tournament results across restarts and server faults: a game resumed in a later run is recorded
// without the tab being opened, a result that cannot be sent is kept and sent once, a quit before
// the resume keeps the running score, only "no such variable" counts as an empty week, and no
// tournament game can be replayed or dropped for free.
#include "OnlineTestSupport.h"
#include "online/TournamentResults.h"
#include "platform/Toast.h"

using namespace onlinetest;
using Fault = FakeGameServer::Fault;

namespace {

class Results : public Online {
protected:
    void SetUp() override {
        Online::SetUp();
        server.accounts["me"].password = "secret";
        identity.Set("me", "secret");
        store->SetString("PlayerNickname", "Nadia");
        store->SetInt("PlayerLevel", 25);
        MarkFirstRunDone();
    }
    // A run of the app on the same store, played on from the menu without the tournaments tab.
    void Restart() {
        Start();
        engine->RunFor(0.5);
    }
    void OpenTab(int list) {
        OpenTournaments();
        if (ServerController::listOpen != list) {
            Press(list == 1 ? "TournamentsTab/Lists/Weekly" : "TournamentsTab/Lists/Daily");
            engine->RunFor(2.5);
        }
    }
    void BackHome() {
        menu->PauseGame();
        Navigation::Instance->OpenMenu(0);
    }
    const char* ViewName(int kind) { return kind == 1 ? "Daily" : "Weekly"; }
    engine::Node* StartControl(int kind) { return View(ViewName(kind))->Find("Status/Start"); }
    std::string StartCaption(int kind) { return StartControl(kind)->Find("Text")->GetText()->Value(); }
    // From the tab: the tournament's start control, then the new game's animation.
    void PressStart(int kind) {
        Press(std::string("TournamentsTab/Content/LoadComplete/") + ViewName(kind) + "/Status/Start");
        engine->RunFor(0.6);
    }
    // A started game of that kind (1 daily, 2 weekly), from the tab.
    void StartTournament(int kind) {
        Start();
        OpenTab(kind - 1);
        ASSERT_TRUE(StartControl(kind)->ActiveInHierarchy());
        PressStart(kind);
        ASSERT_EQ(WeeklyTournaments::isTournamentGame(), kind);
    }
    int Running(int kind) { return kind == 1 ? int(DailyTournaments::Score) : int(WeeklyTournaments::Score); }
    // The variables a finished or given-up game writes, as the server holds them.
    std::string DayScore() { return server.Var("me", "score 769"); }
    std::string WeekGames() { return server.Var("me", "games_weekly 202420"); }
    std::string WeekScore() { return server.Var("me", "score_weekly 202420"); }
    void SeedWeek(const std::string& games, const std::string& score) {
        server.accounts["me"].vars["games_weekly 202420"] = games;
        server.accounts["me"].vars["score_weekly 202420"] = score;
        server.accounts["me"].vars["last_tournament_weekly"] = "202420";
    }
};

// A game started, the app restarted, the game resumed from the menu and won: the tab is never
// opened in the second run.
TEST_F(Results, AGameResumedAfterARestartIsRecordedWithoutTheTab) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind == 1 ? "daily" : "weekly");
        StartTournament(kind);
        MakeAMistake();
        Restart();
        menu->ResumeGame();
        WinByTaps();
        engine->RunFor(2);
        EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
        if (kind == 1) {
            EXPECT_EQ(DayScore(), std::to_string(Running(1)));
            EXPECT_LE(Running(1), 900);
        } else {
            EXPECT_EQ(WeekGames(), "1");
            EXPECT_EQ(WeekScore(), std::to_string(Running(2)));
            EXPECT_LE(Running(2), 900);
        }
        EXPECT_TRUE(TournamentResults::Pending().empty());
    }
}

// The weekly cost is taken from the week's carried total, not from an unset score.
TEST_F(Results, AWeeklyGameGivenUpAfterARestartCostsThreeThousandFromItsTotal) {
    SeedWeek("11", "2773");
    StartTournament(2);
    const int started = Running(2);
    EXPECT_GE(started, 3772);
    Restart();
    StartGame(0);
    engine->RunFor(0.5);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(WeekGames(), "112");
    EXPECT_EQ(WeekScore(), std::to_string(started - 3000));
}

// A quit or a trip to the background before the game is resumed stores the score as it was.
TEST_F(Results, QuittingBeforeTheGameIsResumedKeepsItsScore) {
    for (auto [kind, key] : {std::pair{1, "Score"}, std::pair{2, "Score_weekly"}}) {
        SCOPED_TRACE(key);
        store->SetInt(key, 786);
        store->SetInt("isTournamentGame", kind);
        Start();
        engine->RunFor(1);
        engine->SetBackground(true);
        engine->SetBackground(false);
        EXPECT_EQ(store->GetInt(key), 786);
        engine->Shutdown();
        EXPECT_EQ(store->GetInt(key), 786);
        // The next run resumes it at that score and takes its penalties from there.
        Start();
        menu->ResumeGame();
        engine->RunFor(1.05);
        EXPECT_EQ(store->GetInt(key), 785);
        StartGame(0);
    }
}

// While the server is down the result stays stored, through restarts; the first run that signs
// in sends it, once, and no later run sends it again.
TEST_F(Results, AResultThatCannotBeSentIsSentOnceWhenTheServerAnswers) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind == 1 ? "daily" : "weekly");
        const std::string scoreName = kind == 1 ? "score 769" : "score_weekly 202420";
        StartTournament(kind);
        server.down = true;
        WinByTaps();
        engine->RunFor(1);
        const int score = Running(kind);
        EXPECT_EQ(server.Var("me", scoreName), "<none>");
        EXPECT_EQ(engine::Toast::Current(), kit::T("Result sent later"));
        Restart();
        Restart();
        server.down = false;
        server.requests.clear();
        Restart();
        EXPECT_EQ(server.Var("me", scoreName), std::to_string(score));
        if (kind == 2) {
            EXPECT_EQ(WeekGames(), "1");
        }
        Restart();
        OpenTab(kind - 1);
        EXPECT_EQ(server.Writes(scoreName), 1u);
        if (kind == 2) {
            EXPECT_EQ(WeekGames(), "1");
        }
        // The table the player sees holds the score the game showed.
        ASSERT_EQ(Rows(ViewName(kind)).size(), 1u);
        EXPECT_EQ(Rows(ViewName(kind))[0].second, std::to_string(score));
    }
}

// A write the server made whose answer was lost is sent again; the week's history still gets
// the game's mark once.
TEST_F(Results, AResultWhoseAnswerWasLostIsNotCountedTwice) {
    SeedWeek("1", "990");
    StartTournament(2);
    bool lost = false;
    server.fault = [&lost](const std::string& path, const Form& form) {
        if (path != "/api/variable/set" || lost || form.one.at("name") != "games_weekly 202420") return Fault::None;
        lost = true;
        return Fault::LostAnswer;
    };
    WinByTaps();
    engine->RunFor(1);
    const int score = Running(2);
    EXPECT_EQ(WeekGames(), "11");
    Restart();
    EXPECT_EQ(WeekGames(), "11");
    EXPECT_EQ(WeekScore(), std::to_string(score));
    EXPECT_TRUE(TournamentResults::Pending().empty());
}

// Only the server's "no such variable" is an empty week: a 500 on either read leaves the week's
// history and total as they are.
TEST_F(Results, AFailedReadOfTheWeekLeavesItsRecordAlone) {
    SeedWeek("11", "2773");
    bool failing = false;
    server.fault = [&failing](const std::string& path, const Form& form) {
        const bool weekRead = path == "/api/variable/get" && form.one.at("name").rfind("_weekly 202420") != std::string::npos;
        return failing && weekRead ? Fault::Status500 : Fault::None;
    };
    StartTournament(2);
    const int started = Running(2);
    failing = true;
    WinByTaps();
    engine->RunFor(1);
    EXPECT_EQ(WeekGames(), "11");
    EXPECT_EQ(WeekScore(), "2773");
    EXPECT_EQ(engine::Toast::Current(), kit::T("Result sent later"));
    // Nor does a 500 on the start's reads start the week over.
    BackHome();
    OpenTab(1);
    PressStart(2);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    failing = false;
    Restart();
    EXPECT_EQ(WeekGames(), "111");
    EXPECT_EQ(WeekScore(), std::to_string(Running(2)));
    EXPECT_LE(Running(2), started);
    EXPECT_GE(Running(2), started - 20);
}

// A tournament game in progress is continued from its tab, never started again at full score;
// today's daily game is played once; starting one kind over the other gives the other up at its
// cost.
TEST_F(Results, ATournamentGameCannotBeReplayedOrDroppedForFree) {
    StartTournament(1);
    MakeAMistake();
    const int daily = Running(1);
    OpenTab(0);
    EXPECT_EQ(StartCaption(1), kit::T("Continue"));
    PressStart(1);
    EXPECT_FALSE(menu->BoardCovered());
    EXPECT_LE(Running(1), daily);
    EXPECT_GE(Running(1), daily - 2);  // the clock's seconds, not a new game at full score
    WinByTaps();
    engine->RunFor(2);
    const std::string recorded = DayScore();
    BackHome();
    OpenTab(0);
    EXPECT_FALSE(StartControl(1)->ActiveInHierarchy());
    DailyTournaments::TournamentGameStart();
    engine->RunFor(0.5);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(DayScore(), recorded);

    SeedWeek("1", "990");
    StartTournament(2);
    MakeAMistake();
    const int weekly = Running(2);
    OpenTab(1);
    EXPECT_EQ(StartCaption(2), kit::T("Continue"));
    PressStart(2);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 2);
    EXPECT_LE(Running(2), weekly);
    EXPECT_GE(Running(2), weekly - 2);
    EXPECT_EQ(WeekGames(), "1");

    // Tomorrow's daily game, started over the weekly one: asked first, then the weekly one is
    // recorded as given up.
    server.now = "2024-05-16 09:00:00";
    BackHome();
    const int given = Running(2);
    OpenTab(0);
    ASSERT_EQ(StartCaption(1), kit::T("Play"));
    ASSERT_TRUE(StartControl(1)->ActiveInHierarchy());
    PressStart(1);
    ASSERT_TRUE(Shown("PopUp"));
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 2);
    Press("PopUp/Card/Yes");
    engine->RunFor(0.6);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 1);
    EXPECT_EQ(WeekGames(), "12");
    EXPECT_EQ(WeekScore(), std::to_string(given - 3000));
}

// However many rows the server sends, the table shows the ten asked for, and the player's own
// row below them; it shows as soon as the answers are in.
TEST_F(Results, TheTableShowsTheTopTenAsSoonAsItsAnswersAreIn) {
    server.ignoreLimit = true;
    for (int i = 0; i < 25; ++i) server.accounts["p" + std::to_string(i)].vars["score 769"] = std::to_string(900 - i);
    server.accounts["me"].vars["score 769"] = "10";
    Start();
    menu->PauseGame();
    Navigation::Instance->OpenMenu(2);
    engine->RunFor(0.2);
    EXPECT_TRUE(Shown("TournamentsTab/Content/LoadComplete"));
    EXPECT_FALSE(Shown("TournamentsTab/Content/Loading"));
    EXPECT_EQ(Rows("Daily").size(), 10u);
    EXPECT_EQ(Rows("Daily", true), (std::vector<std::pair<std::string, std::string>>{{"Nadia", "10"}}));
}

}  // namespace
