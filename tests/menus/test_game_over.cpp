// The game-over sequence against what a player can do while it runs, and against runs cut short.
#include <limits>

#include "MenuTestSupport.h"

using namespace menutest;

class GameOver : public Menus {
protected:
    // A stored Easy level 0 with every cell filled in, as a win leaves it.
    void StoreSolvedBoard(float gameTime, bool recorded) {
        auto level = ParseBoard(*boardtest::ReadAssetLevel("Easy/Level_0"));
        ASSERT_TRUE(level);
        for (auto& b : level->blocks) b.num = b.andNum;
        GameManager::SetGameMode(0);
        GameManager::SetLastLoaded(0);
        GameManager::SetSavedGame(*level);
        GameManager::SetGameTime(gameTime);
        GameManager::SetWinRecorded(recorded);
        store->Save();
    }
    // Every open cell but the last solved by taps; returns the last one.
    int SolveAllButOne() {
        std::vector<int> open;
        for (int i = 0; i < 81; ++i)
            if (Cell(i)->num == 0) open.push_back(i);
        for (std::size_t k = 0; k + 1 < open.size(); ++k) {
            TapCell(open[k]);
            TapDigit(Cell(open[k])->andNum);
        }
        return open.back();
    }
    void SolveLast(int last) {
        TapCell(last);
        TapDigit(Cell(last)->andNum);
    }
    engine::Node* Dialog() { return sm->gameCompletedDailog; }
};

// A sequence still running for the board before must not finish over the new one.
TEST_F(GameOver, ANewGameOrAResetStopsTheSequenceOfTheBoardBefore) {
    struct Case {
        const char* name;
        bool firstGame;
        bool reset;
    } cases[] = {{"new game", false, false}, {"new game, first game", true, false}, {"reset", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshStore();
        FirstExperience::SetisEnterFirst(false);
        FirstExperience::SetisFirstGame(c.firstGame);
        store->SetString("ReviewIsNeed", "False");
        Start();
        if (!c.firstGame) StartGame(0);
        engine->RunFor(1.0);
        SolveLast(SolveAllButOne());
        log.Clear();
        ASSERT_TRUE(sm->GameOverRunning());
        engine->RunFor(0.3);
        if (c.reset) {
            menu->ResetAndStartNewGame();
            Press("PopUp/Card/Yes");
        } else {
            menu->StartGame(0);
        }
        engine->RunFor(2.0);
        // A wipe is a first start again: the tutorial comes back over the first game.
        if (c.reset) {
            ASSERT_TRUE(Shown("HowToPlaySecond"));
            Press("HowToPlaySecond/Skip");
            engine->RunFor(1.0);
        }
        EXPECT_FALSE(sm->GameOverRunning());
        EXPECT_FALSE(Dialog()->ActiveInHierarchy()) << "\"Solved!\" over the new board";
        EXPECT_FALSE(SudokuManager::completionShown);
        EXPECT_EQ(LogCount("CompleteFirstLevel"), 0);
        EXPECT_EQ(FirstExperience::isFirstGame(), c.firstGame || c.reset);
        EXPECT_TRUE(sm->AcceptsPlayerInput()) << "digits reach the new board";
        int cell = FirstOpenCell();
        ASSERT_GE(cell, 0);
        TapCell(cell);
        TapDigit(Cell(cell)->andNum);
        EXPECT_EQ(Cell(cell)->num, Cell(cell)->andNum);
    }
}

// During a new player's first game the stand-in pause button takes the place of the normal one,
// and like it refuses input once the board is solved.
TEST_F(GameOver, TheFirstGamesPauseButtonRefusesInputDuringTheSequenceAndTheDialog) {
    store->SetString("ReviewIsNeed", "False");  // no review panel over the first win
    Start();
    Press("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    ASSERT_TRUE(FirstExperience::isFirstGame());
    ASSERT_TRUE(Shown("TopBar/FirstGamePause"));
    SolveLast(SolveAllButOne());
    ASSERT_TRUE(sm->GameOverRunning());
    for (double wait : {0.2, 1.5}) {
        engine->RunFor(wait);
        Press("TopBar/FirstGamePause");
        EXPECT_FALSE(Shown("PauseDialog")) << "after " << wait << " s";
        EXPECT_FALSE(Shown("SettingsPanel"));
        EXPECT_TRUE(GameManager::IsGamePause());
    }
    ASSERT_TRUE(Shown("GameCompleted"));
    float clock = GameManager::GameTime();
    engine->RunFor(3.0);
    EXPECT_EQ(GameManager::GameTime(), clock) << "the clock stays stopped behind the dialog";
    // The way on leads through the home screen to a new, playable board.
    Press("GameCompleted/Card/FirstGameContinue");
    engine->RunFor(1.0);
    EXPECT_FALSE(Shown("GameCompleted"));
    ASSERT_TRUE(menu->IsMenuShowing());
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue")) << "no way back to the solved board";
    if (Shown("NewLevelPanel")) Press("NewLevelPanel/Card/Close");
    Press("MenuDialog/HomeTab/NewGame");
    Press("NewGamePanel/Sheet/StartEasy");
    engine->RunFor(1.0);
    EXPECT_FALSE(GameManager::WinRecorded());
    EXPECT_TRUE(sm->AcceptsPlayerInput());
}

// The best time is the clock at the moment the board is solved, in whichever run the dialog shows.
TEST_F(GameOver, TheBestTimeIsKeptWhenTheDialogShowsInAnotherRunOrForASecondSolve) {
    MarkFirstRunDone();
    store->SetString("ReviewIsNeed", "False");  // no review panel over the restarted board
    Start();
    StartGame(0);
    int last = SolveAllButOne();
    GameManager::SetGameTime(300);
    SolveLast(last);
    engine->RunFor(0.3);  // killed during the ripple: the win is recorded, the best time not yet
    ASSERT_TRUE(GameManager::WinRecorded());
    Start();
    // The next start ends what the sequence left undone, and offers nothing to continue.
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue"));
    EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), 300);
    EXPECT_EQ(GameManager::GameTime(), 0);
    menu->ResumeGame();
    engine->RunFor(2.0);
    EXPECT_FALSE(Shown("GameCompleted"));
    EXPECT_TRUE(menu->IsMenuShowing());

    // The same board restarted and solved faster: the win is not recorded again, the time is.
    menu->RestartGame();
    engine->RunFor(1.0);
    last = SolveAllButOne();
    GameManager::SetGameTime(200);
    SolveLast(last);
    engine->RunFor(1.5);
    EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), 200);
    EXPECT_EQ(TextOf("GameCompleted/Card/BestTime/Value"), "03 : 20");

    // Shown again behind its dialog (the settings refresh, a restart of the app): nothing new.
    sm->UpdateAllBlockUI(false);
    engine->RunFor(1.5);
    Start();
    menu->ResumeGame();
    engine->RunFor(2.0);
    EXPECT_FLOAT_EQ(GameManager::HighScoreTime(), 200);
}

TEST_F(GameOver, TheDialogNeverShowsTheUnsetBestTimeAsATime) {
    MarkFirstRunDone();
    // Solved before the clock counted a second: no best time yet.
    Start();
    StartGame(0);
    int last = SolveAllButOne();
    GameManager::SetGameTime(0);
    SolveLast(last);
    engine->RunFor(2.0);
    ASSERT_TRUE(Shown("GameCompleted"));
    EXPECT_EQ(GameManager::HighScoreTime(), std::numeric_limits<float>::max());
    EXPECT_EQ(TextOf("GameCompleted/Card/BestTime/Value"), "-- : --");
}
