// Whatever the store holds, a start ends where the player can play, and no stored number takes
// the game's arithmetic out of range.
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>

#include "BoardTestSupport.h"
#include "play/DataGame.h"
#include "play/Player.h"
#include "progression/ExpManager.h"
#include "platform/Toast.h"

using namespace boardtest;

class StoredValues : public Game {};

TEST_F(StoredValues, EveryStartEndsWhereThePlayerCanPlay) {
    using Store = engine::KeyValueStore;
    struct Case {
        const char* what;
        std::function<void(Store&)> damage;
    } cases[] = {
        {"GameMode 99", [](Store& s) { s.SetInt("GameMode", 99); }},
        {"GameMode -1", [](Store& s) { s.SetInt("GameMode", -1); }},
        {"GameMode INT_MIN", [](Store& s) { s.SetInt("GameMode", INT_MIN); }},
        {"GameMode 2^40",
         [](Store& s) {
             s.SetValue("GameMode", engine::StoreRawValue{0, engine::StoreRawValue::Kind::Integer, 1LL << 40, 0, {}});
         }},
        {"GameMode as text", [](Store& s) { s.SetString("GameMode", "Hard"); }},
        {"LastLoaded -1", [](Store& s) { s.SetInt("LastLoaded_Hard", -1); }},
        {"LastLoaded -7", [](Store& s) { s.SetInt("LastLoaded_Hard", -7); }},
        {"no saved board", [](Store& s) { s.DeleteKey("savedGame"); }},
        {"first game flag back with no tutorial to come", [](Store& s) {
             s.SetString("isFirstGame", "True");
             s.SetInt("LastLoaded_Hard", -1);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshStore();
        MarkFirstRunDone();
        Boot();
        StartGame(2);
        engine->RunFor(2.0);
        c.damage(engine::KeyValueStore::Current());
        Boot();
        ExpectPlayerCanPlay();
    }
}

TEST_F(StoredValues, ALaunchIntoALevelStoresItsFirstRunFlagsWithTheLevel) {
    // Killed between the launch's first frames and its level 0.2 s later: what the store holds
    // then must be a start the next run can use.
    Launch(LaunchOptions{0, 3});
    engine->RunFor(0.15);
    EXPECT_EQ(FirstExperience::isFirstGame(), GameManager::LastLoaded() == -1) << "flags and level go together";
    Boot();
    EXPECT_TRUE(engine->Root().Find("HowToPlaySecond")->ActiveSelf()) << "still a first run";

    // Left to load, the launch's level is an ordinary game of its own.
    FreshStore();
    Launch(LaunchOptions{2, 3});
    engine->RunFor(0.5);
    EXPECT_FALSE(FirstExperience::isFirstGame());
    EXPECT_EQ(GameManager::GameMode(), 2);
    EXPECT_EQ(GameManager::LastLoaded(), 3);
}

TEST_F(StoredValues, NumbersAtTheEdgesOfTheirRangeReadAsValidValues) {
    auto& store = engine::KeyValueStore::Current();
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<bool()> reads;
    } cases[] = {
        {"PlayerLevel INT_MAX", [&] { store.SetInt("PlayerLevel", INT_MAX); },
         [] { return PlayerStats::lvl() == ExpManager::kTopLevel; }},
        {"PlayerLevel -3", [&] { store.SetInt("PlayerLevel", -3); }, [] { return PlayerStats::lvl() == 0; }},
        {"PlayerExperience INT_MIN", [&] { store.SetInt("PlayerExperience", INT_MIN); },
         [] { return PlayerStats::experience() == 0; }},
        {"LastLoaded INT_MAX", [&] { store.SetInt("LastLoaded_Easy", INT_MAX); },
         [] { return GameManager::LastLoaded() == INT_MAX - 1; }},
        {"LastLoaded INT_MIN", [&] { store.SetInt("LastLoaded_Easy", INT_MIN); },
         [] { return GameManager::LastLoaded() == -1; }},
        {"GameTime NaN", [&] { store.SetFloat("GameTime", std::nanf("")); }, [] { return GameManager::GameTime() == 0; }},
        {"GameTime -1", [&] { store.SetFloat("GameTime", -1); }, [] { return GameManager::GameTime() == 0; }},
        {"best time NaN", [&] { store.SetFloat("HighScoreEasy", std::nanf("")); },
         [] { return GameManager::HighScoreTime() == FLT_MAX; }},
        {"Hints INT_MIN", [&] { store.SetInt("Hints", INT_MIN); }, [] { return GameManager::Hints() == 0; }},
        {"CurrError -4", [&] { store.SetInt("CurrError", -4); }, [] { return ErrorSettings::CurrError() == 0; }},
    };
    for (auto& c : cases) {
        c.set();
        EXPECT_TRUE(c.reads()) << c.what;
    }
}

TEST_F(StoredValues, StoredNumbersAtTheTopDoNotOverflowWhenPlayed) {
    auto& store = engine::KeyValueStore::Current();
    MarkFirstRunDone();
    store.SetInt("PlayerLevel", INT_MAX);
    store.SetInt("PlayerExperience", INT_MAX);
    store.SetInt("LastLoaded_Hard", INT_MAX);
    // A launch straight into Hard takes the next level of the rotation.
    Launch(LaunchOptions{2, std::nullopt});
    engine->RunFor(1.0);
    EXPECT_EQ(GameManager::GameMode(), 2);
    EXPECT_GE(GameManager::LastLoaded(), 0);
    // A mistake on top of a count that is already at the top.
    store.SetInt("CurrError", INT_MAX);
    int open = FirstOpenCell();
    TapCell(open);
    TapDigit(ConflictingDigit(open));
    EXPECT_EQ(ErrorSettings::CurrError(), INT_MAX);
    // And a win at the top level.
    for (int i = 0; i < 81; ++i)
        if (Cell(i)->canEdit && Cell(i)->num != Cell(i)->andNum) {
            TapCell(i);
            TapDigit(Cell(i)->andNum);
        }
    engine->RunFor(3.0);
    EXPECT_TRUE(SudokuManager::completionShown);
    EXPECT_EQ(PlayerStats::lvl(), ExpManager::kTopLevel);
}

namespace {
// A disk that takes nothing: every change stays with it, and it says so.
class RefusingBackend : public engine::StoreBackend {
public:
    void Submit(engine::StoreBatch batch) override { kept.Merge(std::move(batch)); }
    bool Flush() override { return false; }
    bool Failing() const override { return true; }
    engine::StoreBatch kept;
};
}  // namespace

TEST_F(StoredValues, ThePlayerIsToldOnceThatProgressCannotBeSaved) {
    store = std::make_unique<engine::KeyValueStore>(std::unordered_map<std::string, engine::StoreValue>{},
                                                    std::make_unique<RefusingBackend>());
    engine::KeyValueStore::SetCurrent(store.get());
    MarkFirstRunDone();
    Boot();
    EXPECT_EQ(engine::Toast::Current(), "Progress cannot be saved");
    StartGame(0);
    engine->RunFor(5.0);
    EXPECT_EQ(engine::Toast::Current(), "");
    int open = FirstOpenCell();
    TapCell(open);
    TapDigit(Cell(open)->andNum);
    engine->RunFor(1.0);
    EXPECT_EQ(engine::Toast::Current(), "") << "once, not at every failing save";
    // The game plays on with what it holds.
    EXPECT_EQ(Cell(open)->num, Cell(open)->andNum);
}
