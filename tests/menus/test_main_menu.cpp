// The main menu around the board: starting games, pause and resume, the switches, the panels.
#include "MenuTestSupport.h"
#include "progression/StatisticsScreen.h"

using namespace menutest;

// Marks of all three special modes are planted first: a tournament game, a theme game and a daily
// error. The Hard start has to put each back to its neutral value (0, -1 and false) as well as
// load a level, or the new game would still count as one of them.
TEST_F(Menus, StartingHardDuringAWeeklyTournamentGameGivesItUpFirst) {
    MarkFirstRunDone();
    Start();
    WeeklyTournaments::SetisTournamentGame(2);
    ThemeManager::isGameForTheme = 4;
    DailyTask::SetwasError(true);
    menu->StartHardGame();
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(ThemeManager::isGameForTheme, -1);
    EXPECT_FALSE(DailyTask::wasError());
    EXPECT_EQ(GameManager::GameMode(), 2);
    EXPECT_EQ(GameManager::LastLoaded(), 0);  // the first Hard level of the rotation
    // The count has to be exactly one: a path that started the game twice would leave the same
    // mode and the same level behind, and only the log would tell.
    EXPECT_EQ(LogCount("StartNewGame difficult Hard"), 1);
    EXPECT_FALSE(menu->BoardCovered());
}

// Stored modes 0, 1 and 3 start as themselves, while -1, 4 and 7 fall back to 0. The cases -1 and
// 4 lie just outside the range on either side, so a bound that is off by one shows here. Mode 2 is
// covered by the Hard start above.
TEST_F(Menus, StartNewGameRunsTheStoredDifficultyOrEasy) {
    struct Case {
        int stored, started;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{7, 0}, Case{-1, 0}, Case{4, 0}}) {
        // Each case begins from a store of its own, so the mode written by the game of the case
        // before cannot pass for this one's. The first-run mark and the stored mode therefore have
        // to be written again each time, and before Start.
        FreshStore();
        MarkFirstRunDone();
        GameManager::SetGameMode(c.stored);
        Start();
        menu->StartNewGame();
        EXPECT_EQ(GameManager::GameMode(), c.started) << "stored " << c.stored;
        EXPECT_EQ(TextOf("TopBar/Mode"), kit::T(GameModeName(c.started))) << "stored " << c.stored;
        EXPECT_FALSE(GameManager::IsGamePause()) << "stored " << c.stored;
    }
}

TEST_F(Menus, ContinueIsOfferedOnlyWithTimeOnTheClock) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    // The clock is set to exactly 0 after the start, because the frames that StartGame runs could
    // already have put time on it and made Continue appear.
    GameManager::SetGameTime(0);
    menu->PauseGame();
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue"));
    menu->ResumeGame();
    // Running 2.5 seconds and asking for at least 2 leaves half a second of slack for when the
    // clock begins to count. The text expected below is built from GameTime itself, so it does not
    // depend on how many seconds were counted.
    engine->RunFor(2.5);
    EXPECT_GE(GameManager::GameTime(), 2);
    Press("TopBar/PauseButton");
    EXPECT_TRUE(Shown("MenuDialog/HomeTab/Continue"));
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/Continue/Mode"),
              kit::T("Easy") + " - " + GameManager::GetTimeString(GameManager::GameTime()));
    // A weekly tournament game never offers it.
    WeeklyTournaments::SetisTournamentGame(2);
    // The menu is still up from the pause button, so this call reaches an open menu. It has to
    // decide on Continue afresh: the clock still holds two seconds or more, and only the
    // tournament mark has changed.
    menu->PauseGame();
    EXPECT_FALSE(Shown("MenuDialog/HomeTab/Continue"));
}

// The three ways to pause are run one after another on the same game. Each pass ends with the game
// running again, which is the state the next pass needs, and the last part leaves a pause by the
// dialog's own button instead of by ResumeGame.
TEST_F(Menus, EveryPauseStopsTheClockAndResumeLeavesThemAll) {
    MarkFirstRunDone();
    Start();
    StartGame(1);
    const std::function<void()> pauses[] = {[this] { menu->PauseGame(); }, [this] { menu->JustPauseGame(); },
                                            [this] { menu->NewPauseGame(); }};
    for (const auto& pauseNow : pauses) {
        pauseNow();
        // The time is read after the pause and not before it, so a frame spent on pausing does no
        // harm. If it reads 10, it must still be 10 after two seconds of pause, and at least 11
        // after two more seconds of play.
        float t = GameManager::GameTime();
        engine->RunFor(2.0);
        EXPECT_FLOAT_EQ(GameManager::GameTime(), t);
        EXPECT_TRUE(Cell(0)->upperBg->ActiveSelf());  // the board is covered
        menu->ResumeGame();
        EXPECT_FALSE(menu->BoardCovered());
        engine->RunFor(2.0);
        EXPECT_GE(GameManager::GameTime(), t + 1);
    }
    menu->JustPauseGame();
    EXPECT_TRUE(Shown("PauseDialog"));
    Press("PauseDialog/Card/Resume");
    EXPECT_FALSE(Shown("PauseDialog"));
    EXPECT_FALSE(GameManager::IsGamePause());
}

TEST_F(Menus, SwitchesWriteTheirSettingsAtOnce) {
    MarkFirstRunDone();
    Start();
    struct Case {
        // The row's name is also its node's name, so "Sound" leads to
        // SettingsPanel/Body/Switches/Sound/Switch. Changing a label that doubles as a node name
        // breaks the path here.
        const char* row;
        // A pointer to the getter and not a value read once: it is called again after each press,
        // so it tells what GameManager answers at that moment.
        bool (*read)();
    };
    const Case cases[] = {{"Sound", &GameManager::IsSound},
                          {"Highlight duplicates", &GameManager::HighlightDuplicate},
                          {"Highlight identical numbers", &GameManager::HighlightIdenticalNumbers},
                          {"Remove notes automatically", &GameManager::AutoRemoveNotes}};
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Settings");
    ASSERT_TRUE(Shown("SettingsPanel"));
    for (const auto& c : cases) {
        std::string path = std::string("SettingsPanel/Body/Switches/") + c.row + "/Switch";
        EXPECT_TRUE(Find(path)->GetToggle()->IsOn()) << c.row;
        EXPECT_TRUE(c.read()) << c.row;
        // Two presses take each setting from on to off and back to on. The getter is asked right
        // after each press, with no new start in between, and the row is left as it was found for
        // the rows that follow.
        Press(path);
        EXPECT_FALSE(c.read()) << c.row;
        Press(path);
        EXPECT_TRUE(c.read()) << c.row;
    }
    // A stored value other than 1 reads as off, and the switch shows it at the next start.
    store->SetInt("isSound", 2);
    Start();
    EXPECT_FALSE(Find("SettingsPanel/Body/Switches/Sound/Switch")->GetToggle()->IsOn());
}

// The conflict colour is put on the board first, then the setting behind it is switched off from
// the menu while the board is covered. Resuming has to paint the cell anew by the new setting,
// since nothing else touches the cell after the switch.
TEST_F(Menus, DuplicateSwitchTurnedOffWhilePausedShowsNoConflictOnResume) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(ConflictingDigit(cell));
    // Without this precondition the check after the resume would prove nothing: a cell that was
    // never marked also lacks the conflict colour.
    ASSERT_EQ(Cell(cell)->bg->GetImage()->GetColor(), ThemeManager::CurrentTheme().boxWithWorngNum);
    Press("TopBar/PauseButton");
    Press("MenuDialog/HomeTab/Settings");
    Press("SettingsPanel/Body/Switches/Highlight duplicates/Switch");
    Press("SettingsPanel/TitleBar/Back");
    EXPECT_TRUE(menu->IsMenuShowing());  // closing settings over the menu keeps the menu
    Press("MenuDialog/HomeTab/Continue");
    EXPECT_FALSE(GameManager::IsGamePause());
    // The background only has to differ from the conflict colour, because a selected cell may well
    // have a colour of its own. The digit is held to one exact colour, that of a right number,
    // even though it still clashes.
    EXPECT_NE(Cell(cell)->bg->GetImage()->GetColor(), ThemeManager::CurrentTheme().boxWithWorngNum);
    EXPECT_EQ(Cell(cell)->lbl->GetText()->GetColor(), ThemeManager::CurrentTheme().rightNumColor);
}

// Choose and Warning exclude each other. The panel is opened once before any game and once with a
// game two seconds old, and each time both nodes are checked, so a panel that showed both or
// neither would fail.
TEST_F(Menus, NewGamePanelWarnsOnlyWhenABoardIsInProgress) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_TRUE(Shown("NewGamePanel/Sheet/Choose"));
    EXPECT_FALSE(Shown("NewGamePanel/Sheet/Warning"));
    Press("NewGamePanel/Sheet/StartEasy");
    EXPECT_FALSE(Shown("NewGamePanel"));
    EXPECT_FALSE(menu->BoardCovered());
    engine->RunFor(2.0);
    Press("TopBar/PauseButton");
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_TRUE(Shown("NewGamePanel/Sheet/Warning"));
    EXPECT_FALSE(Shown("NewGamePanel/Sheet/Choose"));
    // Closing it goes back to the menu, not to the board.
    Press("NewGamePanel/Sheet/Close");
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_TRUE(GameManager::IsGamePause());
}

// Medium opens at level 3, so a new player cannot start it. At level 10 Hard is open and Expert is
// still locked. Level 10 is the very level the profile names for Hard, so the comparison has to
// include the threshold itself.
TEST_F(Menus, LockedDifficultiesStayDisabledUntilTheirLevel) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_EQ(TextOf("NewGamePanel/Sheet/StartMedium/LockText"), "Opens at level 3");
    EXPECT_EQ(TextOf("NewGamePanel/Sheet/StartEasy/Exp"), "+200 XP");
    Press("NewGamePanel/Sheet/StartMedium");
    EXPECT_TRUE(Shown("NewGamePanel"));  // nothing started
    // LastLoaded is -1 as long as no level was loaded. Level 0 is a real level, so 0 could not
    // serve as the sign that the press on the locked button did nothing.
    EXPECT_EQ(GameManager::LastLoaded(), -1);

    // The level is raised between two starts: the second Start brings the menu up with level 10,
    // where the first one came up with the locks of a new player.
    PlayerStats::lvl(10);
    Start();
    menu->PauseGame();
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_FALSE(Shown("NewGamePanel/Sheet/StartHard/Lock"));
    EXPECT_TRUE(Shown("NewGamePanel/Sheet/StartExpert/Lock"));
    Press("NewGamePanel/Sheet/StartHard");
    EXPECT_EQ(GameManager::GameMode(), 2);
    EXPECT_FALSE(menu->BoardCovered());
}

TEST_F(Menus, RestartReloadsTheLevelAndLeavesThePanel) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(ConflictingDigit(cell));
    // The error has to be counted before the restart, or the zero expected afterwards would hold
    // for a restart that resets nothing.
    ASSERT_EQ(ErrorSettings::CurrError(), 1);
    menu->JustPauseGame();
    Press("PauseDialog/Card/Restart");
    EXPECT_EQ(Cell(cell)->num, 0);
    EXPECT_EQ(ErrorSettings::CurrError(), 0);
    EXPECT_FALSE(DailyTask::wasError());
    EXPECT_FALSE(menu->BoardCovered());
    EXPECT_EQ(GameManager::GameTime(), 0);
}

TEST_F(Menus, PopUpWithoutAnActionKeepsItsConfirmingButtonInert) {
    MarkFirstRunDone();
    Start();
    int runs = 0;
    // If this first handler survived the second ShowPopUp, the press on Yes below would raise runs
    // to 1. With a null action, Yes neither runs anything nor closes the pop-up, and No is the way
    // out.
    menu->ShowPopUp("Header", "Body", [&] { ++runs; });
    menu->ShowPopUp("Second", "Body", nullptr);  // replaces the earlier handler
    EXPECT_EQ(TextOf("PopUp/Card/Header"), "Second");
    Press("PopUp/Card/Yes");
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(Shown("PopUp"));
    Press("PopUp/Card/No");
    EXPECT_FALSE(Shown("PopUp"));

    menu->ShowPopUp("Third", "Body", [&] { ++runs; });
    // Both taps are sent before the test runs another frame, so the first one has to use the
    // action up at once. A handler cleared only with the next frame would let runs reach 2.
    engine->Tap(Find("PopUp/Card/Yes")->WorldRect().Center());
    engine->Tap(Find("PopUp/Card/Yes")->WorldRect().Center());  // a double tap runs it once
    Frame();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Shown("PopUp"));
}

TEST_F(Menus, StorePageOpensTheConfiguredAddress) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Settings");
    Press("SettingsPanel/Body/Links/Rate");
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], engine::Settings::Current().StoreUrl());

    // The settings object is shared by the whole process, so the address is kept here and put back
    // at the end, or later tests would run with the changed one. No ASSERT may stand in between,
    // since it would return before the address is restored.
    std::string saved = engine::Settings::Current().StoreUrl();
    engine::Settings::Current().Set(engine::Settings::kStoreUrl, "");
    menu->OpenMarket();
    EXPECT_EQ(browser.opened.size(), 1u);
    EXPECT_TRUE(log.ContainsError("no store page address"));
    engine::Settings::Current().Set(engine::Settings::kStoreUrl, saved);
}

// Both conditions for the theme, the player's level and the won set, are in place before Start.
// The choice then has to arrive in three places: the manager's current index, the store under the
// key that is read at the next start, and the colours of the menu behind the panel.
TEST_F(Menus, ThemePanelOpensFromItsButtonAndChangesTheTheme) {
    MarkFirstRunDone();
    PlayerStats::lvl(15);
    store->SetInt("completedLevel[1]", 9);  // the Night set is won: its theme is open
    Start();
    menu->PauseGame();
    ASSERT_TRUE(Shown("MenuDialog/HomeTab/Tiles/Themes"));
    Press("MenuDialog/HomeTab/Tiles/Themes");
    EXPECT_TRUE(Shown("ThemePanel"));
    Press("ThemePanel/Card/Theme1");
    EXPECT_EQ(ThemeManager::currentTheme, 1);
    EXPECT_EQ(store->GetInt("currentTheme"), 1);
    Frame();
    // The menu's own graphics follow the theme.
    EXPECT_EQ(Find("MenuDialog")->GetImage()->GetColor(), ThemeManager::CurrentTheme().backgroundMain);
    EXPECT_EQ(Find("MenuDialog/HomeTab/Title")->GetText()->GetColor(), ThemeManager::CurrentTheme().darkColor);
    menu->ToggleThemeMenu(false);
    EXPECT_FALSE(Shown("ThemePanel"));
    EXPECT_TRUE(menu->IsMenuShowing());
}

TEST_F(Menus, TabsShowOneScreenAndColourTheirButtons) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    const Theme& t = ThemeManager::CurrentTheme();
    // The order visits every tab and comes to tab 2 twice, from tab 1 and from tab 0. That is why
    // the log below holds two openings of the tournaments.
    for (int i : {1, 2, 0, 2}) {
        Press("MenuDialog/NavBar/Tab" + std::to_string(i));
        const char* tabs[3] = {"HomeTab", "CollectionsTab", "TournamentsTab"};
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(Shown(std::string("MenuDialog/") + tabs[j]), i == j) << i << " " << j;
            engine::Color c = Find("MenuDialog/NavBar/Tab" + std::to_string(j) + "/Icon")->GetImage()->GetColor();
            // Two truths are compared and not two colours: the pressed tab's icon must have the
            // accent colour and the others must not, whatever colour they have instead.
            EXPECT_EQ(c == t.accentColor, i == j) << i << " " << j;
        }
    }
    EXPECT_EQ(LogCount("OpenTournaments"), 2);
    EXPECT_TRUE(Find("MenuDialog/NavBar/Tab2")->GetButton()->Interactable());  // tournaments always open
}

// Start runs here without MarkFirstRunDone, so the tutorial comes up and skipping it leads into
// the first game. The first-game flag then decides what the settings control does: a plain pause
// dialog while it is set, the settings panel once it is cleared.
TEST_F(Menus, SettingsDuringTheFirstGameOnlyPause) {
    Start();
    Press("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    ASSERT_TRUE(FirstExperience::isFirstGame());
    EXPECT_FALSE(Shown("TopBar/PauseButton"));  // the reduced interface
    ASSERT_TRUE(Shown("TopBar/FirstGamePause"));
    Press("TopBar/FirstGamePause");
    EXPECT_TRUE(Shown("PauseDialog"));
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_FALSE(Shown("PauseDialog/Card/Menu"));  // no way to the menu in the first game
    EXPECT_TRUE(GameManager::IsGamePause());
    Press("PauseDialog/Card/Resume");
    EXPECT_FALSE(GameManager::IsGamePause());

    // The same control after the first game opens the settings over a silent pause.
    FirstExperience::SetisFirstGame(false);
    Navigation::Instance->OpenSettings();
    EXPECT_TRUE(Shown("SettingsPanel"));
    EXPECT_FALSE(Shown("PauseDialog"));
    EXPECT_TRUE(GameManager::IsGamePause());
    Press("SettingsPanel/TitleBar/Back");
    EXPECT_FALSE(GameManager::IsGamePause());  // no menu under it: play goes on
}

// Screens of other folders open their panels through the main menu, which hosts them while it
// lives: a host left behind would be reached by the next run's first panel.
TEST_F(Menus, TheMainMenuHostsThePanelsWhileItLives) {
    MarkFirstRunDone();
    Start();
    ASSERT_TRUE(kit::HasPanelHost());
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Settings");
    ASSERT_TRUE(Shown("SettingsPanel"));
    // The settings panel is still open at this point. Showing the statistics has to replace it,
    // and closing the statistics leads back to the menu, still paused, and not to the settings.
    StatisticsScreen::instance->Show();
    EXPECT_TRUE(Shown("StatisticsScreen"));
    EXPECT_EQ(PanelsShowing(), 1) << "one panel at a time";
    kit::ClosePanel(Find("StatisticsScreen"));
    EXPECT_TRUE(kit::IsMenuShowing());
    EXPECT_TRUE(GameManager::IsGamePause());
    // Destroying the engine takes the main menu with it, and the menu has to withdraw as host. The
    // kit's functions must still answer after that: with no host, the board counts as not covered.
    engine.reset();
    EXPECT_FALSE(kit::HasPanelHost());
    EXPECT_FALSE(kit::BoardCovered());
}

TEST_F(Menus, StatisticsAndProfileOpenFromTheHomeTab) {
    MarkFirstRunDone();
    PlayerStats::lvl(7);
    Start();
    // The figures go straight into the running instance, before the screen is opened. 3 wins of 4
    // games make 75%. The best time of 100 seconds and the average of 100.5 cut to whole seconds
    // both read 01 : 40, while 101 would read 01 : 41.
    Statistics::Instance->StatisticsData.Games = 4;
    Statistics::Instance->StatisticsData.Wons = 3;
    Statistics::Instance->StatisticsData.Times = {100, 101};
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Tiles/Statistics");
    EXPECT_TRUE(Shown("StatisticsScreen"));
    EXPECT_EQ(TextOf("StatisticsScreen/Body/Games/Row3/Value"), "75%");
    EXPECT_EQ(TextOf("StatisticsScreen/Body/Time/Row1/Value"), "01 : 40");
    EXPECT_EQ(LogCount("OpenStatisticScreen "), 1);
    Press("StatisticsScreen/TitleBar/Back");
    EXPECT_FALSE(Shown("StatisticsScreen"));
    EXPECT_TRUE(menu->IsMenuShowing());

    Press("MenuDialog/HomeTab/PlayerCard");
    EXPECT_TRUE(Shown("ProfileScreen"));
    EXPECT_EQ(TextOf("ProfileScreen/Body/PlayerCard/LevelNumber"), "7");
    EXPECT_TRUE(Shown("ProfileScreen/Body/NewFunctions/Rows/Row2"));  // Hard comes next
    EXPECT_EQ(TextOf("ProfileScreen/Body/NewFunctions/Rows/Row2/Text"), "Hard puzzles open at level 10");
    // The ladder is already scrolled for the player's level when the profile opens: at level 7 its
    // content stands at 93 * 150 = 13950.
    EXPECT_EQ(Find("ProfileScreen/Body/Ladder/Content")->Position().y, 93 * 150);
    Press("ProfileScreen/TitleBar/Back");
    EXPECT_FALSE(Shown("ProfileScreen"));
}

TEST_F(Menus, RussianTextsFollowTheLanguage) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    EXPECT_EQ(TextOf("MenuDialog/HomeTab/Continue/Text"), "Continue");
    // The language changes while the menu is open, and the sheet is opened after that without a
    // new start. The lock text also shows that the level number finds its place in the translated
    // sentence.
    engine::Localization::Current().SelectLocale("ru");
    Press("MenuDialog/HomeTab/NewGame");
    EXPECT_EQ(TextOf("NewGamePanel/Sheet/StartMedium/Caption"), "Средний");
    EXPECT_EQ(TextOf("NewGamePanel/Sheet/StartMedium/LockText"), "Откроется на уровне 3");
}

TEST_F(Menus, AStoredThemeColoursTheMenuScreensFromTheStart) {
    MarkFirstRunDone();
    store->SetInt("currentTheme", 1);
    Start();
    menu->PauseGame();
    Frame();
    const Theme& night = ThemeManager::CurrentTheme();
    // If the stored theme had not been taken over, night would be some other theme, and the checks
    // below would only show that the menu agrees with it.
    ASSERT_EQ(ThemeManager::currentTheme, 1);
    EXPECT_EQ(Find("MenuDialog")->GetImage()->GetColor(), night.backgroundMain);
    EXPECT_EQ(Find("MenuDialog/HomeTab/PlayerCard")->GetImage()->GetColor(), night.lightColor);
    EXPECT_EQ(Find("MenuDialog/HomeTab/Continue")->GetImage()->GetColor(), night.accentColor);
    EXPECT_EQ(Find("MenuDialog/NavBar/Tab0/Icon")->GetImage()->GetColor(), night.accentColor);
    // This screen was never opened in the test, so its colour shows that hidden screens take the
    // stored theme at the start too.
    EXPECT_EQ(Find("StatisticsScreen")->GetImage()->GetColor(), night.backgroundMain);
}

TEST_F(Menus, ATutorialOpenedInAStoredThemeKeepsItsFirstPageMarked) {
    store->SetInt("currentTheme", 1);
    Start();
    Frame();
    ASSERT_TRUE(Shown("HowToPlaySecond"));
    auto pal = kit::Colors();
    // The kit's palette is first tied to the theme in force. Otherwise dots painted from an
    // outdated palette would still match the same outdated palette.
    ASSERT_EQ(pal.accent, ThemeManager::CurrentTheme().accentColor);
    EXPECT_EQ(Find("HowToPlaySecond/Dots/Dot0")->GetImage()->GetColor(), pal.accent);
    EXPECT_EQ(Find("HowToPlaySecond/Dots/Dot1")->GetImage()->GetColor(), pal.cardAlt);
}

TEST_F(Menus, KitGraphicsTakeANewThemeWithinTheThemeUpdate) {
    MarkFirstRunDone();
    Start();
    menu->PauseGame();
    Frame();
    ThemeManager::intance->ChangeTheme(2);
    // No frame in between: the kit repaints as part of the theme manager's update.
    auto pal = kit::Colors();
    // The expected colours come from the list of built-in themes and not from ThemeManager, so
    // they do not depend on the change under test. The pause dialog checked last is hidden at this
    // moment and has to be repainted all the same.
    const Theme& sand = BuiltInThemes()[2];
    ASSERT_EQ(pal.page, sand.backgroundMain);
    EXPECT_EQ(Find("MenuDialog")->GetImage()->GetColor(), sand.backgroundMain);
    EXPECT_EQ(Find("MenuDialog/NavBar/Rule")->GetImage()->GetColor(), pal.cardAlt);
    EXPECT_EQ(Find("PauseDialog/Card/Status")->GetText()->GetColor(), pal.subtle);
}

TEST_F(Menus, KitGraphicsInAThemeColourJoinTheThemeManagersListForIt) {
    MarkFirstRunDone();
    Start();
    auto* tm = ThemeManager::intance;
    // An entry counts only if it refers to this very node. Another node of the same colour in the
    // list is no match.
    auto in = [](const std::vector<ThemeElement>& list, engine::Node* n) {
        for (const auto& e : list)
            if (e.Get() == n) return true;
        return false;
    };
    engine::Node* page = Find("MenuDialog");
    engine::Node* title = Find("MenuDialog/HomeTab/Title");
    engine::Node* badge = Find("MenuDialog/HomeTab/PlayerCard/Badge");
    engine::Node* card = Find("MenuDialog/HomeTab/PlayerCard");
    engine::Node* rule = Find("MenuDialog/NavBar/Rule");
    // A null node would be found in no list, and the check that the rule is in none of them would
    // then pass without a rule.
    ASSERT_TRUE(page && title && badge && card && rule);
    EXPECT_TRUE(in(tm->backgrondElemenst, page));
    EXPECT_TRUE(in(tm->darkColorElements, title));
    EXPECT_TRUE(in(tm->accentElements, badge));
    EXPECT_TRUE(in(tm->lightColorElements, card));
    // A mix of two theme colours is the kit's own to repaint.
    for (auto* list : {&tm->lightColorElements, &tm->darkColorElements, &tm->backgrondElemenst,
                       &tm->backgrondSquareElements, &tm->accentElements, &tm->moreBackgroundElement})
        EXPECT_FALSE(in(*list, rule));
    // The rule is in none of the manager's lists, so the manager's own pass over them cannot
    // recolour it. That it has the new cardAlt right after the change shows the kit's repaint at
    // work.
    tm->ChangeTheme(3);
    EXPECT_EQ(rule->GetImage()->GetColor(), kit::Colors().cardAlt);
}

TEST_F(Menus, PlayScreenTextsFollowTheLanguage) {
    MarkFirstRunDone();
    Start();
    EXPECT_EQ(TextOf("Tools/Undo/Caption"), "Undo");
    EXPECT_EQ(TextOf("GameCompleted/Card/Title"), "Solved!");
    // No screen is opened or built again after this. The win card and the hint are among the texts
    // checked, so texts that already exist have to change in place.
    engine::Localization::Current().SelectLocale("ru");
    EXPECT_EQ(TextOf("Tools/Undo/Caption"), "Отменить");
    EXPECT_EQ(TextOf("Tools/Hint/Caption"), "Подсказка");
    EXPECT_EQ(TextOf("GameCompleted/Card/Title"), "Решено!");
    EXPECT_EQ(TextOf("GameCompleted/Card/BackToTheme/Text"), "К темам");
    EXPECT_EQ(TextOf("StartHintPanel/Text"), "Застряли? Выберите клетку и нажмите «Подсказка».");
}

TEST_F(Menus, PlayScreenGraphicsFollowAThemeChange) {
    MarkFirstRunDone();
    Start();
    ThemeManager::intance->ChangeTheme(1);
    // Taken after the change, so that it names the new theme and not the one the screens were
    // built with.
    const Theme& night = ThemeManager::CurrentTheme();
    EXPECT_EQ(Find("PlayScreen")->GetImage()->GetColor(), night.backgroundMain);
    EXPECT_EQ(Find("Board")->GetImage()->GetColor(), night.backgroundSquares);
    EXPECT_EQ(Find("Board/Box4")->GetImage()->GetColor(), night.moreBackgroundColor);
    EXPECT_EQ(Find("TopBar/Clock")->GetText()->GetColor(), night.darkColor);
    EXPECT_EQ(Find("NumberStrip/Button5/Digit")->GetText()->GetColor(), night.accentColor);
    EXPECT_EQ(Find("GameCompleted/Card")->GetImage()->GetColor(), night.lightColor);
    EXPECT_EQ(Find("GameCompleted/Card/NewGame/Text")->GetText()->GetColor(), night.lightColor);
}

TEST_F(Menus, TutorialPicturesDrawInTheBoardColoursOfTheThemeInForce) {
    store->SetInt("currentTheme", 1);
    Start();
    Frame();
    ASSERT_TRUE(Shown("HowToPlaySecond"));
    engine::Node* grid = Find("HowToPlaySecond")->Find("Grid");
    ASSERT_NE(grid, nullptr);
    auto bg = [&](int i) { return grid->Find("Cell" + std::to_string(i))->GetImage()->GetColor(); };
    auto ink = [&](int i) { return grid->Find("Cell" + std::to_string(i) + "/Digit")->GetText()->GetColor(); };
    // Theme 1 is already in force from the store, so the first pass checks a tutorial opened in
    // it. The second pass changes to theme 2 with the page open, and the pictures have to follow.
    for (int theme : {1, 2}) {
        SCOPED_TRACE(theme);
        if (theme != 1) ThemeManager::intance->ChangeTheme(theme);
        const Theme& t = ThemeManager::CurrentTheme();
        // The first page shows a repeated 5 in the top row.
        EXPECT_EQ(bg(2), t.boxWithWorngNum);
        // Cells 0 and 2 both get the conflict background, but only cell 2 has the wrong-number
        // ink: it is the digit that made the clash, while cell 0 keeps the ordinary ink. Cell 5 is
        // highlighted in the same row. Cell 39, in row 5, shares no row, column or box with cell 2
        // and stays plain.
        EXPECT_EQ(ink(2), t.wroungNumColor);
        EXPECT_EQ(bg(0), t.boxWithWorngNum);
        EXPECT_EQ(ink(0), t.defultNumColor);
        EXPECT_EQ(bg(5), t.boxHighlight);
        EXPECT_EQ(bg(39), t.boxNormalColor);
        EXPECT_EQ(ink(39), t.defultNumColor);
    }
}

// Each button does one thing: the back buttons of the pages have one handler each, which closes
// the page and takes the resume step, and a second handler is a mistake debug builds stop at.
TEST_F(Menus, EveryBackButtonHasOneHandlerAndASecondIsRefused) {
    MarkFirstRunDone();
    Start();
    for (const char* page : {"StatisticsScreen", "ProfileScreen", "SettingsPanel"}) {
        SCOPED_TRACE(page);
        engine::Node* back = nullptr;
        engine->Root().ForEachDescendant([&](engine::Node* n) {
            // The button is recognised by its place two levels below the page, as in
            // StatisticsScreen/TitleBar/Back, because each of the pages has a node called Back.
            if (n->Name() == "Back" && n->Parent() && n->Parent()->Parent() && n->Parent()->Parent()->Name() == page)
                back = n;
        });
        ASSERT_TRUE(back && back->GetButton());
        // With no handler the button would be dead, and with two the closing and the resume step
        // could run twice for one press.
        EXPECT_EQ(back->GetButton()->onClick.Count(), 1u);
    }
    // Opened over a running board, the page's back button gives play back.
    menu->ResumeGame();
    ASSERT_FALSE(GameManager::IsGamePause());
    StatisticsScreen::instance->Show();
    EXPECT_TRUE(GameManager::IsGamePause());
    Press("StatisticsScreen/TitleBar/Back");
    EXPECT_FALSE(Shown("StatisticsScreen"));
    EXPECT_FALSE(GameManager::IsGamePause());
#ifndef NDEBUG
    // The check exists in debug builds only, hence the guard on NDEBUG. EXPECT_DEATH runs its
    // statement in a child process, so the stop it expects does not end this test run.
    engine::Node* spare = engine->Root().CreateChild("Spare");
    spare->AddButton().onClick.AddListener([] {});
    EXPECT_DEATH(spare->GetButton()->onClick.AddListener([] {}), "second click handler");
#endif
}
