/*
 * Drives the level displays by hand: experience is added or a level written, frames are stepped,
 * and captions, fills, sizes and positions are read back. Tests that need the experience manager
 * build the scene first and run a frame, so that the displays have started before experience
 * arrives. A swept bar then needs StartSweep before it shows a gain, while a plain bar follows at
 * once. The ladder and the profile read the stored level when they are updated or opened, so each
 * level change is followed by UpdateView or Open.
 */
#include <cmath>
#include <vector>

#include "ProgressFixture.h"
#include "progression/GetExpAnim.h"
#include "progression/LevelBar.h"
#include "progression/LevelNumber.h"
#include "progression/ParentStars.h"
#include "progression/ProgressLevel.h"
#include "ui/ScreenKit.h"

namespace {

// Builds the expected text from the translation table rather than a fixed word, so the comparison
// holds in whichever language is selected.
std::string Caption(int level) { return kit::T("LeveL") + " " + std::to_string(level); }
std::string CaptionOf(LevelBar* bar) { return bar->Level->GetText()->Value(); }

}  // namespace

// Covers a gain that crosses two levels. The bar has to pass every caption on the way and end on
// the share of the last level, not jump there or stop at the first full bar.
TEST_F(ProgressTest, SweepClimbsThroughEveryLevelGainedAndStopsAtTheNewShare) {
    PlayerStats::lvl(4);
    auto s = BuildExpScene(Eng().Root());
    LevelBar* bar = BuildLevelBar(&Eng().Root(), "Bar", {0, 0, 800, 120}, true);
    Frame();
    EXPECT_EQ(CaptionOf(bar), Caption(4));
    s.exp->AddExp(1950, 1);  // 3900: 1500 to level 5, 1600 to level 6, 800 of 1700 left
    ASSERT_EQ(PlayerStats::lvl(), 6);
    // The stored level is 6 by now, but the bar still holds 4. The sweep needs that old level as
    // its starting point, while the fill below already has the final share.
    EXPECT_EQ(bar->lvl, 4);
    float share = 800.0f / 1700.0f;
    EXPECT_FLOAT_EQ(bar->Bar->FillAmount(), share);

    bar->StartSweep();
    // Seeded with the caption before the first frame; otherwise a level that changed in that frame
    // would be missing from the start of the list.
    std::vector<std::string> captions{CaptionOf(bar)};
    int frames = 0;
    // The frame limit turns a sweep that never ends into a failed check instead of a test that
    // hangs.
    while (bar->IsSweeping() && frames < 60 * 20) {
        Frame();
        ++frames;
        // Only changes are recorded, so many frames on level 5 give one entry. A skipped level, or
        // a step back to an earlier one, would still show in the list.
        if (CaptionOf(bar) != captions.back()) captions.push_back(CaptionOf(bar));
    }
    EXPECT_FALSE(bar->IsSweeping());
    EXPECT_EQ(captions, (std::vector<std::string>{Caption(4), Caption(5), Caption(6)}));
    EXPECT_EQ(bar->lvl, 6);
    EXPECT_NEAR(bar->CompleteBar->FillAmount(), share, 1e-6);
}

TEST_F(ProgressTest, SweepInsideOneLevelClimbsInStepsAfterTheWait) {
    auto s = BuildExpScene(Eng().Root());
    LevelBar* bar = BuildLevelBar(&Eng().Root(), "Bar", {0, 0, 800, 120}, true);
    Frame();
    // AddExp doubles the amount with these arguments, so 20 becomes 40, and 40 of the 100 that
    // level 0 needs is a share of 0.4.
    s.exp->AddExp(20, 1);  // 40 of 100
    bar->StartSweep();
    EXPECT_FLOAT_EQ(bar->CompleteBar->FillAmount(), 0);
    Eng().RunFor(1.95, 100);
    EXPECT_FLOAT_EQ(bar->CompleteBar->FillAmount(), 0);  // still waiting
    // Completes the two seconds. The extra 1e-4 keeps rounding in the summed frame times from
    // leaving the wait just short of its end.
    Eng().RunFor(0.05 + 1e-4, 100);
    float before = bar->CompleteBar->FillAmount();
    EXPECT_NEAR(before, 0.02f, 1e-5);
    Eng().Step(0.01f);
    EXPECT_NEAR(bar->CompleteBar->FillAmount(), before + 0.02f, 1e-5);
    // From 0 to 0.4 is 20 steps of 0.02, about 0.2 s, so one second is ample. The fill must then
    // rest on 0.4 and not climb further.
    Eng().RunFor(1.0, 100);
    EXPECT_FALSE(bar->IsSweeping());
    EXPECT_NEAR(bar->CompleteBar->FillAmount(), 0.4f, 1e-6);
    EXPECT_EQ(CaptionOf(bar), Caption(0));
}

// Shares that no step of 0.02 comes within 0.01 of, or that sit just under a full bar, would send
// the overlay round the top again for ever.
TEST_F(ProgressTest, SweepEndsForSharesBetweenStepsAndJustUnderFull) {
    // With 1000 to a level the shares are 0.994, 0.01 and 0.999. The last step below 0.994 is
    // 0.98, which is 0.014 short, and the next one is already a full bar; 0.01 lies midway between
    // 0 and 0.02.
    for (int exp : {994, 10, 999}) {
        // Each share starts from a fresh install, so neither the experience nor the level of the
        // round before adds to this one.
        FreshInstall();
        // The remote value has to be in place before ConfigUpdate reads it. It makes the first
        // level 1000 long, so exp / 1000 is the expected share.
        SetRemote("exp_per_level_easy", 1000);
        ExpManager::ConfigUpdate();
        // AddExp doubles its amount and so can only add an even number. The odd unit is stored
        // first: 999 is 1 + 2 * 499, and 994 is 0 + 2 * 497.
        PlayerStats::experience(exp % 2);
        auto s = BuildExpScene(Eng().Root());
        LevelBar* bar = BuildLevelBar(&Eng().Root(), "Bar", {0, 0, 800, 120}, true);
        Frame();
        s.exp->AddExp(exp / 2, 1);
        ASSERT_EQ(PlayerStats::experience(), exp);
        ASSERT_EQ(PlayerStats::lvl(), 0);
        bar->StartSweep();
        Eng().RunFor(5.0, 100);
        EXPECT_FALSE(bar->IsSweeping()) << exp;
        // A sweep that went over the top would count a level the player never gained, so level and
        // caption are checked as well as the fill.
        EXPECT_EQ(bar->lvl, 0) << exp;
        EXPECT_EQ(CaptionOf(bar), Caption(0)) << exp;
        EXPECT_NEAR(bar->CompleteBar->FillAmount(), exp / 1000.0f, 1e-6) << exp;
    }
}

// The win changes the stored level before the bar has ever run a frame. The bar must still sweep
// from level 2, though the store already says 4 when it starts.
TEST_F(ProgressTest, BarShownFirstInTheMiddleOfAWinStillSweepsFromTheOldLevel) {
    PlayerStats::lvl(2);
    auto s = BuildExpScene(Eng().Root());
    engine::Node* dialog = Eng().Root().CreateChild("Dialog");
    LevelBar* bar = BuildLevelBar(dialog, "Bar", {0, 0, 800, 120}, true);
    // Hidden before the first frame, so the bar inside it does not start along with the rest of
    // the scene.
    dialog->SetActive(false);
    Frame();
    s.exp->AddExp(1500, 1);  // 3000: 1300 to level 3, 1400 to level 4
    ASSERT_EQ(PlayerStats::lvl(), 4);
    dialog->SetActive(true);
    // Called before the bar's own start, which comes with the next frame. That start must not
    // overwrite the running sweep with the new level.
    bar->StartSweep();
    Frame();  // the bar starts now, mid-sweep
    EXPECT_EQ(CaptionOf(bar), Caption(2));
    Eng().RunFor(6.0);
    EXPECT_EQ(CaptionOf(bar), Caption(4));
    EXPECT_FALSE(bar->IsSweeping());
}

// The stored game mode decides how many stars fly: mode 0 sends one and mode 3 sends four, so star
// i is shown when i <= mode.
TEST_F(ProgressTest, StarsFlyToTheBarAndExtraOnesHideAgain) {
    for (int mode : {0, 3}) {
        FreshInstall();
        // Has to be stored before StartAnimatoin, whose choice of stars is checked against it.
        engine::KeyValueStore::Current().SetInt("GameMode", mode);
        engine::Node* target = Eng().Root().CreateChild("Target");
        target->SetRect(500, 100, 200, 60);
        engine::Node* group = Eng().Root().CreateChild("Stars");
        group->SetRect(100, 900, 600, 200);
        auto* parent = group->AddBehaviour<ParentStars>();
        std::vector<GetExpAnim*> stars;
        for (int i = 0; i < 4; ++i) {
            engine::Node* n = group->CreateChild("Star" + std::to_string(i));
            n->SetRect(i * 150.0f, 50, 100, 100);
            // The alpha of 0.5 lets the test tell rest from flight: it is 1 while the star flies
            // and must be back at 0.5 afterwards.
            n->AddImage().SetColor({1, 0.8f, 0.2f, 0.5f});
            auto* star = n->AddBehaviour<GetExpAnim>();
            star->LevelBar = target;
            star->delay = i;
            stars.push_back(star);
        }
        // The group fills its own list of stars in this frame and hides all but the first.
        Frame();
        ASSERT_EQ(parent->stars.size(), 4u);
        EXPECT_TRUE(stars[0]->node()->ActiveSelf());
        for (int i = 1; i < 4; ++i) EXPECT_FALSE(stars[i]->node()->ActiveSelf());

        ParentStars::instance->StartAnimatoin();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(stars[i]->node()->ActiveSelf(), i <= mode) << mode << " " << i;
        Eng().RunFor(0.6);
        EXPECT_FLOAT_EQ(stars[0]->node()->Rotation(), 180);  // the half turn of the flight
        // The target's centre is (600, 130). Less half of the 100 by 100 star that is (550, 80),
        // and less the group's corner at (100, 900) it is (450, -820): x grows and y falls on the
        // way.
        engine::Vec2 p = stars[0]->node()->Position();
        EXPECT_GT(p.x, 0);  // on its way to (550 - 100, 80 - 900) in the group's space
        EXPECT_LT(p.y, 50);
        EXPECT_FLOAT_EQ(stars[0]->Image->GetColor().a, 1);
        // 1.1 s after the start the first star has landed and is reset. Position, rotation and
        // alpha must all return, or the next flight would begin from the wrong place.
        Eng().RunFor(0.5);
        EXPECT_FLOAT_EQ(stars[0]->node()->Rotation(), 0);  // upright again at rest
        EXPECT_EQ(stars[0]->node()->Position(), (engine::Vec2{0, 50}));  // back at its start
        EXPECT_FLOAT_EQ(stars[0]->Image->GetColor().a, 0.5f);
        // Gives the later stars time to finish as well. The first star stays visible, and the
        // others go back to being hidden at their own start positions.
        Eng().RunFor(1.5);
        EXPECT_TRUE(stars[0]->node()->ActiveSelf());
        for (int i = 1; i < 4; ++i) {
            EXPECT_FALSE(stars[i]->node()->ActiveSelf()) << mode << " " << i;
            EXPECT_EQ(stars[i]->node()->Position(), (engine::Vec2{i * 150.0f, 50}));
        }
    }
}

// Every panel is 150 high except the player's, which is 200. The content moves so that the
// player's panel stands at selectedTop below the top of the viewport.
TEST_F(ProgressTest, LadderRaisesThePlayersPanelAndKeepsItInView) {
    auto s = BuildExpScene(Eng().Root());
    Frame();
    ProgressLevel* ladder = s.profile->ladder;
    ladder->UpdateView();
    // The position is (100 - level) * 150, so level 0 gives 100 * 150 = 15000.
    EXPECT_EQ(ladder->_content->Position(), (engine::Vec2{0, 15000}));
    engine::Node* p0 = ladder->_panelslvl[0];
    EXPECT_EQ(p0->Size().y, 200);
    EXPECT_EQ(p0->GetImage()->GetColor(), engine::Color::Bytes(238, 252, 255));
    ASSERT_TRUE(p0->Child(0)->ActiveSelf());
    EXPECT_EQ(p0->Child(0)->GetText()->Value(), "0/100 XP");
    // The ladder has 101 panels, for levels 0 to 100. At level 0 all the others lie ahead: grey,
    // low, and without the experience line.
    for (int i = 1; i < 101; ++i) {
        EXPECT_EQ(ladder->_panelslvl[i]->Size().y, 150) << i;
        EXPECT_EQ(ladder->_panelslvl[i]->GetImage()->GetColor(), engine::Color::Bytes(247, 247, 247)) << i;
        EXPECT_FALSE(ladder->_panelslvl[i]->Child(0)->ActiveSelf()) << i;
    }
    // Taken from the viewport and not the content, because the content moves with the level while
    // the viewport stays put.
    float viewportTop = ladder->_content->Parent()->WorldRect().y;
    EXPECT_FLOAT_EQ(p0->WorldRect().y - viewportTop, ladder->selectedTop);

    PlayerStats::lvl(37);
    PlayerStats::experience(250);
    ladder->UpdateView();
    // Level 37 gives (100 - 37) * 150 = 9450. The content has moved by 5550, which is the height
    // of the 37 panels before the player's.
    EXPECT_EQ(ladder->_content->Position(), (engine::Vec2{0, 63 * 150}));
    engine::Node* p37 = ladder->_panelslvl[37];
    EXPECT_FLOAT_EQ(p37->WorldRect().y - viewportTop, ladder->selectedTop);
    // From level 1 on the need is 1100 + 100 * level, so level 37 needs 1100 + 3700 = 4800.
    EXPECT_EQ(p37->Child(0)->GetText()->Value(), "250/4800 XP");
    // Three states show here: passed levels are white, the player's own is tinted, and those ahead
    // are grey.
    EXPECT_EQ(ladder->_panelslvl[36]->GetImage()->GetColor(), engine::Color::White());
    EXPECT_EQ(ladder->_panelslvl[38]->GetImage()->GetColor(), engine::Color::Bytes(247, 247, 247));
    // Panels never overlap: each starts where the one before it ends.
    for (int i = 1; i < 101; ++i)
        EXPECT_FLOAT_EQ(ladder->_panelslvl[i]->Position().y,
                        ladder->_panelslvl[i - 1]->Position().y + ladder->_panelslvl[i - 1]->Size().y)
            << i;

    PlayerStats::lvl(150);  // more levels than panels: the ladder keeps what it shows
    ladder->UpdateView();
    EXPECT_EQ(ladder->_content->Position(), (engine::Vec2{0, 63 * 150}));
}

TEST_F(ProgressTest, ProfileAndNoticeContentsStandInsideTheirCardsWithoutOverlapping) {
    auto s = BuildExpScene(Eng().Root());
    s.profile->Open();
    Frame();
    engine::Node* page = s.profile->page;
    ExpectStacked({page->Find("PlayerCard"), page->Find("NewFunctions"), page->Find("Ladder")}, page->WorldRect());
    engine::Node* player = page->Find("PlayerCard");
    engine::Node* bar = player->Find("LevelBar");
    // Badge and name are checked in separate lists, each against the bar, so the two may stand
    // side by side at the same height.
    ExpectStacked({player->Find("Badge"), bar}, player->WorldRect());
    ExpectStacked({player->Find("Nickname"), player->Find("Experience"), bar}, player->WorldRect());
    // Makes sure that row 0 is the visible one, since the next check measures unlockRows[0] and a
    // hidden row would prove nothing.
    ASSERT_EQ(ShownRow(s), 0);
    engine::Node* unlock = s.profile->newFunctions;
    ExpectStacked({unlock->Find("Header"), s.profile->unlockRows[0]}, unlock->WorldRect());

    // The tallest pair of notices a level can bring.
    s.notice.panel->SetActive(true);
    s.notice.levelOne[0]->SetActive(true);
    s.notice.features[1]->SetActive(true);
    // Newly shown notices get their places in this frame, so measuring before it would read the
    // old layout.
    Frame();
    engine::Node* card = s.notice.panel->Find("Card");
    engine::Node* list = card->Find("Notices");
    ExpectStacked({card->Find("Star"), card->Find("Title"), card->Find("Level"), list, s.notice.closeButton},
                  card->WorldRect());
    ExpectStacked({s.notice.levelOne[0], s.notice.features[1]}, list->WorldRect());
}

// Open must set both the page and its animator flag, and Close must clear both. The level number
// and the nickname are filled in by opening, not by the level write above.
TEST_F(ProgressTest, ProfileOpensAndClosesThroughTheLadderFlag) {
    PlayerStats::lvl(7);
    auto s = BuildExpScene(Eng().Root());
    Frame();
    s.profile->Open();
    EXPECT_TRUE(s.profile->page->ActiveInHierarchy());
    EXPECT_TRUE(s.profile->page->GetAnimator()->GetBool("LoseGame"));
    EXPECT_EQ(s.profile->levelNumber->_text->Value(), "7");
    EXPECT_EQ(s.profile->nickname->Value(), "Guest");
    s.profile->Close();
    EXPECT_FALSE(s.profile->page->ActiveSelf());
    EXPECT_FALSE(s.profile->page->GetAnimator()->GetBool("LoseGame"));
}

TEST_F(ProgressTest, APlainBarFollowsTheLevelAtOnceAndASweptOneOnlyThroughItsSweep) {
    auto s = BuildExpScene(Eng().Root());
    LevelBar* plain = BuildLevelBar(&Eng().Root(), "Plain", {0, 0, 800, 120}, false);
    LevelBar* swept = BuildLevelBar(&Eng().Root(), "Swept", {0, 200, 800, 120}, true);
    Frame();
    s.exp->AddExp(100, 1);  // 200: level 1 with 100 of 1200
    EXPECT_EQ(CaptionOf(plain), Caption(1));
    EXPECT_FLOAT_EQ(plain->Bar->FillAmount(), 100.0f / 1200.0f);
    // Both bars have seen the same gain. The swept one keeps the old caption, so that a win screen
    // can play the climb later.
    EXPECT_EQ(CaptionOf(swept), Caption(0));
    swept->StartSweep();
    Eng().RunFor(5.0);
    EXPECT_EQ(CaptionOf(swept), Caption(1));
}

TEST_F(ProgressTest, TheLadderSaysWhatEachLevelBringsAndTheUnlockCardWhenAllIsOpen) {
    auto s = BuildExpScene(Eng().Root());
    Frame();
    s.profile->Open();
    Frame();
    auto brings = [&](int level) { return s.profile->ladderBrings[level]->GetText()->Value(); };
    EXPECT_EQ(brings(0), "Where every player starts");
    // The label of a level shows the threshold of the level below it, because that is the
    // experience which leads to it: level 4 shows ThresholdOf(3).
    EXPECT_EQ(brings(1), std::to_string(ExpManager::ThresholdOf(0)) + " XP to reach");
    EXPECT_EQ(brings(4), std::to_string(ExpManager::ThresholdOf(3)) + " XP to reach");
    // Levels that open something name it in place of the experience line.
    const std::pair<int, const char*> features[] = {{3, "Opens Medium puzzles"}, {5, "Brings the tournaments"},
                                                    {10, "Opens Hard puzzles"}, {15, "Opens the colour themes"},
                                                    {20, "Opens Expert puzzles"}};
    for (auto [level, text] : features) EXPECT_EQ(brings(level), text) << level;
    EXPECT_TRUE(s.profile->newFunctions->ActiveInHierarchy());
    EXPECT_FALSE(s.profile->allOpen->ActiveInHierarchy());

    // Everything open: the unlock card says so rather than standing empty.
    s.profile->Close();
    PlayerStats::lvl(20);
    // The level was written directly, past AddExp, so the level-up handling is run by hand before
    // the profile opens again.
    s.exp->LevelUp(false);
    s.profile->Open();
    Frame();
    EXPECT_FALSE(s.profile->newFunctions->ActiveSelf());
    EXPECT_TRUE(s.profile->allOpen->ActiveInHierarchy());
}

TEST_F(ProgressTest, TheNewLevelCardIsAsTallAsTheNoticesItShows) {
    auto s = BuildExpScene(Eng().Root());
    Frame();
    engine::Node* card = s.notice.panel->Find("Card");
    s.notice.panel->SetActive(true);
    s.notice.features[0]->SetActive(true);
    Frame();
    // Height is measured two frames after each change of notices, so that both the list and the
    // card around it have settled.
    Frame();
    float one = card->WorldRect().h;
    ExpectStacked({card->Find("Star"), card->Find("Title"), card->Find("Level"), card->Find("Notices"), s.notice.closeButton},
                  card->WorldRect());
    s.notice.levelOne[0]->SetActive(true);
    Frame();
    Frame();
    float two = card->WorldRect().h;
    // 24 is the gap between two notices. A card of fixed height would give a difference of 0 here.
    EXPECT_FLOAT_EQ(two - one, s.notice.levelOne[0]->Size().y + 24) << "grows by the notice and its gap";
    // No empty room under the last notice: the button follows it.
    engine::Rect list = card->Find("Notices")->WorldRect(), button = s.notice.closeButton->WorldRect();
    // These are upper limits on empty room: at most 40 between list and button, and at most 60
    // under the button.
    EXPECT_LE(button.y - (list.y + list.h), 40);
    EXPECT_LE(card->WorldRect().y + card->WorldRect().h - (button.y + button.h), 60);
}

TEST_F(ProgressTest, TheDefaultNicknameReadsInTheSelectedLanguage) {
    auto s = BuildExpScene(Eng().Root());
    Frame();
    const struct {
        const char* stored;  // nullptr: none stored yet
        const char* locale;
        // The order of the cases matters. Nothing removes a stored name between them, so the one
        // that stores Nadia has to come last.
        const char* shown;
    } cases[] = {{nullptr, "en", "Guest"}, {nullptr, "ru", "Гость"}, {"Nadia", "ru", "Nadia"}};
    for (const auto& c : cases) {
        if (c.stored) PlayerStats::nickname(c.stored);
        engine::Localization::Current().SelectLocale(c.locale);
        s.profile->Open();
        EXPECT_EQ(s.profile->nickname->Value(), c.shown) << c.locale;
        // The translation is for display only. Under "ru" the page shows the translated word while
        // the stored default still reads Guest.
        EXPECT_EQ(PlayerStats::nickname(), c.stored ? c.stored : "Guest") << "the stored name stays as it was";
        s.profile->Close();
    }
    // The selected language belongs to the shared Localization object, so it is set back for the
    // tests that follow.
    engine::Localization::Current().SelectLocale("en");
}
