// Play-throughs from a fresh store: what a player's digits, wins and gifts earn.
#include "RewardsFixture.h"

// The tier is earned by the first correct digit and must not be reported again by the second.
TEST_F(Rewards, TheFirstCorrectDigitOfANewPlayerEarnsFirstStepOnce) {
    Start();
    Press("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    // The board differs from game to game, so the test looks for an open cell and takes the right
    // digit from the cell's own andNum.
    int cell = FirstOpenCell();
    TapCell(cell);
    TapDigit(Cell(cell)->andNum);
    EXPECT_TRUE(Achievements::achievements[0][0]);
    EXPECT_EQ(StoredText("achievement[0][0]"), "True");
    // The screen must follow at once: the text, the full bar and the family's count are read
    // without reopening the page.
    engine::Node* tier = AchieveScreen().firstStep[0];
    EXPECT_EQ(Text(tier->Find("Progress")), "1/1");
    EXPECT_EQ(tier->Child(0)->GetImage()->FillAmount(), 1.0f);
    EXPECT_EQ(Text(AchieveScreen().CountAchieveText[0]), "1/1");
    int next = FirstOpenCell();
    TapCell(next);
    TapDigit(Cell(next)->andNum);
    // The second correct digit meets the same condition, so this count would be 2 if the earned
    // flag were not checked first.
    EXPECT_EQ(LogCount("AchievementEarned section firstStep"), 1);
}

// Both wins count for the achievements, for the wins task and for the experience. Only the first,
// without a mistake, counts for the task that asks for none.
TEST_F(Rewards, WinsMoveTheMasterFamiliesAndTheDailyTasksAndAMistakeCountsOnlyForTheWinsTask) {
    StartReturning();
    WinEasy();
    WinEasy(/*withMistake=*/true);

    EXPECT_EQ(Achievements::EasyGameComplete, 2);
    EXPECT_TRUE(Achievements::achievements[1][0]);  // the first Easy win
    EXPECT_FALSE(Achievements::achievements[1][1]);
    EXPECT_TRUE(Achievements::achievements[2][0]);
    engine::Node* five = AchieveScreen().masterEasy[1];  // 5 wins
    EXPECT_FALSE(Achievements::achievements[2][1]);
    // Two wins of the five this tier needs: 2 / 5 = 0.4.
    EXPECT_FLOAT_EQ(five->Child(0)->GetImage()->FillAmount(), 0.4f);
    EXPECT_EQ(Text(five->Find("Progress")), "2/5");
    EXPECT_EQ(LogCount("AchievementEarned section beginner"), 1);
    EXPECT_EQ(LogCount("AchievementEarned section masterEasy"), 1);

    EXPECT_EQ(DailyTask::_dailyLevelCompleate, 2);
    EXPECT_EQ(DailyTask::_dailyLevelCompleateWithoutMistakes, 1);
    // Each Easy win brings 100 experience, doubled, so two wins make 400 with or without a
    // mistake.
    EXPECT_EQ(DailyTask::_dailyExp, 2 * 2 * 100);
    ToHome();
    EXPECT_EQ(Text(DailyView()._numberOfActionsText[0]), "");  // 1 of 1: ticked
    EXPECT_TRUE(DailyView()._checkboxs[0]->ActiveSelf());
    // Without Targets the tasks ask for 1 win without mistakes, 3 wins and 5000 experience, so
    // only the first is done and the gift stays hidden.
    EXPECT_EQ(Text(DailyView()._numberOfActionsText[1]), "2/3");
    EXPECT_FALSE(DailyView()._checkboxs[1]->ActiveSelf());
    EXPECT_EQ(Text(DailyView()._numberOfActionsText[2]), "400/5000");
    EXPECT_FALSE(DailyView()._getSticker->ActiveSelf());
}

// Follows one gift from the finished tasks to the stored sticker: press the gift, draw, draw again
// three times, take, then look into the pack.
TEST_F(Rewards, AllThreeTasksShowTheGiftWhoseStickerFillsItsPack) {
    // One win without mistakes and its 200 experience complete all three tasks at once.
    Targets(1, 1, 200);
    StartReturning();
    WinEasy();
    ToHome();
    DailyTaskView& d = DailyView();
    ASSERT_TRUE(d._getSticker->ActiveInHierarchy());
    EXPECT_EQ(d._taskWindow->GetImage()->GetColor(), DailyTaskView::kCompletedWindow);
    for (engine::Node* b : d._tasksBackground) EXPECT_EQ(b->GetImage()->GetColor(), DailyTaskView::kCompletedTask);

    PressNode(d._getSticker);
    // The gift is marked as taken when it is pressed, before any sticker is drawn. The button is
    // therefore disabled here already.
    EXPECT_EQ(StoredText("giveReward"), "True");
    EXPECT_EQ(LogCount("DailyTaskComplete"), 1);
    EXPECT_FALSE(d._getSticker->GetButton()->Interactable());
    EXPECT_EQ(d._gift->GetImage()->Sprite(), d._openGift);
    Packs& p = Stickers();
    ASSERT_TRUE(p._giveRewardPanel->ActiveInHierarchy());

    // Each draw starts from the reward panel and swaps it for the sticker screen, so the same
    // checks serve the first draw and the repeats.
    auto draw = [&] {
        PressNode(p._giveRewardPanel->Find("Draw"));
        ASSERT_TRUE(p._stickerScreen->ActiveInHierarchy());
        EXPECT_FALSE(p._giveRewardPanel->ActiveInHierarchy());
    };
    draw();
    EXPECT_FALSE(Text(p._nameSticker).empty());
    // Try again does not draw by itself: it counts one use and leads back to the reward panel,
    // where Draw has to be pressed once more.
    for (int again = 1; again <= 3; ++again) {
        SCOPED_TRACE(again);
        ASSERT_TRUE(p.TryAgainButton->ActiveInHierarchy());
        PressNode(p.TryAgainButton);
        EXPECT_EQ(p._givedReward, again);
        EXPECT_FALSE(p._stickerScreen->ActiveInHierarchy());
        draw();
    }
    EXPECT_FALSE(p.TryAgainButton->ActiveInHierarchy());  // three draws again are all

    // Read before Take, so that the checks below refer to the sticker that was on the screen.
    int pack = p.i, sticker = p.j;
    Pack* view = p._packs[pack];
    // Still before Take, yet the text says 1: it counts the sticker on offer as if it were in the
    // pack.
    EXPECT_EQ(Text(p._CountInPackText), p.PackName(pack) + " (1/9)");
    PressNode(p.StickerPanel->Find("Take"));
    EXPECT_TRUE(p.Owned(pack, sticker));
    EXPECT_EQ(view->_stickerCount, 1);
    EXPECT_EQ(Text(view->_packNameText), p.PackName(pack));
    EXPECT_EQ(Text(view->_stickerCountText), "(1/9)");
    // One sticker of nine uncovers a ninth of the pack. Before it the pack was locked; now its
    // button can be pressed.
    EXPECT_FLOAT_EQ(view->_closeImage->GetImage()->FillAmount(), 1.0f / 9);
    EXPECT_TRUE(view->button->GetButton()->Interactable());
    EXPECT_EQ(Navigation::Instance->CurrentTab(), 1);
    // Taking ends this gift, so the uses are back to 0 and the button is shown again for the next
    // one.
    EXPECT_EQ(p._givedReward, 0);
    EXPECT_TRUE(p.TryAgainButton->ActiveSelf());
    // The pending mark must be gone from the store, or the next start would offer the same gift
    // again.
    EXPECT_EQ(StoredInt(Packs::kPendingKey), 0);
    auto record = engine::DecodeRecord<OpenStickers>(StoredText(Packs::kKey));
    ASSERT_TRUE(record);
    // The record is one flat list of 9 packs with 9 stickers each. Pack 4, sticker 2 stands at 4 *
    // 9 + 2 = 38.
    ASSERT_EQ(record->stickers.size(), 81u);
    EXPECT_TRUE(record->stickers[pack * 9 + sticker]);

    // The tab's tip shows the first time, over the packs.
    ASSERT_TRUE(Navigation::Instance->_learnSticker->ActiveInHierarchy());
    // The tip lies over the packs and has to be closed before a pack can be pressed.
    PressNode(Navigation::Instance->_learnSticker->Find("Close"));
    // Opened, the pack shows the sticker in colour and the others locked.
    PressNode(view->button);
    ASSERT_TRUE(p._collectionView->ActiveInHierarchy());
    ASSERT_EQ(p._tiles[pack].size(), 9u);
    for (int k = 0; k < 9; ++k) {
        const Sticker& s = p._allStickers[pack][k];
        EXPECT_EQ(p._tiles[pack][k]->Find("Picture")->GetImage()->Sprite(), k == sticker ? s.sprite : s.lockSprite);
    }
}

TEST_F(Rewards, DrawingAnOwnedStickerSaysSoAndTakingItChangesOnlyTheMenuAndTheRetries) {
    StartReturning();
    Packs& p = Stickers();
    ToHome();
    // Opens the reward panel directly, so no tasks have to be completed for the gift.
    p.ShowGiveReward();
    PressNode(p._giveRewardPanel->Find("Draw"));
    int pack = p.i, sticker = p.j;
    PressNode(p.StickerPanel->Find("Take"));
    // The same second of the clock gives the same first draw.
    ToHome();
    p.ShowGiveReward();
    PressNode(p._giveRewardPanel->Find("Draw"));
    // The rest depends on drawing the same sticker twice, so a different draw stops the test here.
    ASSERT_EQ(p.i, pack);
    ASSERT_EQ(p.j, sticker);
    EXPECT_TRUE(p._haveAStickerText->ActiveSelf());
    EXPECT_FALSE(p._new->ActiveSelf());
    // A duplicate adds nothing to the pack, so the count that a new sticker would show is hidden.
    EXPECT_FALSE(p._CountInPackText->ActiveSelf());
    PressNode(p.StickerPanel->Find("Take"));
    // Both counts stay at 1: the pack counts different stickers, not draws.
    EXPECT_EQ(p._packs[pack]->_stickerCount, 1);
    EXPECT_EQ(p.OwnedCount(), 1);
}

// The clock stands still between these draws. A draw that depended on the second alone would give
// the same sticker four times.
TEST_F(Rewards, ARedrawInTheSameSecondCanGiveAnotherSticker) {
    StartReturning();
    Packs& p = Stickers();
    ToHome();
    p.ShowGiveReward();
    std::set<std::pair<int, int>> drawn;
    for (int k = 0; k < 4; ++k) {
        if (k > 0) PressNode(p.TryAgainButton);
        PressNode(p._giveRewardPanel->Find("Draw"));
        drawn.insert({p.i, p.j});
    }
    // Draws may repeat by chance, so two different stickers among the four are enough.
    EXPECT_GT(drawn.size(), 1u);
}

// A sticker is accepted by its chance, so with every chance at 0 a loop that waits for one would
// never end. The draw has to give up, log it and still show the screen.
TEST_F(Rewards, ADrawEndsWhenEveryChanceIsZero) {
    StartReturning();
    Packs& p = Stickers();
    // Both loops go by reference; plain auto would set the chances of copies and leave the real
    // ones as they were.
    for (auto& pack : p._allStickers)
        for (auto& s : pack) s.chanse = 0;
    ToHome();
    p.ShowGiveReward();
    PressNode(p._giveRewardPanel->Find("Draw"));
    EXPECT_TRUE(p._stickerScreen->ActiveInHierarchy());
    EXPECT_TRUE(log.ContainsError("no sticker accepted"));
    // Only one sticker can be drawn at all: the draw finds it.
    p._allStickers[4][2].chanse = 0.001f;
    PressNode(p.TryAgainButton);
    PressNode(p._giveRewardPanel->Find("Draw"));
    // Even at a chance of 0.001 the only possible sticker must come out, not whichever one the
    // draw happened to end on.
    EXPECT_EQ(std::make_pair(p.i, p.j), std::make_pair(4, 2));
}

TEST_F(Rewards, TheCollectionsTabShowsItsTipTheFirstTimeOnly) {
    StartReturning();
    ToHome();
    Navigation::Instance->OpenMenu(1);
    EXPECT_TRUE(Navigation::Instance->_learnSticker->ActiveInHierarchy());
    // The tip is stored as seen when it opens, before Close is pressed, so leaving the game with
    // it open does not bring it back.
    EXPECT_EQ(StoredText("needLearnSticker"), "False");
    PressNode(Navigation::Instance->_learnSticker->Find("Close"));
    EXPECT_FALSE(Navigation::Instance->_learnSticker->ActiveSelf());
    // Leaves the tab and returns, since the tip is tied to opening the tab.
    Navigation::Instance->OpenMenu(0);
    Navigation::Instance->OpenMenu(1);
    EXPECT_FALSE(Navigation::Instance->_learnSticker->ActiveSelf());
    // Nine closed packs on an empty store.
    for (Pack* pack : Stickers()._packs) {
        EXPECT_EQ(Text(pack->_packNameText), "???");
        EXPECT_EQ(Text(pack->_stickerCountText), "(0/9)");
        EXPECT_FALSE(pack->button->GetButton()->Interactable());
    }
}

TEST_F(Rewards, TheAchievementsPageOpensFromTheCollectionsTab) {
    StartReturning();
    ToHome();
    Navigation::Instance->OpenMenu(1);
    // Hidden directly because this test is not about the tip, which would otherwise lie over the
    // page's button.
    Navigation::Instance->_learnSticker->SetActive(false);
    PressNode(Find("CollectionsTab/Achievements"));
    EXPECT_TRUE(AchievementsScreen::instance->page->ActiveInHierarchy());
    EXPECT_EQ(LogCount("OpenAchievementScreen "), 1);
    // Day one counted at the start.
    EXPECT_EQ(Text(AchieveScreen().CountAchieveText[6]), "1/6");
    // The second tier asks for three days. Day one has been counted, so it stands at 1 of 3 while
    // the first tier is earned.
    EXPECT_EQ(Text(AchieveScreen().persistence[1]->Find("Progress")), "1/3");
    PressNode(AchievementsScreen::instance->page->Find("Back"));
    EXPECT_FALSE(AchievementsScreen::instance->page->ActiveInHierarchy());
}

// A gift taken today is not offered again when raised targets let the tasks complete once more.
TEST_F(Rewards, AGiftTakenTodayIsNotOfferedASecondTime) {
    // The stored end of day is that of the test clock's current day, so the start keeps the values
    // below instead of beginning a new day.
    store->SetString("PrevDay", "2024-03-15 00:00:00");
    store->SetInt("dailyLevelCompleateWithoutMistakes", 1);
    store->SetInt("dailyLevelCompleate", 1);
    store->SetInt("dailyExp", 200);
    store->SetString("giveReward", "True");
    // The stored day was complete with one win. Asking for two makes the tasks unfinished again,
    // and the next win completes them a second time.
    Targets(1, 2, 200);
    StartReturning();
    WinEasy();
    ToHome();
    ASSERT_EQ(Text(DailyView()._numberOfActionsText[1]), "");  // 2 of 2: all three done again
    // All three tasks are done, so only the stored giveReward keeps the gift from being offered.
    EXPECT_FALSE(DailyView()._getSticker->ActiveInHierarchy());
    EXPECT_FALSE(DailyView()._preopenGift->ActiveInHierarchy());
    EXPECT_EQ(DailyView()._gift->GetImage()->Sprite(), DailyView()._openGift);
    // Taps the place on the screen where the gift's picture stands, as a player would, to show
    // that nothing there reacts.
    engine->Tap(DailyView()._gift->WorldRect().Center());
    Frame();
    EXPECT_FALSE(Stickers()._giveRewardPanel->ActiveInHierarchy());
    EXPECT_EQ(LogCount("DailyTaskComplete"), 0);
}
