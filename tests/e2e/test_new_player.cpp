// A new player's road through the real home scene: install, tutorial, first win, levels and the
// first unlock, statistics, the Continue rule, and a full reset.
#include "menus/MenuTestSupport.h"
#include "progression/GetExpAnim.h"
#include "progression/LevelBar.h"
#include "progression/ParentStars.h"

using namespace menutest;

class NewPlayer : public Menus {
protected:
    // From the completion window back to the home screen, and from there into a new Easy game.
    void NextEasyGameFromTheWindow() {
        engine->RunFor(1.5);
        ASSERT_TRUE(Shown("GameCompleted"));
        Press("GameCompleted/Card/Menu");
        ASSERT_TRUE(menu->IsMenuShowing());
        if (Shown("NewLevelPanel")) Press("NewLevelPanel/Card/Close");
        Press("MenuDialog/HomeTab/NewGame");
        Press("NewGamePanel/Sheet/StartEasy");
        engine->RunFor(1.0);
        ASSERT_FALSE(menu->BoardCovered());
    }
    std::string Notices() {
        std::string out = Shown("NewLevelPanel") ? "panel" : "-";
        if (Shown("NewLevelPanel/Card/Notices/LevelOne")) out += " L";
        const char* names[5] = {"Medium", "Tournaments", "Hard", "Themes", "Expert"};
        for (int k = 0; k < 5; ++k)
            if (Shown(std::string("NewLevelPanel/Card/Notices/") + names[k])) out += " " + std::to_string(k);
        return out;
    }
};

TEST_F(NewPlayer, FromInstallThroughTheFirstWinToTheMediumUnlock) {
    // Easy wins worth 800 make this a four-win road: level 1 at 400, 2 at 1200 more, 3 at 1300 more.
    remote.SetActive("exp_per_level_easy", "400");
    Start();
    ASSERT_TRUE(Shown("HowToPlaySecond"));
    Press("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    ASSERT_EQ(GameManager::LastLoaded(), 0);
    ASSERT_TRUE(FirstExperience::isFirstGame());

    // The first game, won through the board's own controls.
    engine->RunFor(3.0);
    float played = GameManager::GameTime();
    WinByTaps();
    EXPECT_EQ(PlayerStats::lvl(), 1);
    EXPECT_EQ(PlayerStats::experience(), 400);
    EXPECT_EQ(DailyTask::_dailyExp, 800);
    const auto& record = Statistics::Instance->StatisticsData;
    EXPECT_EQ(record.Games, 1);
    EXPECT_EQ(record.Wons, 1);
    EXPECT_EQ(record.GamesWonWithoutMistakes, 1);
    ASSERT_EQ(record.Times.size(), 1u);
    EXPECT_GE(record.Times[0], static_cast<int>(played));

    engine->RunFor(1.5);
    ASSERT_TRUE(Shown("GameCompleted"));
    EXPECT_EQ(TextOf("GameCompleted/LevelCard/Gained"), "+800 XP");
    EXPECT_TRUE(Shown("GameCompleted/Card/FirstGameContinue"));
    EXPECT_FALSE(Shown("GameCompleted/Card/NewGame"));
    // The stars fly into the bar, then the sweep carries it from level 0 to level 1.
    EXPECT_TRUE(ParentStars::instance->stars[0]->IsFlying());
    engine->RunFor(5.0);
    EXPECT_EQ(TextOf("GameCompleted/LevelCard/LevelBar/Level"), "Level 1");
    EXPECT_FLOAT_EQ(sm->levelBar->CompleteBar->FillAmount(), 400.0f / 1200.0f);

    // On to the home screen: the level-one notices, the normal interface; the review panel the
    // first win brings waits for them.
    EXPECT_FALSE(Shown("ReviewPanel"));
    Press("GameCompleted/Card/FirstGameContinue");
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_EQ(Notices(), "panel L 1");
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/PlayerCard/Badge/Level"), "1");
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue"));
    EXPECT_TRUE(Find("TopBar/PauseButton")->ActiveSelf());
    EXPECT_FALSE(Shown("ReviewPanel"));
    Press("NewLevelPanel/Card/Close");
    Frame();
    ASSERT_TRUE(Shown("ReviewPanel"));
    Press("ReviewPanel/Card/Content/Later");
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_TRUE(Shown("NewGamePanel/Sheet/StartMedium/Lock"));
    Press("NewGamePanel/Sheet/StartEasy");
    engine->RunFor(1.0);

    // Three more Easy wins, the first of them with a mistake on the way.
    MakeAMistake();
    ASSERT_TRUE(DailyTask::wasError());
    WinByTaps();
    EXPECT_EQ(PlayerStats::lvl(), 2);
    EXPECT_EQ(record.GamesWonWithoutMistakes, 1);
    EXPECT_EQ(record.Wons, 2);
    NextEasyGameFromTheWindow();
    WinByTaps();
    NextEasyGameFromTheWindow();
    log.Clear();
    WinByTaps();
    EXPECT_EQ(PlayerStats::lvl(), 3);
    EXPECT_EQ(PlayerStats::experience(), 300);
    EXPECT_EQ(LogCount("ThirdPlayerLevel"), 1);
    EXPECT_EQ(LogCount("PlayerLevelup level 3"), 1);

    engine->RunFor(1.5);
    Press("GameCompleted/Card/Menu");
    EXPECT_EQ(Notices(), "panel 0");
    Press("NewLevelPanel/Card/Close");

    // The statistics of the four wins, one of them not clean.
    Press("MenuDialog/HomeTab/Tiles/Statistics");
    EXPECT_EQ(TextOf("StatisticsScreen/Body/Games/Row0/Value"), "4");
    EXPECT_EQ(TextOf("StatisticsScreen/Body/Games/Row1/Value"), "4");
    EXPECT_EQ(TextOf("StatisticsScreen/Body/Games/Row2/Value"), "3");
    EXPECT_EQ(TextOf("StatisticsScreen/Body/Games/Row3/Value"), "100%");
    EXPECT_EQ(TextOf("StatisticsScreen/Body/Series/Row1/Value"), "4");
    Press("StatisticsScreen/TitleBar/Back");

    // Medium is open now and starts its first level.
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_FALSE(Shown("NewGamePanel/Sheet/StartMedium/Lock"));
    EXPECT_EQ(TextOf("NewGamePanel/Sheet/StartMedium/Exp"), "+3000 XP");
    Press("NewGamePanel/Sheet/StartMedium");
    EXPECT_EQ(GameManager::GameMode(), 1);
    EXPECT_EQ(GameManager::LastLoaded(), 0);
    EXPECT_FALSE(menu->BoardCovered());

    // Everything of it survives the app going away.
    engine->SetBackground(true);
    Start();
    EXPECT_EQ(PlayerStats::lvl(), 3);
    EXPECT_EQ(Statistics::Instance->StatisticsData.Wons, 4);
    // The Medium board was stored at 0 s, where the menu's Continue could not bring it back: it
    // opens in play.
    EXPECT_FALSE(menu->BoardCovered());
    EXPECT_EQ(GameManager::GameMode(), 1);
    engine->RunFor(0.5);  // its flash
    EXPECT_FALSE(GameManager::IsGamePause());
}

TEST_F(NewPlayer, ContinueIsOfferedOnlyWithTimeOnTheClock) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue"));  // nothing played yet
    Press("MenuDialog/HomeTab/NewGame");
    Press("NewGamePanel/Sheet/StartEasy");
    Press("TopBar/PauseButton");
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue"));  // a board at 0 s
    Press("NewGamePanel/Sheet/Close");
    menu->ResumeGame();
    engine->RunFor(3.0);
    Press("TopBar/PauseButton");
    EXPECT_TRUE(Shown("MenuDialog/HomeTab/Continue"));

    Start();  // the app again: the board waits behind the menu with its clock
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_TRUE(Shown("MenuDialog/HomeTab/Continue"));
    Press("MenuDialog/HomeTab/Continue");
    EXPECT_FALSE(menu->BoardCovered());

    WinByTaps();
    engine->RunFor(1.5);
    Press("GameCompleted/Card/Menu");
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue"));  // a won board has nothing to continue
    Press("MenuDialog/NavBar/Tab1");
    Press("MenuDialog/NavBar/Tab0");
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue"));
}

TEST_F(NewPlayer, ResetThroughThePopUpWipesEverythingIncludingTheFirstRun) {
    remote.SetActive("exp_per_level_easy", "3000");  // one win reaches level 3
    store->SetString("ReviewIsNeed", "False");  // no review panel over the first win
    Start();
    Press("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    WinByTaps();
    engine->RunFor(1.5);
    Press("GameCompleted/Card/FirstGameContinue");
    Press("NewLevelPanel/Card/Close");
    ASSERT_GE(PlayerStats::lvl(), 3);
    Press("MenuDialog/HomeTab/Settings");
    Press("SettingsPanel/Body/Switches/Sound/Switch");
    ASSERT_FALSE(GameManager::IsSound());

    // Refusing changes nothing.
    Press("SettingsPanel/Body/Links/Reset");
    EXPECT_TRUE(Shown("PopUp"));
    EXPECT_FALSE(Shown("SettingsPanel"));  // the pop-up replaces the panel it came from
    EXPECT_EQ(TextOf("PopUp/Card/Header"), "Start new game");
    EXPECT_EQ(TextOf("PopUp/Card/Body"), "All progress will be removed");
    Press("PopUp/Card/No");
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_GE(PlayerStats::lvl(), 3);

    Press("MenuDialog/HomeTab/Settings");
    Press("SettingsPanel/Body/Links/Reset");
    Press("PopUp/Card/Yes");
    EXPECT_FALSE(Shown("PopUp"));
    // The switches write back their defaults and the new game its own state; nothing else is left.
    for (const char* key : {"PlayerLevel", "PlayerExperience", "STATISTICS", "isEnterFirst", "HighScoreEasy", "currentTheme"})
        EXPECT_FALSE(store->HasKey(key)) << key;
    EXPECT_TRUE(FirstExperience::isFirstGame());
    EXPECT_EQ(PlayerStats::lvl(), 0);
    EXPECT_TRUE(GameManager::IsSound());
    EXPECT_TRUE(Find("SettingsPanel/Body/Switches/Sound/Switch")->GetToggle()->IsOn());
    EXPECT_EQ(Statistics::Instance->StatisticsData.Games, 0);
    EXPECT_EQ(GameManager::GameMode(), 0);
    EXPECT_EQ(GameManager::LastLoaded(), 0);  // a new Easy game
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/PlayerCard/Badge/Level"), "0");
    // A wiped store is a first start: the tutorial and the reduced interface again.
    EXPECT_TRUE(Shown("HowToPlaySecond"));
    EXPECT_FALSE(Find("TopBar/PauseButton")->ActiveSelf());
    EXPECT_TRUE(GameManager::IsGamePause());

    // The in-memory records do not come back at the next trip to the background.
    engine->SetBackground(true);
    engine->SetBackground(false);
    auto stored = engine::DecodeRecord<StatisticsData>(store->GetString(Statistics::kKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Games, 0);
    // And Medium is locked again.
    Press("HowToPlaySecond/Skip");
    menu->PauseGame();
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_TRUE(Shown("NewGamePanel/Sheet/StartMedium/Lock"));
    EXPECT_FALSE(Find("NewGamePanel/Sheet/StartMedium")->GetButton()->Interactable());
}

TEST_F(NewPlayer, AnUnreadableStatisticsRecordIsKeptAsideAndANewOneStarts) {
    MarkFirstRunDone();
    store->SetString("STATISTICS", "{\"Games\": 12, \"Times\": [1, 2,");
    Start();
    EXPECT_TRUE(log.ContainsError("STATISTICS"));
    EXPECT_EQ(store->GetString("STATISTICS_corrupt-20240314-100000"), "{\"Games\": 12, \"Times\": [1, 2,");
    StartGame(0);
    WinByTaps();
    auto stored = engine::DecodeRecord<StatisticsData>(store->GetString("STATISTICS"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Games, 1);
    EXPECT_EQ(store->GetString("STATISTICS_corrupt-20240314-100000"), "{\"Games\": 12, \"Times\": [1, 2,");
}

TEST_F(NewPlayer, AStoredDifficultyOutsideTheTableStartsEasy) {
    MarkFirstRunDone();
    store->SetInt("GameMode", 9);
    Start();
    menu->PauseGame();
    Press("MenuDialog/HomeTab/NewGame");
    menu->StartNewGame();
    EXPECT_EQ(GameManager::GameMode(), 0);
    EXPECT_EQ(TextOf("TopBar/Mode"), "Easy");
    WinByTaps();
    EXPECT_EQ(PlayerStats::lvl(), 1);  // an Easy win's 200: 100 to level 1, 100 over
    EXPECT_EQ(PlayerStats::experience(), 100);
}
