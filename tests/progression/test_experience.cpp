/*
 * Checks how granted experience becomes levels and what reaching a level opens in the menu, the
 * notice panel and the profile page. PlayerStats holds the level and the points left over, while
 * static tables in ExpManager hold the costs. AddExp doubles the amount times its multiplier, then
 * pays for levels until the rest is below the next threshold. Scene tests store a level first,
 * build the scene and run one frame, so that start-up applies the stored level before a grant is
 * made.
 */
#include <climits>

#include "ProgressFixture.h"

using engine::KeyValueStore;

TEST_F(ProgressTest, ThresholdTableFromDefaults) {
    ExpManager::ConfigUpdate();
    ASSERT_EQ(ExpManager::LevelExp.size(), 1000u);
    EXPECT_EQ(ExpManager::LevelExp[1], 100);  // the first level costs the Easy base
    // From entry 2 on, an entry is 1000 plus 100 times its index. Entry k is the price of going
    // from level k - 1 to k.
    EXPECT_EQ(ExpManager::LevelExp[2], 1200);
    EXPECT_EQ(ExpManager::LevelExp[3], 1300);
    EXPECT_EQ(ExpManager::LevelExp[999], 1000 + 999 * 100);
    // These are amounts before doubling, so one Easy win grants 200 and pays for the first level
    // by itself.
    EXPECT_EQ(ExpManager::ExpForWinGame, (std::array<int, 4>{100, 1500, 2000, 2500}));
}

TEST_F(ProgressTest, EmptyStoreStartsAtLevelZeroWithEverythingLocked) {
    auto s = BuildExpScene(Eng().Root());
    Frame();
    EXPECT_EQ(PlayerStats::lvl(), 0);
    EXPECT_EQ(PlayerStats::experience(), 0);
    EXPECT_EQ(PlayerStats::nickname(), "Guest");
    for (int d = 0; d < 3; ++d) EXPECT_FALSE(SlotOpen(s, d)) << d;
    EXPECT_FALSE(s.themeButton->ActiveSelf());
    // The scene builder leaves this button non-interactable, so the first frame must have enabled
    // it; no level is needed.
    EXPECT_TRUE(s.tournaments->GetButton()->Interactable());
    EXPECT_FALSE(s.tournamentsLock->ActiveSelf());
    EXPECT_EQ(Notices(s), "-");
    EXPECT_EQ(ShownRow(s), 0);  // the screen's own set-up below level 3
    EXPECT_EQ(s.levelText->GetText()->Value(), "0");
}

TEST_F(ProgressTest, FirstEasyWinReachesLevelOneWithItsNotices) {
    auto s = BuildExpScene(Eng().Root());
    Frame();
    s.exp->AddExp(ExpManager::ExpForWinGame[0], 1);
    EXPECT_EQ(s.exp->getExp, 200);
    EXPECT_EQ(PlayerStats::lvl(), 1);
    EXPECT_EQ(PlayerStats::experience(), 100);
    // The digit is an index into the panel's features, not an unlock order: level 1 shows entry 1,
    // while level 3 shows entry 0.
    EXPECT_EQ(Notices(s), "panel L 1");
    EXPECT_EQ(s.levelText->GetText()->Value(), "1");
    // Level 2 costs 1200 and 100 points are left from the win.
    EXPECT_EQ(s.exp->nextlvlExp(), 1100);
}

TEST_F(ProgressTest, OneGrantCrossesSeveralLevelsEachWithItsOwnThreshold) {
    PlayerStats::lvl(1);
    auto s = BuildExpScene(Eng().Root());
    Frame();
    s.exp->AddExp(1500, 1);  // a Medium win: 3000
    EXPECT_EQ(PlayerStats::lvl(), 3);
    EXPECT_EQ(PlayerStats::experience(), 500);  // 3000 - 1200 - 1300; level 4 needs 1400
    EXPECT_TRUE(SlotOpen(s, 0));
    EXPECT_FALSE(SlotOpen(s, 1));
    // Level 2 opens nothing, so the notice left showing is that of level 3.
    EXPECT_EQ(Notices(s), "panel 0");
    EXPECT_EQ(ShownRow(s), 1);
}

TEST_F(ProgressTest, ALevelThatOpensNothingHidesTheNotice) {
    PlayerStats::lvl(3);
    PlayerStats::experience(1300);
    auto s = BuildExpScene(Eng().Root());
    Frame();
    // Shown by hand, because a panel that was already hidden could not prove that the pass at
    // level 4 hides it.
    s.notice.panel->SetActive(true);
    s.exp->AddExp(50, 1);  // 1400 reaches level 4
    EXPECT_EQ(PlayerStats::lvl(), 4);
    EXPECT_EQ(PlayerStats::experience(), 0);
    EXPECT_FALSE(s.notice.panel->ActiveSelf());
}

TEST_F(ProgressTest, LevelsPastTwentyRunNoUnlockPass) {
    PlayerStats::lvl(19);
    auto s = BuildExpScene(Eng().Root());
    Frame();
    // 19 -> 20 costs 3000, 20 -> 21 costs 3100, 21 -> 22 costs 3200.
    s.exp->AddExp(4700, 1);
    EXPECT_EQ(PlayerStats::lvl(), 22);
    // The 4700 doubles to 9400 and the three levels take 9300, which leaves 100.
    EXPECT_EQ(PlayerStats::experience(), 9400 - 3000 - 3100 - 3200);
    // Had a pass run at 21 or 22 it would have hidden the panel the Expert notice opened.
    EXPECT_EQ(Notices(s), "panel 4");
    EXPECT_TRUE(SlotOpen(s, 2));
    EXPECT_FALSE(s.profile->newFunctions->ActiveSelf());
    EXPECT_EQ(s.levelText->GetText()->Value(), "22");

    // With the 100 left over, 20100 points pay 17500 for levels 23 to 27, again without touching
    // the panel.
    s.exp->AddExp(10000, 1);
    EXPECT_GT(PlayerStats::lvl(), 22);
    EXPECT_EQ(Notices(s), "panel 4");
}

TEST_F(ProgressTest, StoredLevelTwelveAtStartReplaysUnlocksWithoutNotices) {
    PlayerStats::lvl(12);
    auto s = BuildExpScene(Eng().Root());
    Frame();
    EXPECT_TRUE(SlotOpen(s, 0));
    EXPECT_TRUE(SlotOpen(s, 1));
    EXPECT_FALSE(SlotOpen(s, 2));
    EXPECT_TRUE(s.tournaments->GetButton()->Interactable());
    EXPECT_FALSE(s.themeButton->ActiveSelf());
    EXPECT_EQ(ShownRow(s), 3);
    EXPECT_EQ(Notices(s), "-");
    EXPECT_EQ(s.levelText->GetText()->Value(), "12");
}

TEST_F(ProgressTest, ProfileRowFollowsTheHighestDueEntry) {
    struct Case {
        int level, row;
    };
    // The levels sit on both sides of the borders at 3, 5, 10 and 15, where the row changes.
    for (Case c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{4, 1}, Case{5, 2}, Case{9, 2}, Case{10, 3}, Case{14, 3},
                   Case{15, 4}, Case{40, 4}}) {
        // A new engine and store per case, so nodes and level do not carry over from the case
        // before.
        FreshInstall();
        PlayerStats::lvl(c.level);
        auto s = BuildExpScene(Eng().Root());
        Frame();
        EXPECT_EQ(ShownRow(s), c.row) << "level " << c.level;
        EXPECT_EQ(s.themeButton->ActiveSelf(), c.level >= 15) << "level " << c.level;
        EXPECT_EQ(s.profile->newFunctions->ActiveSelf(), c.level < 20) << "level " << c.level;
    }
}

TEST_F(ProgressTest, ThresholdsBelowOneFromRemoteConfigCannotStallTheLevelLoop) {
    struct Case {
        long long easy, base, step;
    };
    for (Case c : {Case{0, 0, 0}, Case{-100, -1000, 0}, Case{100, 0, -50}, Case{5, -999999, 1}}) {
        SetRemote("exp_per_level_easy", c.easy);
        SetRemote("exp_for_level_base", c.base);
        SetRemote("exp_additional_per_level", c.step);
        ExpManager::ConfigUpdate();
        for (int k = 1; k < 1000; ++k) ASSERT_GE(ExpManager::LevelExp[k], 1) << k;
        // The level climbed in the previous case must not count towards this one.
        ResetStore();
        ExpManager manager;
        manager.AddExp(500, 1);
        // Each level takes at least one point, so a grant of 1000 climbs at most 1000 levels.
        EXPECT_LE(PlayerStats::lvl(), 999);
        EXPECT_LT(PlayerStats::experience(), ExpManager::ThresholdOf(PlayerStats::lvl()));
    }
}

TEST_F(ProgressTest, TheTopLevelStopsRisingAndKeepsTheInvariant) {
    // The table is static and may still hold another test's remote values, so it is rebuilt from
    // this test's defaults.
    ExpManager::ConfigUpdate();
    PlayerStats::lvl(998);
    ExpManager manager;
    manager.AddExp(INT_MAX / 2, 4.0f);  // more than an int can hold once doubled
    EXPECT_EQ(manager.getExp, INT_MAX);
    EXPECT_EQ(PlayerStats::lvl(), 999);
    // Lower levels read the entry one above their own; at 999 that would be index 1000 in a table
    // of 1000.
    EXPECT_EQ(ExpManager::ThresholdOf(999), ExpManager::LevelExp[999]);  // never past the table
    EXPECT_LT(PlayerStats::experience(), ExpManager::ThresholdOf(999));
    // The doubled 200000 exceeds the last threshold of 100900, yet the level stays and the stored
    // points remain below it.
    manager.AddExp(100000, 1);
    EXPECT_EQ(PlayerStats::lvl(), 999);
    EXPECT_LT(PlayerStats::experience(), ExpManager::ThresholdOf(999));
}

TEST_F(ProgressTest, GrantsAreTruncatedAndNeverNegative) {
    ExpManager::ConfigUpdate();
    ExpManager manager;
    manager.AddExp(33, 0.5f);  // 33 exactly
    EXPECT_EQ(manager.getExp, 33);
    manager.AddExp(7, 0.33f);  // 4.62 -> 4
    EXPECT_EQ(manager.getExp, 4);
    manager.AddExp(-50, 1);
    EXPECT_EQ(manager.getExp, 0);
    // 33 + 4 + 0, still short of the 100 for level 1, so nothing was spent.
    EXPECT_EQ(PlayerStats::experience(), 37);
}

TEST_F(ProgressTest, ReadOnlyValuesForTheScreens) {
    PlayerStats::lvl(2);
    PlayerStats::experience(200);
    auto s = BuildExpScene(Eng().Root());
    Frame();
    auto* e = s.exp;
    EXPECT_EQ(e->level(), 2);
    // At level 2 this is the full price of level 3; the next value subtracts the 200 points
    // already held.
    EXPECT_EQ(e->levelExp(), 1300);
    EXPECT_EQ(e->nextlvlExp(), 1100);
    EXPECT_EQ(e->playerExp(), 200);
    EXPECT_EQ((std::array<int, 5>{e->levelMedium(), e->levelChallenge(), e->levelHard(), e->levelTheme(), e->levelExpert()}),
              (std::array<int, 5>{3, 5, 10, 15, 20}));
    EXPECT_EQ((std::array<int, 4>{e->ExpForEasyGame(), e->ExpForNormalGame(), e->ExpForHardGame(), e->ExpForExpertGame()}),
              (std::array<int, 4>{200, 3000, 4000, 5000}));
}
