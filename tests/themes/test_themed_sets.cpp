// The themed level sets: nine games of rising difficulty that open a colour theme.
#include "menus/MenuTestSupport.h"
#include "themes/ClosedTheme.h"

using namespace menutest;

namespace {

class ThemedSets : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        MarkFirstRunDone();
        PlayerStats::lvl(15);  // the themes are open
        store->SetString("ReviewIsNeed", "False");
    }
    // A returning player with an Easy game in progress.
    void StartWithOrdinaryGame() {
        Start();
        StartGame(0);
        TapCell(FirstOpenCell());
        TapDigit(Cell(FirstOpenCell())->andNum);
        ordinaryBoard = store->GetString("savedGame");
        ordinaryLevel = GameManager::LastLoaded();
        menu->PauseGame();
    }
    ClosedTheme* Set(int id) { return ThemeManager::intance->SetOf(id); }
    void OpenThemes() {
        Press("MenuDialog/HomeTab/Tiles/Themes");
        ASSERT_TRUE(Shown("ThemePanel"));
    }
    // The board on screen is that level file, as it starts.
    bool BoardIs(int mode, int level) {
        auto file = ParseBoard(*boardtest::ReadAssetLevel(SudokuManager::LevelPath(mode, level)));
        if (!file) return false;
        for (int i = 0; i < 81; ++i)
            if (!Cell(i)->canEdit && Cell(i)->num != file->blocks[i].num) return false;
        return GameManager::GameMode() == mode;
    }
    // Solves the board: every open cell but one at once, the last by taps.
    void Win() {
        int last = -1;
        for (int i = 0; i < 81; ++i) {
            if (Cell(i)->num != 0) continue;
            if (last >= 0) {
                sm->OnBlockClick(Cell(last));
                sm->SetNumber(Cell(last)->andNum);
            }
            last = i;
        }
        TapCell(last);
        TapDigit(Cell(last)->andNum);
        engine->RunFor(1.5);
        ASSERT_TRUE(Shown("GameCompleted"));
    }
    engine::Color MarkColor(int id, int k) {
        return Find("ThemePanel/Card/Rows/Locked" + std::to_string(id) + "/Face/Marks/Mark" + std::to_string(k))
            ->GetImage()
            ->GetColor();
    }

    std::string ordinaryBoard;
    int ordinaryLevel = -1;
};

}  // namespace

TEST(ThemedSetOrder, EasyThenMediumThenHardAndExpertForTheRest) {
    struct Case {
        long long e, m, h;
        const char* order;
    } cases[] = {{3, 2, 2, "EEEMMHHXX"}, {4, 4, 4, "EEEEMMMMH"}, {0, 0, 0, "XXXXXXXXX"},
                 {9, 1, 1, "EEEEEEEEE"}, {-5, 20, 3, "MMMMMMMMM"}, {2, -1, 1, "EEHXXXXXX"}};
    for (const Case& c : cases) {
        std::string got;
        for (int d : ClosedTheme::DifficultyOrder(c.e, c.m, c.h)) got += "EMHX"[d];
        EXPECT_EQ(got, c.order) << c.e << " " << c.m << " " << c.h;
    }
}

TEST_F(ThemedSets, ASetFromItsFirstGameToItsOpening) {
    StartWithOrdinaryGame();
    int wins = Statistics::Instance->StatisticsData.Wons;
    OpenThemes();
    EXPECT_TRUE(Shown("ThemePanel/Card/Rows/Locked2"));
    EXPECT_FALSE(Shown("ThemePanel/Card/Rows/Theme2")) << "the theme waits behind its set";
    EXPECT_TRUE(Shown("ThemePanel/Card/Rows/Theme0"));
    EXPECT_FALSE(store->HasKey("completedLevel[2]"));
    EXPECT_EQ(TextOf("ThemePanel/Card/Rows/Locked2/Face/Progress"), "0/9");
    const auto order = ClosedTheme::DifficultyOrder(3, 2, 2);
    const auto& levels = Set(2)->levels;

    Press("ThemePanel/Card/Rows/Locked2");
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE("game " + std::to_string(k + 1));
        engine->RunFor(0.6);
        EXPECT_FALSE(Shown("ThemePanel"));
        EXPECT_EQ(ThemeManager::isGameForTheme, 2);
        ASSERT_TRUE(BoardIs(order[k], levels[k]));
        Win();
        EXPECT_EQ(store->GetInt("completedLevel[2]"), k + 1);
        EXPECT_EQ(TextOf("GameCompleted/Card/ThemeProgress/Count"), "(" + std::to_string(k + 1) + "/9)");
        EXPECT_TRUE(Shown("GameCompleted/Card/ThemeProgress"));
        EXPECT_FALSE(Shown("GameCompleted/Card/Rating")) << "the set's marks stand in for the stars";
        EXPECT_TRUE(Shown("GameCompleted/Card/Buttons/BackToTheme"));
        EXPECT_FALSE(Shown("GameCompleted/Card/Buttons/NewGame"));
        EXPECT_EQ(Shown("GameCompleted/Card/Buttons/ContinueTheme"), k < 8);
        // The dialog shows the set's marks; the panel's row paints its own until the ninth opens it.
        auto dialogMark = [&](int i) {
            return Find("GameCompleted/Card/ThemeProgress/Marks/Mark" + std::to_string(i))->GetImage()->GetColor();
        };
        EXPECT_EQ(dialogMark(k), MarkDone(2));
        if (k + 1 < 9) EXPECT_NE(dialogMark(k + 1), MarkDone(2));
        if (k < 8) EXPECT_EQ(MarkColor(2, k), MarkDone(2));
        if (k + 1 < 9) {
            EXPECT_EQ(MarkColor(2, k + 1), MarkToDo(2));
            Press("GameCompleted/Card/Buttons/ContinueTheme");
        }
    }
    // Each game counted as a win, but none was stored for resuming.
    EXPECT_EQ(Statistics::Instance->StatisticsData.Wons, wins + 9);
    EXPECT_EQ(store->GetString("savedGame"), ordinaryBoard);
    EXPECT_EQ(store->GetInt("LastLoaded_Easy"), ordinaryLevel);

    Press("GameCompleted/Card/Buttons/BackToTheme");
    EXPECT_TRUE(menu->IsMenuShowing());
    ASSERT_TRUE(Shown("ThemePanel"));
    EXPECT_FALSE(Shown("ThemePanel/Card/Rows/Locked2"));
    EXPECT_TRUE(Shown("ThemePanel/Card/Rows/Theme2")) << "the set opened its theme";
    Press("ThemePanel/Card/Rows/Theme2");
    EXPECT_EQ(ThemeManager::currentTheme, 2);

    // The next start shows it open too; an ordinary game after the set is no themed game.
    Start();
    EXPECT_EQ(ThemeManager::isGameForTheme, -1);
    menu->PauseGame();
    OpenThemes();
    EXPECT_TRUE(Shown("ThemePanel/Card/Rows/Theme2"));
    EXPECT_FALSE(Shown("ThemePanel/Card/Rows/Locked2"));
}

TEST_F(ThemedSets, MarksAtStartAndStoredCountsOutsideTheSet) {
    struct Case {
        int stored;
        int done;  // marks painted
        bool open;
    } cases[] = {{3, 3, false}, {9, 9, true}, {42, 9, true}, {-5, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FreshStore();
        MarkFirstRunDone();
        PlayerStats::lvl(15);
        store->SetInt("completedLevel[3]", c.stored);
        Start();
        menu->PauseGame();
        OpenThemes();
        EXPECT_EQ(Set(3)->completedLevel(), c.done);
        EXPECT_EQ(Shown("ThemePanel/Card/Rows/Theme3"), c.open);
        EXPECT_EQ(Shown("ThemePanel/Card/Rows/Locked3"), !c.open);
        if (!c.open)
            for (int k = 0; k < 9; ++k) EXPECT_EQ(MarkColor(3, k), k < c.done ? MarkDone(3) : MarkToDo(3)) << k;
        // A set that is complete starts no game, whatever was stored.
        Set(3)->Play();
        EXPECT_EQ(ThemeManager::isGameForTheme, c.open ? -1 : 3);
    }
}

TEST_F(ThemedSets, ASetsGameGivesUpATournamentGame) {
    Start();
    WeeklyTournaments::SetisTournamentGame(2);
    menu->PauseGame();
    OpenThemes();
    Press("ThemePanel/Card/Rows/Locked1");
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(ThemeManager::isGameForTheme, 1);
    // A game from the menu leaves the set.
    MainMenu::intance->StartGame(1);
    EXPECT_EQ(ThemeManager::isGameForTheme, -1);
}

TEST_F(ThemedSets, TheNextStartResumesTheOrdinaryGameAtItsOwnDifficulty) {
    remote.SetActive("numb_of_easy_level_theme", "0");  // the set opens with Medium games
    StartWithOrdinaryGame();
    OpenThemes();
    Press("ThemePanel/Card/Rows/Locked1");
    engine->RunFor(0.6);
    ASSERT_EQ(GameManager::GameMode(), 1);
    // Restarting the set's game restarts that game, not the difficulty's last ordinary level.
    TapCell(FirstOpenCell());
    TapDigit(Cell(FirstOpenCell())->andNum);
    menu->RestartGame();
    engine->RunFor(0.6);
    EXPECT_TRUE(BoardIs(1, Set(1)->levels[0]));
    EXPECT_EQ(ThemeManager::isGameForTheme, 1);

    Start();  // the app was closed during the set's game
    EXPECT_EQ(GameManager::GameMode(), 0);
    EXPECT_EQ(store->GetString("savedGame"), ordinaryBoard);
    EXPECT_EQ(TextOf("TopBar/Mode"), "Easy");
    EXPECT_TRUE(BoardIs(0, ordinaryLevel));

    // After an ordinary game following a set's game, that game's difficulty stands.
    menu->PauseGame();
    OpenThemes();
    Press("ThemePanel/Card/Rows/Locked1");
    engine->RunFor(0.6);
    MainMenu::intance->StartGame(2);
    Start();
    EXPECT_EQ(GameManager::GameMode(), 2);
}

TEST_F(ThemedSets, AResetLocksTheSetsAgain) {
    store->SetInt("completedLevel[1]", 9);
    store->SetInt("completedLevel[2]", 4);
    Start();
    menu->PauseGame();
    menu->ResetGame();
    Frame();
    EXPECT_TRUE(Find("ThemePanel/Card/Rows/Locked1")->ActiveSelf());
    EXPECT_FALSE(Find("ThemePanel/Card/Rows/Theme1")->ActiveSelf());
    EXPECT_EQ(MarkColor(2, 0), MarkToDo(2));
    EXPECT_EQ(TextOf("ThemePanel/Card/Rows/Locked2/Face/Progress"), "0/9");
}
