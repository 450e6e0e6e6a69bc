// The rules of the player's progress run alone, with no screen built: they hear the play core's
// events, keep their record in the store and announce what changed.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "ProgressFixture.h"
#include "play/Events.h"
#include "play/GameMode.h"
#include "progression/Achievements.h"
#include "progression/CheckDay.h"
#include "progression/DailyTask.h"
#include "progression/Statistics.h"

using engine::DateTime;

namespace {

play::BoardSolved Win(int mode, float seconds, bool clean) {
    play::BoardSolved e;
    e.mode = mode;
    e.seconds = seconds;
    e.clean = clean;
    return e;
}

std::string Text(const ExpManager::Unlocks& pass) {
    std::string out = std::to_string(pass.level) + (pass.isAddExp ? " notices" : "");
    for (int k = 0; k < 5; ++k)
        if (pass.opened[k]) out += " opens " + std::to_string(k);
    return out;
}

}  // namespace

TEST_F(ProgressTest, TheStatisticsRecordEachWinTheFirstRecordOnlyAndStoreItAtOnce) {
    Statistics stats;
    int changes = 0;
    auto heard = Statistics::changed.Subscribe([&] { ++changes; });
    stats.Start();
    // A second record made while the first lives is not the live one and hears no win.
    Statistics other;
    ASSERT_EQ(Statistics::Instance, &stats);

    play::Raise(Win(1, 95.7f, true));
    play::Raise(Win(3, 200.2f, false));
    const StatisticsData& d = stats.StatisticsData;
    EXPECT_EQ(d.Games, 2);
    EXPECT_EQ(d.Wons, 2);
    EXPECT_EQ(d.GamesWonWithoutMistakes, 1);
    EXPECT_EQ(d.Times, (std::vector<int>{95, 200}));
    EXPECT_EQ(d.Series, 2);
    EXPECT_EQ(d.BestSeries, 0);  // raised only when the record is shown
    EXPECT_EQ(other.StatisticsData.Games, 0);
    EXPECT_EQ(changes, 3);  // read, then each win

    auto stored = engine::DecodeRecord<StatisticsData>(store->GetString(Statistics::kKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Times, (std::vector<int>{95, 200}));

    stats.UpdateStatistics();
    EXPECT_EQ(d.BestSeries, 2);
    EXPECT_EQ(changes, 4);
}

TEST_F(ProgressTest, TheDaysTasksCompleteOnceAndStartAgainWithTheNextDay) {
    SetRemote("daily_task_levels_without_mistakes", 1);
    SetRemote("daily_task_levels", 2);
    SetRemote("daily_exp", 300);
    DailyTask daily;
    int changes = 0, taken = 0;
    auto heard = DailyTask::changed.Subscribe([&] { ++changes; });
    auto gifts = DailyTask::allCompleted.Subscribe([&] { ++taken; });
    daily.Start();  // nothing stored: the first start is a new day
    EXPECT_EQ(store->GetString(CheckDay::kKey), "2024-03-15 00:00:00");
    EXPECT_EQ(Achievements::DayInGame, 1);
    EXPECT_EQ(daily.gift(), DailyTask::Gift::Waiting);

    DailyTask::SetwasError(false);
    play::Raise(Win(0, 60, true));
    play::Raise(play::ExperienceGained{300, 0, 1});
    EXPECT_EQ(daily._taskComplete, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(daily.gift(), DailyTask::Gift::Waiting);
    // A win with a wrong digit counts for the wins only, and completes the day.
    DailyTask::SetwasError(true);
    changes = 0;
    play::Raise(Win(0, 60, false));
    EXPECT_EQ(daily.gift(), DailyTask::Gift::Offered);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store->GetInt("dailyLevelCompleateWithoutMistakes", -1), 1);
    EXPECT_EQ(store->GetInt("dailyLevelCompleate", -1), 2);
    EXPECT_EQ(store->GetInt("dailyExp", -1), 300);

    daily.GiveReward();
    daily.RewardWasGived();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(store->GetString("giveReward"), "True");
    EXPECT_EQ(daily.gift(), DailyTask::Gift::Taken);

    // The first win after midnight belongs to the new day, whose tasks and gift start over.
    calendar.Set(DateTime::From(2024, 3, 15, 0, 0, 5));
    play::Raise(Win(0, 60, false));
    EXPECT_EQ(store->GetString(CheckDay::kKey), "2024-03-16 00:00:00");
    EXPECT_EQ(store->GetString("giveReward"), "False");
    EXPECT_EQ(Achievements::DayInGame, 2);
    EXPECT_EQ((std::array<int, 3>{daily.Counter(0), daily.Counter(1), daily.Counter(2)}), (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(daily._taskComplete, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(daily.gift(), DailyTask::Gift::Waiting);
    EXPECT_EQ(taken, 1);
}

TEST_F(ProgressTest, AWinEarnsItsDifficultysTiersAndStoredCountsEarnSilently) {
    store->SetString(CheckDay::kKey, "2024-03-15 00:00:00");  // today is counted
    store->SetInt("EasyGameComplete", 4);
    Achievements achievements;
    std::vector<std::string> earned;
    std::vector<int> families;
    auto onEarned = Achievements::earned.Subscribe([&](const std::string& family) { earned.push_back(family); });
    auto onChanged = Achievements::changed.Subscribe([&](int family) { families.push_back(family); });
    achievements.Start();
    // Four stored wins pass the first tier of masterEasy without a report; five are needed next.
    EXPECT_TRUE(Achievements::achievements[2][0]);
    EXPECT_FALSE(Achievements::achievements[2][1]);
    EXPECT_TRUE(earned.empty());
    EXPECT_EQ(achievements.CountAchieve[2], 1);

    families.clear();
    play::Raise(Win(0, 60, true));
    EXPECT_EQ(Achievements::EasyGameComplete, 5);
    EXPECT_EQ(earned, (std::vector<std::string>{"beginner", "masterEasy"}));
    EXPECT_TRUE(Achievements::achievements[1][0]);
    EXPECT_TRUE(Achievements::achievements[2][1]);
    EXPECT_EQ(achievements.CountAchieve[2], 2);
    EXPECT_EQ(store->GetString(Achievements::FlagKey(2, 1)), "True");
    EXPECT_EQ(store->GetInt("EasyGameComplete", -1), 5);
    EXPECT_NE(std::find(families.begin(), families.end(), 1), families.end());
    EXPECT_NE(std::find(families.begin(), families.end(), 2), families.end());

    // Another Easy win earns nothing new; a Hard one earns Hard's first tiers.
    earned.clear();
    play::Raise(Win(0, 60, true));
    EXPECT_TRUE(earned.empty());
    play::Raise(Win(2, 60, true));
    EXPECT_EQ(earned, (std::vector<std::string>{"beginner", "masterHard"}));
    EXPECT_EQ(Achievements::HardGameComplete, 1);
}

TEST_F(ProgressTest, ALevelUpAnnouncesWhatEachLevelOpensOnce) {
    PlayerStats::lvl(1);
    ExpManager exp;
    std::vector<std::string> passes, replays;
    std::vector<int> reached;
    std::vector<play::ExperienceGained> gains;
    auto onPass = ExpManager::levelApplied.Subscribe([&](const ExpManager::Unlocks& u) { passes.push_back(Text(u)); });
    auto onReplay = ExpManager::replaying.Subscribe([&](bool wipe) { replays.push_back(wipe ? "wipe" : "start"); });
    auto onReached = ExpManager::levelReached.Subscribe([&](int level) { reached.push_back(level); });
    auto onGain = play::On<play::ExperienceGained>().Subscribe([&](const play::ExperienceGained& e) { gains.push_back(e); });
    exp.Start();
    EXPECT_EQ(replays, (std::vector<std::string>{"start"}));
    EXPECT_EQ(passes, (std::vector<std::string>{"1"}));

    // A Medium win at level 1: 3000 climbs to level 3, each level its own pass, Medium opening at 3.
    passes.clear();
    play::Raise(Win(1, 60, true));
    EXPECT_EQ(PlayerStats::lvl(), 3);
    EXPECT_EQ(PlayerStats::experience(), 500);
    EXPECT_EQ(passes, (std::vector<std::string>{"2 notices", "3 notices opens 0"}));
    EXPECT_EQ(reached, (std::vector<int>{2, 3}));
    ASSERT_EQ(gains.size(), 1u);
    EXPECT_EQ(gains[0].amount, 3000);
    EXPECT_EQ(gains[0].levelBefore, 1);
    EXPECT_EQ(gains[0].levelAfter, 3);

    // A pass again at a level passed opens nothing twice; a jump opens everything due at once.
    passes.clear();
    exp.LevelUp(false);
    PlayerStats::lvl(15);
    exp.LevelUp(false);
    EXPECT_EQ(passes, (std::vector<std::string>{"3", "15 opens 1 opens 2 opens 3"}));

    // After a wipe the screens go back to how they were built and the stored level is replayed.
    passes.clear();
    replays.clear();
    store->DeleteAll();
    engine::StateRegistry::ResetProgress();
    EXPECT_EQ(replays, (std::vector<std::string>{"wipe"}));
    EXPECT_EQ(passes, (std::vector<std::string>{"0"}));
    EXPECT_EQ(exp.getExp, 0);
}

TEST_F(ProgressTest, APlayersOwnPuzzleWonCountsInItsOwnRowOnly) {
    store->SetString(CheckDay::kKey, "2024-03-15 00:00:00");  // today is counted
    SetRemote("daily_task_levels", 2);
    PlayerStats::lvl(1);
    Statistics stats;
    DailyTask daily;
    Achievements achievements;
    ExpManager exp;
    stats.Start();
    daily.Start();
    achievements.Start();
    exp.Start();
    std::vector<int> gains;
    auto onGain = play::On<play::ExperienceGained>().Subscribe([&](const play::ExperienceGained& e) { gains.push_back(e.amount); });

    play::BoardSolved own = Win(kCustomMode, 30, true);
    own.kind.custom = true;
    play::Raise(own);
    play::Raise(own);
    EXPECT_EQ(Statistics::CustomWins(), 2);
    EXPECT_EQ(store->GetInt(Statistics::kCustomWinsKey, -1), 2);
    EXPECT_EQ(stats.StatisticsData.Games, 0);
    EXPECT_TRUE(stats.StatisticsData.Times.empty());
    EXPECT_EQ(stats.StatisticsData.Series, 0);
    EXPECT_TRUE(gains.empty());
    EXPECT_EQ(PlayerStats::lvl(), 1);
    EXPECT_EQ(daily.Counter(1), 0);
    EXPECT_EQ(Achievements::EasyGameComplete, 0);
    EXPECT_FALSE(Achievements::achievements[1][0]);

    // The same listeners count an Easy win of the game's own.
    play::Raise(Win(0, 30, true));
    EXPECT_EQ(stats.StatisticsData.Games, 1);
    EXPECT_EQ(gains.size(), 1u);
    EXPECT_EQ(daily.Counter(1), 1);
    EXPECT_EQ(Achievements::EasyGameComplete, 1);
    EXPECT_EQ(Statistics::CustomWins(), 2);
}
