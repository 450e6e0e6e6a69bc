// A new player's first start: the tutorial, then Easy level 0 with the reduced interface.
#include "MenuTestSupport.h"
#include "platform/Toast.h"

using namespace menutest;

namespace {
// True when no cell shows a digit, which tells that no level has been put on the board yet.
bool BoardEmpty(SudokuManager* sm) {
    for (Block* b : sm->blocks)
        if (b->num != 0) return false;
    return true;
}
}  // namespace

// Follows a new player through two starts over the same store. The first shows the tutorial over
// an empty, paused board, and Skip loads the first level. The second must go straight back into
// that game.
TEST_F(Menus, FreshInstallOpensTheTutorialAtOnceAndSkipLeadsToEasyLevelZero) {
    Start();
    EXPECT_TRUE(Shown("HowToPlaySecond"));  // "demonstrable_learning" is 2 by default
    EXPECT_FALSE(Shown("HowToPlay"));
    EXPECT_EQ(LogCount("IntroStart"), 1);
    EXPECT_TRUE(BoardEmpty(sm));
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_FLOAT_EQ(GameManager::GameTime(), 0);

    Press("HowToPlaySecond/Skip");
    EXPECT_FALSE(Shown("HowToPlaySecond"));
    // The flag is stored as text, and it is what keeps the tutorial from opening at the next
    // start.
    EXPECT_EQ(store->GetString("isEnterFirst"), "False");
    // Two separate states: the first entry is over as soon as the tutorial closes, while the first
    // game is still being played.
    EXPECT_TRUE(FirstExperience::isFirstGame());
    EXPECT_EQ(GameManager::GameMode(), 0);
    EXPECT_EQ(GameManager::LastLoaded(), 0);
    // The board is compared with the level file itself, so loading some other level would not
    // pass.
    auto level0 = ParseBoard(*boardtest::ReadAssetLevel("Easy/Level_0"));
    for (int i = 0; i < 81; ++i) ASSERT_EQ(Cell(i)->num, level0->blocks[i].num) << i;
    engine->RunFor(2.5);
    EXPECT_FALSE(GameManager::IsGamePause());
    EXPECT_GE(GameManager::GameTime(), 1);
    // Skip is reported after the tutorial has closed and the first game has started.
    std::vector<std::string> order;
    for (auto& l : log.Lines())
        if (l.text == "StartFirstLevel" || l.text == "IntroSkip" || l.text == "IntroComplete") order.push_back(l.text);
    // Comparing the whole list checks the order and also that the skipped tutorial is not reported
    // as completed.
    EXPECT_EQ(order, (std::vector<std::string>{"StartFirstLevel", "IntroSkip"}));

    // The next start neither shows the tutorial nor the menu: the first game goes on.
    Start();
    EXPECT_FALSE(Shown("HowToPlaySecond"));
    EXPECT_FALSE(menu->IsMenuShowing());
    // Without a pause button the first game has the reduced interface, and it must still have it
    // after a restart.
    EXPECT_FALSE(Shown("TopBar/PauseButton"));
    // The clock is compared with its value after the restart, so this holds whatever time the game
    // resumes from.
    float clock = GameManager::GameTime();
    engine->RunFor(2.5);
    EXPECT_FALSE(GameManager::IsGamePause());
    EXPECT_GT(GameManager::GameTime(), clock);
}

TEST_F(Menus, ContinueOnTheLastPageCompletesTheTutorialLikeSkip) {
    // Chooses the other tutorial, the one with five pages; it must be set before the start, which
    // is when the choice is made.
    remote.SetActive("demonstrable_learning", "1");
    Start();
    ASSERT_TRUE(Shown("HowToPlay"));
    auto* tutorial = Find("HowToPlay")->GetBehaviour<HowToPlay>();
    ASSERT_EQ(tutorial->Panels.size(), 5u);
    // Continue on pages 0 to 3 slides to the next page. The 0.6 seconds let the slide end, so that
    // the new page is in place at x = 0 before its own button is pressed.
    for (int page = 0; page < 4; ++page) {
        Press("HowToPlay/Pages/Page" + std::to_string(page) + "/Continue");
        engine->RunFor(0.6);
        EXPECT_EQ(tutorial->CurrentPage(), page + 1);
        EXPECT_FLOAT_EQ(tutorial->Panels[page + 1]->Position().x, 0);
    }
    Press("HowToPlay/Pages/Page4/Continue");
    EXPECT_FALSE(Shown("HowToPlay"));
    EXPECT_EQ(LogCount("IntroComplete"), 1);
    EXPECT_EQ(LogCount("IntroSkip"), 0);
    EXPECT_FALSE(FirstExperience::isEnterFirst());
    // Completing the tutorial leads to the same first level as skipping it.
    EXPECT_EQ(GameManager::LastLoaded(), 0);
}

TEST_F(Menus, TutorialChoiceFollowsTheRemoteSetting) {
    struct Case {
        const char* value;
        const char* shown;
    };
    // Of these values, 1 and 1.9 open the first tutorial, so a fraction does not matter. Other
    // numbers and text that is no number fall back to the second.
    for (Case c : {Case{"1", "HowToPlay"}, Case{"1.9", "HowToPlay"}, Case{"2", "HowToPlaySecond"},
                   Case{"0", "HowToPlaySecond"}, Case{"abc", "HowToPlaySecond"}}) {
        // Every round needs an empty store, or the app would no longer treat the start as the
        // first one.
        FreshStore();
        remote.SetActive("demonstrable_learning", c.value);
        Start();
        EXPECT_TRUE(Shown(c.shown)) << c.value;
        EXPECT_EQ(PanelsShowing(), 1) << c.value;
    }
}

TEST_F(Menus, ASlideOfOnePageTakesTwentySevenStepsThenSnaps) {
    Start();
    auto* tutorial = Find("HowToPlaySecond")->GetBehaviour<HowToPlay>();
    engine::Node* first = tutorial->Panels[0];
    ASSERT_FLOAT_EQ(first->Size().x, 1080);
    tutorial->Continue(1);
    // The first sample is taken before any engine step and is already expected at -40: the call to
    // Continue makes the first move itself.
    std::vector<float> xs{first->Position().x};
    while (tutorial->IsSliding()) {
        engine->Step(0.01f);
        xs.push_back(first->Position().x);
    }
    // Every step moves all pages 40 units left; 27 of them cover the 1080.
    for (std::size_t k = 0; k < xs.size(); ++k) EXPECT_FLOAT_EQ(xs[k], std::max(-40.0f * (k + 1), -1080.0f)) << k;
    int moves = 0;
    // Counts changes of position and not samples, because the slide may still be marked as running
    // for a step after the page has arrived. Sample 0 counts as the move made by Continue. 27
    // moves of 40 make 1080.
    for (std::size_t k = 0; k < xs.size(); ++k) moves += k == 0 || xs[k] != xs[k - 1];
    EXPECT_EQ(moves, 27);
    EXPECT_FLOAT_EQ(first->Position().x, -1080);
    EXPECT_FLOAT_EQ(tutorial->Panels[1]->Position().x, 0);
    // Pages stay one width apart, so the page after the current one waits just outside the right
    // edge.
    EXPECT_FLOAT_EQ(tutorial->Panels[2]->Position().x, 1080);

    // A second press in the middle of a slide keeps the pace and the page.
    tutorial->Continue(2);
    engine->Step(0.01f);
    // If the second press started another slide beside the running one, the next step would move
    // the page by 80 and not 40.
    tutorial->Continue(2);
    float before = first->Position().x;
    engine->Step(0.01f);
    EXPECT_FLOAT_EQ(first->Position().x, before - 40);
    engine->RunFor(1.0);
    // Two pages of 1080 each: the repeated press must not carry the tutorial on to a third.
    EXPECT_FLOAT_EQ(first->Position().x, -2160);
    EXPECT_FLOAT_EQ(tutorial->Panels[2]->Position().x, 0);
}

// The first press of the key shows a message and leaves everything else alone: the tutorial stays
// open, the game stays paused and its clock stays at 0 even after three more seconds.
TEST_F(Menus, TheBackKeyDuringTheTutorialOnlyWarns) {
    Start();
    engine->KeyDown({engine::Key::Escape});
    Frame();
    EXPECT_EQ(engine::Toast::Current(), "Press Esc again to quit");
    EXPECT_TRUE(Shown("HowToPlaySecond"));
    EXPECT_TRUE(GameManager::IsGamePause());
    engine->RunFor(3.0);
    EXPECT_FLOAT_EQ(GameManager::GameTime(), 0);
}

// Opens the tutorial from two places after the first run is over. Closing it must lead back to
// where the player came from and must not start a level, unlike on a first start.
TEST_F(Menus, TutorialOpenedLaterOnlyHidesAndResumesWithoutAMenu) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    // From the home screen: closing it returns to the menu, paused.
    menu->PauseGame();
    Press("MenuDialog/HomeTab/Tiles/HowToPlay");
    EXPECT_TRUE(Shown("HowToPlaySecond"));
    EXPECT_EQ(PanelsShowing(), 1);
    // Noted before the tutorial closes, to show afterwards that no other level was loaded.
    int loaded = GameManager::LastLoaded();
    Press("HowToPlaySecond/Skip");
    EXPECT_FALSE(Shown("HowToPlaySecond"));
    EXPECT_TRUE(menu->IsMenuShowing());
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_EQ(GameManager::LastLoaded(), loaded);  // no new level

    // From the settings over the board: closing it returns to play.
    menu->ResumeGame();
    Navigation::Instance->OpenSettings();
    Press("SettingsPanel/Body/Links/HowToPlay");
    // The settings must give way to the tutorial, as two panels may not show at once. Since they
    // are closed, Skip leads back to the board and not to them.
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_TRUE(Shown("HowToPlaySecond"));
    Press("HowToPlaySecond/Skip");
    EXPECT_FALSE(menu->BoardCovered());
    EXPECT_FALSE(GameManager::IsGamePause());
}
