// What the rewards keep in the store: written at each change, read back whatever was stored, and
// wiped with the rest of the progress.
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "RewardsFixture.h"
#include "platform/desktop/SqliteStore.h"

namespace {

// Text that does not decode gives an empty list, so a bad record fails a size check before
// anything reads an entry by index.
std::vector<bool> OwnedList(const std::string& text) {
    auto r = engine::DecodeRecord<OpenStickers>(text);
    return r ? r->stickers : std::vector<bool>{};
}

}  // namespace

// The store's file after the frames of a win and a sticker, read by a second process's store
// while the first never went to the background or quit.
TEST_F(Rewards, AWinsRewardsAreOnDiskAfterItsFramesSoAKilledGameKeepsThem) {
    // The process id keeps test runs at the same time out of each other's files, and the removal
    // clears what an earlier run with the same id may have left.
    auto dir = std::filesystem::temp_directory_path() / ("sudoku-rewards-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "save.db").string();
    store = engine::OpenStoreFile(path);
    // The game reaches its store through Current(), so the file store has to be in place before
    // the start reads from it.
    engine::KeyValueStore::SetCurrent(store.get());
    Targets(1, 1, 200);
    StartReturning();
    // Hands over each frame's changes as the frame ends. It is added after the start, so that it
    // belongs to the engine that plays the win.
    engine->AddFrameEndHook([] { engine::KeyValueStore::Current().CommitFrame(); });
    WinEasy();
    ToHome();
    PressNode(DailyView()._getSticker);
    DrawAndTake();
    // The position in the flat list of 81, computed while the game still runs, because the engine
    // is gone by the end.
    int at = Stickers().i * 9 + Stickers().j;
    // The frames handed their changes to the store's writer; a kill from here on loses none of
    // them once the writer has put them down, which it does without any quit or background.
    ASSERT_TRUE(store->Flush());

    // Opened beside the first store, which is still open, so it sees only what has reached the
    // file and not what the first one holds in memory.
    auto disk = engine::OpenStoreFile(path);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(disk->GetInt("EasyGameComplete", -1), 1);
    EXPECT_EQ(disk->GetString("achievement[1][0]"), "True");
    EXPECT_EQ(disk->GetString("achievement[2][0]"), "True");
    EXPECT_EQ(disk->GetInt("dailyLevelCompleate", -1), 1);
    EXPECT_EQ(disk->GetInt("dailyLevelCompleateWithoutMistakes", -1), 1);
    EXPECT_EQ(disk->GetInt("dailyExp", -1), 200);
    EXPECT_EQ(disk->GetInt("DayInGame", -1), 1);
    EXPECT_EQ(disk->GetString("giveReward"), "True");
    auto owned = OwnedList(disk->GetString(Packs::kKey));
    ASSERT_EQ(owned.size(), 81u);
    EXPECT_TRUE(owned[at]);
    // Taken down in this order: the reader, the engine that uses the store, the pointer to the
    // store, then the store itself. The directory goes last, when no store has the file open.
    disk.reset();
    engine.reset();
    engine::KeyValueStore::SetCurrent(nullptr);
    store.reset();
    std::filesystem::remove_all(dir);
}

// Pressing the gift already marks it as taken for the day, so after a kill the daily tasks would
// not offer it again. The pending mark brings the panel back until a sticker is taken.
TEST_F(Rewards, AGiftWhoseDrawWasCutShortIsOfferedAgainAtTheNextStart) {
    WinTheDaysGift();
    ASSERT_TRUE(Stickers()._giveRewardPanel->ActiveInHierarchy());
    // Killed with the panel open.
    StartReturning();
    // The panel does not have to be there right after the start, so the game gets a second to
    // bring it up.
    engine->RunFor(1.0);
    ASSERT_TRUE(Stickers()._giveRewardPanel->ActiveInHierarchy());
    DrawAndTake();
    EXPECT_EQ(Stickers().OwnedCount(), 1);
    // The other half of the rule: once the sticker is taken, a further start must not offer the
    // gift again.
    StartReturning();
    engine->RunFor(1.0);
    EXPECT_FALSE(Stickers()._giveRewardPanel->ActiveInHierarchy());
}

TEST_F(Rewards, DoneTasksWithTheGiftNotTakenStillShowTheGiftAfterARestart) {
    Targets(1, 1, 200);
    StartReturning();
    WinEasy();
    // The second start stands for a kill after the win. The counters are read back and still meet
    // the targets, and without a taken gift the button must work.
    StartReturning();
    ToHome();
    EXPECT_TRUE(DailyView()._getSticker->ActiveInHierarchy());
    EXPECT_TRUE(DailyView()._getSticker->GetButton()->Interactable());
}

TEST_F(Rewards, BadStoredValuesAreLoggedAndTheGameKeepsWhatItCan) {
    using Check = std::function<void()>;
    // Each case spoils one key. It names the text that must appear in an error and a check of what
    // the game uses instead.
    struct Case {
        const char* key;
        const char* text;  // stored as text unless an int is given
        std::optional<int> number;
        const char* logged;
        Check check;
    } cases[] = {
        {"achievement[2][0]", "maybe", {}, "achievement[2][0]", [] { EXPECT_FALSE(Achievements::achievements[2][0]); }},
        {"EasyGameComplete", "lots", {}, "EasyGameComplete", [] { EXPECT_EQ(Achievements::EasyGameComplete, 0); }},
        {"HintUses", nullptr, -4, "HintUses", [] { EXPECT_EQ(Achievements::HintUses, 0); }},
        {"DayInGame", "two", {}, "DayInGame", [] { EXPECT_EQ(Achievements::DayInGame, 0); }},
        {"dailyExp", "x", {}, "dailyExp", [] { EXPECT_EQ(DailyTask::_dailyExp, 0); }},
        {"dailyLevelCompleate", nullptr, -2, "dailyLevelCompleate", [] { EXPECT_EQ(DailyTask::_dailyLevelCompleate, 0); }},
        {"giveReward", "yes", {}, "giveReward", [] { EXPECT_TRUE(DailyTaskView::instance->_getSticker->GetButton()->Interactable()); }},
        {"PrevDay", "yesterday", {}, "PrevDay", [] { EXPECT_EQ(Achievements::DayInGame, 1); }},
        {"PrevDay", "9999-12-31 00:00:00", {}, "lies in the future", [] { EXPECT_EQ(Achievements::DayInGame, 1); }},
        {"needLearnSticker", nullptr, 3, "needLearnSticker", [] { EXPECT_TRUE(Packs::needLearnSticker()); }},
        {"sticker", "{oops", {}, "sticker", [] {
             // A record that cannot be read leaves no stickers, but its text is kept under the
             // backup key, so the next save does not destroy it.
             EXPECT_EQ(Packs::instance->OwnedCount(), 0);
             EXPECT_EQ(engine::KeyValueStore::Current().GetString(Packs::kBackupKey), "{oops");
         }},
        {"sticker", "{\"stickers\":[true,false,true]}", {}, "holds 3 entries of 81", [] {
             // A short list keeps the entries it has: true, false, true gives stickers 0 and 2 of
             // the first pack, and the missing 78 count as not owned.
             EXPECT_TRUE(Packs::instance->Owned(0, 0));
             EXPECT_TRUE(Packs::instance->Owned(0, 2));
             EXPECT_EQ(Packs::instance->OwnedCount(), 2);
             EXPECT_EQ(Packs::instance->_packs[0]->_stickerCount, 2);
         }},
        {"sticker", "{\"stickers\":[1,0,\"x\",true]}", {}, "not true or false", [] {
             // Entries are judged one by one: 1 counts as owned, 0 and "x" do not, and the true
             // after them is still read. That makes two owned, at 0 and 3.
             EXPECT_TRUE(Packs::instance->Owned(0, 0));
             EXPECT_TRUE(Packs::instance->Owned(0, 3));
             EXPECT_EQ(Packs::instance->OwnedCount(), 2);
             EXPECT_EQ(engine::KeyValueStore::Current().GetString(Packs::kBackupKey), "{\"stickers\":[1,0,\"x\",true]}");
         }},
        {"sticker", "{\"other\":1}", {}, "no array", [] { EXPECT_EQ(Packs::instance->OwnedCount(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.text ? c.text : std::to_string(*c.number)));
        // A fresh store for each case, and a cleared log, so an error from the case before cannot
        // satisfy this one.
        FreshStore();
        log.Clear();
        // Today is counted, so the start reads the day's values instead of starting them over.
        store->SetString("PrevDay", "2024-03-15 00:00:00");
        // Written after the good PrevDay above, so the cases that spoil PrevDay itself replace it.
        if (c.number) store->SetInt(c.key, *c.number);
        else store->SetString(c.key, c.text);
        StartReturning();
        engine->RunFor(1.0);
        // Whatever the bad value was, the start must still reach a running game.
        ASSERT_NE(SudokuManager::intance, nullptr);
        c.check();
        EXPECT_TRUE(log.ContainsError(c.logged));
        // What was read is written back whole at the next change.
        if (std::string(c.key) == "sticker") {
            // Saving writes all 81 entries even if 3 or none were read, so a short or broken
            // record is whole again after one save.
            Stickers().Save();
            EXPECT_EQ(OwnedList(StoredText(Packs::kKey)).size(), 81u);
        }
    }
}

// The values live in static members as well as in the store. Wiping only the store would let the
// next save write the old ones back.
TEST_F(Rewards, TheFullResetClearsEveryCounterHeldInMemory) {
    WinTheDaysGift();
    DrawAndTake();
    // Set in memory only, so the store has no trace of it until something saves.
    Achievements::HintUses = 7;
    ASSERT_EQ(Stickers().OwnedCount(), 1);

    menu->ResetAndStartNewGame();
    // The reset asks first, and nothing is wiped until Yes is pressed.
    Press("PopUp/Card/Yes");
    engine->RunFor(1.0);
    // Going to the background gives the game its chance to save, so a counter left over in memory
    // would show up in the checks of the store below.
    engine->SetBackground(true);

    for (int i = 0; i < Achievements::kFamilies; ++i)
        for (int j = 0; j < Achievements::TierCount(i); ++j) {
            EXPECT_FALSE(Achievements::achievements[i][j]);
            // Either a missing flag or a stored False passes; only a stored True would mean that
            // the tier survived.
            EXPECT_NE(StoredText(Achievements::FlagKey(i, j)), "True") << i << " " << j;
        }
    for (const char* key : {"EasyGameComplete", "HintUses", "DayInGame", "dailyLevelCompleate",
                            "dailyLevelCompleateWithoutMistakes", "dailyExp"})
        EXPECT_EQ(store->GetInt(key, 0), 0) << key;
    EXPECT_EQ(Stickers().OwnedCount(), 0);
    auto owned = OwnedList(StoredText(Packs::kKey));
    // Counts the owned entries instead of checking the size, so an empty list passes as well as 81
    // entries of false.
    EXPECT_EQ(std::count(owned.begin(), owned.end(), true), 0);
    for (Pack* p : Stickers()._packs) EXPECT_EQ(Text(p->_packNameText), "???");
    EXPECT_EQ(Text(AchieveScreen().masterEasy[0]->Find("Progress")), "0/1");
    EXPECT_EQ(Text(AchieveScreen().CountAchieveText[2]), "0/5");
    // The tasks were complete before the reset, so both the gift and the task texts have to follow
    // the cleared counters.
    EXPECT_FALSE(DailyView()._getSticker->ActiveSelf());
    EXPECT_EQ(Text(DailyView()._numberOfActionsText[0]), "0/1");
}

TEST_F(Rewards, TheLoadEarnsPassedTiersSilentlyAndTheFirstStartReadsOnlyCounters) {
    // Five wins pass the tiers for 1 and 5 but not the one for 10, though no flag for any of them
    // is stored.
    store->SetInt("EasyGameComplete", 5);
    store->SetString("achievement[7][0]", "True");
    StartReturning();
    EXPECT_TRUE(Achievements::achievements[2][0]);
    EXPECT_TRUE(Achievements::achievements[2][1]);
    EXPECT_FALSE(Achievements::achievements[2][2]);
    EXPECT_TRUE(Achievements::achievements[7][0]);
    // Tiers found at the load are marked without the event, since the player did not earn them in
    // this session.
    EXPECT_EQ(LogCount("AchievementEarned section masterEasy"), 0);
    EXPECT_EQ(Text(AchieveScreen().masterEasy[2]->Find("Progress")), "5/10");

    // While the tutorial of the first start is open, no stored flag is read.
    FreshStore();
    store->SetInt("EasyGameComplete", 1);
    store->SetString("achievement[7][0]", "True");
    // Start, unlike StartReturning, leaves the tutorial open. The stored flag of family 7 is
    // therefore ignored, while the one stored win still earns the first tier through its counter.
    Start();
    EXPECT_FALSE(Achievements::achievements[7][0]);
    EXPECT_EQ(Achievements::EasyGameComplete, 1);
    EXPECT_TRUE(Achievements::achievements[2][0]);
}
