// The cells, their peers, the board records and the settings store.
#include <algorithm>
#include <limits>
#include <set>

#include "BoardTestSupport.h"
#include "play/DataGame.h"
#include "play/GameMode.h"
#include "platform/Toast.h"
#include "platform/desktop/SqliteStore.h"
#include "play/GameMode.h"

using namespace boardtest;

namespace {
// Turns cell pointers into board positions and keeps the list's order, so the vectors compared
// below check the order of the peers as well as their membership, and a failure prints readable
// numbers.
std::vector<int> Indexes(SudokuManager* sm, const std::vector<Block*>& list) {
    std::vector<int> out;
    for (Block* b : list) out.push_back(sm->IndexOf(b));
    return out;
}
}  // namespace

// Adds nothing to the headless game fixture; it gives these tests a suite name of their own.
class BoardModel : public Game {};

TEST_F(BoardModel, CentreCellHasItsRowColumnAndBoxPeersInOrder) {
    MarkFirstRunDone();
    Boot();
    // Cell() indexes this vector without a bounds check, so a board of another size has to end the
    // test here.
    ASSERT_EQ(sm->blocks.size(), 81u);
    Block* c = Cell(40);
    // Cells are numbered row by row, so 40 is row 4, column 4 (4 * 9 + 4). Its row runs from 36 to
    // 44, its column goes in steps of 9 from 4 to 76, and its box starts at 30. The cell itself is
    // left out of each list, while 31, 39, 41 and 49 appear both in the box list and in a row or
    // column list.
    EXPECT_EQ(Indexes(sm, c->rowList), (std::vector<int>{36, 37, 38, 39, 41, 42, 43, 44}));
    EXPECT_EQ(Indexes(sm, c->colList), (std::vector<int>{4, 13, 22, 31, 49, 58, 67, 76}));
    EXPECT_EQ(Indexes(sm, c->boxList), (std::vector<int>{30, 31, 32, 39, 41, 48, 49, 50}));
    for (int i = 0; i < 81; ++i) {
        Block* b = Cell(i);
        ASSERT_EQ(b->rowList.size(), 8u);
        ASSERT_EQ(b->colList.size(), 8u);
        ASSERT_EQ(b->boxList.size(), 8u);
        for (auto* list : {&b->rowList, &b->colList, &b->boxList})
            EXPECT_EQ(std::count(list->begin(), list->end(), b), 0) << "cell " << i << " is its own peer";
        // 20 distinct peers: 8 + 8 + 8 minus the 4 counted twice.
        std::set<Block*> distinct(b->rowList.begin(), b->rowList.end());
        distinct.insert(b->colList.begin(), b->colList.end());
        distinct.insert(b->boxList.begin(), b->boxList.end());
        EXPECT_EQ(distinct.size(), 20u) << "cell " << i;
    }
}

TEST_F(BoardModel, CellsSitInTheirBoxContainersNamedByIndex) {
    MarkFirstRunDone();
    Boot();
    // Container is the box number and child the place inside that box, both counted row by row.
    // Cell 57 is row 6, column 3: box 6 / 3 * 3 + 3 / 3 = 7, place 0. Cell 13 is row 1, column 4:
    // box 1, place 1 * 3 + 1 = 4.
    struct Case {
        int cell, container, child;
    } cases[] = {{0, 0, 0}, {8, 2, 2}, {27, 3, 0}, {80, 8, 8}, {13, 1, 4}, {40, 4, 4}, {57, 7, 0}, {60, 8, 0}};
    for (auto& c : cases) {
        engine::Node* n = Cell(c.cell)->node();
        EXPECT_EQ(n->Parent(), sm->boxPrents[c.container]) << "cell " << c.cell;
        EXPECT_EQ(n->SiblingIndex(), c.child) << "cell " << c.cell;
    }
    EXPECT_EQ(Cell(0)->node()->Name(), "00");
    EXPECT_EQ(Cell(7)->node()->Name(), "07");
    // The name is the index padded to two digits, not row and column: cell 80 sits at row 8,
    // column 8 and would otherwise be called "88".
    EXPECT_EQ(Cell(80)->node()->Name(), "80");
    for (auto* box : sm->boxPrents) EXPECT_EQ(box->ChildCount(), 9u);

    // Building again replaces the cells instead of adding to them.
    sm->SetupSudokuObjects();
    // The children are counted after a full frame, so the test demands nine per box from the next
    // frame on, not within the call itself. Cell() then looks the block up again, because pointers
    // taken before the rebuild no longer stand for the board.
    engine->Step(1 / 60.f);
    for (auto* box : sm->boxPrents) EXPECT_EQ(box->ChildCount(), 9u);
    EXPECT_EQ(Cell(13)->node()->Parent(), sm->boxPrents[1]);
}

TEST_F(BoardModel, ConflictAndRightnessJudgeOnlyTheDigitsOnTheBoard) {
    MarkFirstRunDone();
    Boot();
    // The cases share one board, so each starts from open, empty cells. With every solution digit
    // set to 1, a lonely 5 in cell 40 still has to count as right although it differs from the
    // solution.
    auto clear = [&] {
        for (Block* b : sm->blocks) {
            b->num = 0;
            b->canEdit = true;
            b->andNum = 1;
        }
    };
    // Wrong and right are separate expectations because an empty cell is neither; one is not
    // simply the negation of the other.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> digits;  // cell, digit
        std::vector<int> givens;
        int probe;
        bool wrong, right;
    } cases[] = {
        {"empty cell", {}, {}, 40, false, false},
        {"lonely digit", {{40, 5}}, {}, 40, false, true},
        {"row repeat", {{36, 5}, {44, 5}}, {}, 36, true, false},
        {"row repeat, other cell", {{36, 5}, {44, 5}}, {}, 44, true, false},
        {"row repeat with a given", {{36, 5}, {44, 5}}, {36}, 36, true, false},
        {"column repeat", {{4, 7}, {76, 7}}, {}, 76, true, false},
        {"box repeat", {{30, 2}, {50, 2}}, {}, 30, true, false},
        {"same digit outside the peers", {{0, 3}, {40, 3}}, {}, 40, false, true},
        {"different digits in a row", {{36, 1}, {37, 2}}, {}, 36, false, true},
    };
    for (auto& c : cases) {
        clear();
        for (auto [cell, d] : c.digits) Cell(cell)->num = d;
        // A given that repeats a peer is expected to report a conflict just like a player's digit.
        // Code that should treat givens differently, such as the mark under a wrong entry,
        // therefore needs its own look at canEdit.
        for (int g : c.givens) Cell(g)->canEdit = false;
        EXPECT_EQ(Cell(c.probe)->IsWoungInput(), c.wrong) << c.what;
        EXPECT_EQ(Cell(c.probe)->IsRigthInput(), c.right) << c.what;
    }
    // The solution digit plays no part.
    clear();
    Cell(40)->num = 4;
    Cell(40)->andNum = 9;
    EXPECT_TRUE(Cell(40)->IsRigthInput());
}

TEST_F(BoardModel, CellAndRecordNeverShareNotes) {
    MarkFirstRunDone();
    Boot();
    Block* b = Cell(10);
    b->num = 0;
    b->canEdit = true;
    b->andNum = 6;
    b->notes = {};
    b->notes[2] = true;

    DataBlock read = b->GetDataBlock();
    EXPECT_EQ(read.andNum, 6);
    EXPECT_TRUE(read.canEdit);
    ASSERT_EQ(read.hintNum.size(), 9u);
    EXPECT_TRUE(read.hintNum[2]);
    // Changing the record after it was read must leave the cell alone; with shared storage, note 6
    // would now appear in the cell.
    read.hintNum[5] = true;
    EXPECT_FALSE(b->notes[5]);

    DataBlock written;
    written.num = 3;
    written.canEdit = false;
    written.andNum = 3;
    // Eleven entries for nine notes: indexes 0 to 8 are taken over, so the true at index 8 must
    // arrive as the note for 9, and the last two are dropped.
    written.hintNum = {true, false, false, false, false, false, false, false, true, true, true};  // extras ignored
    b->SetDataBlock(written);
    // The same check in the other direction: the record changes after it was handed over, and the
    // cell must still hold the note it was given.
    written.hintNum[0] = false;
    EXPECT_TRUE(b->notes[0]);
    EXPECT_TRUE(b->notes[8]);
    EXPECT_EQ(b->num, 3);
    EXPECT_FALSE(b->canEdit);
    EXPECT_EQ(b->andNum, 3);
}

TEST(BoardRecords, LevelFileRoundTripsAndKeepsKeyOrder) {
    auto text = ReadAssetLevel("Easy/Level_0");
    ASSERT_TRUE(text);
    auto game = ParseBoard(*text);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->blocks.size(), 81u);
    std::string again = engine::EncodeRecord(*game);
    // Position 0 means the text starts with exactly this, so nothing may come before the blocks.
    // In the comparisons below, find returns the first occurrence, which places the keys in the
    // first cell's record.
    EXPECT_EQ(again.find("{\"blocks\":[{\"num\":"), 0u);
    EXPECT_LT(again.find("\"num\""), again.find("\"canEdit\""));
    EXPECT_LT(again.find("\"canEdit\""), again.find("\"andNum\""));
    EXPECT_LT(again.find("\"andNum\""), again.find("\"hintNum\""));
    auto back = ParseBoard(again);
    ASSERT_TRUE(back);
    for (int i = 0; i < 81; ++i) {
        EXPECT_EQ(back->blocks[i].num, game->blocks[i].num);
        EXPECT_EQ(back->blocks[i].andNum, game->blocks[i].andNum);
        EXPECT_EQ(back->blocks[i].canEdit, game->blocks[i].canEdit);
    }
}

TEST(BoardRecords, BoardsThatCannotBePlayedAreRefused) {
    auto good = *ParseBoard(*ReadAssetLevel("Easy/Level_0"));
    // Works on a copy of the good level and applies one change before encoding it. Each case thus
    // departs from a playable board in a single respect, and the original stays intact for the
    // closing check.
    auto with = [&](auto change) {
        DataGame g = good;
        change(g);
        return engine::EncodeRecord(g);
    };
    // The cases sit just outside the limits: 80 and 82 cells around 81, and digits -1 and 10
    // around 0 to 9. A digit of 0 is an empty cell, but a solution of 0 is refused because every
    // cell needs an answer.
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty text", ""},
        {"not JSON", "{\"blocks\":[{\"num\":"},
        {"not an object", "[1,2,3]"},
        {"empty board", "{\"blocks\":[]}"},
        {"80 cells", with([](DataGame& g) { g.blocks.pop_back(); })},
        {"82 cells", with([](DataGame& g) { g.blocks.push_back(g.blocks.back()); })},
        {"digit 10", with([](DataGame& g) { g.blocks[5].num = 10; })},
        {"negative digit", with([](DataGame& g) { g.blocks[5].num = -1; })},
        {"solution 0", with([](DataGame& g) { g.blocks[7].andNum = 0; })},
        {"eight notes", with([](DataGame& g) { g.blocks[3].hintNum.resize(8); })},
        {"digit of the wrong type", "{\"blocks\":[{\"num\":\"five\"}]}"},
    };
    for (auto& c : cases) {
        // Declared inside the loop, so a reason left by an earlier case cannot satisfy the check
        // for a later one.
        std::string why;
        EXPECT_FALSE(ParseBoard(c.text, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // The unchanged level goes through the same encoding and is accepted, which ties the refusals
    // above to the changes and not to the encoder.
    EXPECT_TRUE(ParseBoard(engine::EncodeRecord(good)));
}

// Level numbers count from 0, and the result has the form the fixture's level reader takes: it
// puts the levels folder in front and adds the .json ending.
TEST(BoardRecords, LevelPathsFollowTheDifficultyName) {
    EXPECT_EQ(SudokuManager::LevelPath(0, 0), "Easy/Level_0");
    EXPECT_EQ(SudokuManager::LevelPath(1, 7), "Medium/Level_7");
    EXPECT_EQ(SudokuManager::LevelPath(2, 12), "Hard/Level_12");
    EXPECT_EQ(SudokuManager::LevelPath(3, 799), "Expert/Level_799");
}

TEST(TimeText, FormatsMinutesSecondsAndHours) {
    // Fractions are cut off, not rounded, so 59.9 stays at 59 seconds. Hours appear from 3600
    // seconds on: 3725 = 3600 + 2 * 60 + 5 gives "01 : 02 : 05". They do not wrap into days, so
    // 360000 seconds read as 100 hours, and a negative time reads as zero.
    struct Case {
        float t;
        const char* text;
    } cases[] = {{0, "00 : 00"},          {59.9f, "00 : 59"},        {75, "01 : 15"},
                 {3600, "01 : 00 : 00"},  {3725, "01 : 02 : 05"},    {312.4f, "05 : 12"},
                 {360000, "100 : 00 : 00"}, {-3, "00 : 00"}};
    for (auto& c : cases) EXPECT_EQ(GameManager::GetTimeString(c.t), c.text) << c.t;
    // The unset best time must not overflow the arithmetic.
    EXPECT_FALSE(GameManager::GetTimeString(std::numeric_limits<float>::max()).empty());
}

// Runs the settings against an in-memory store without building the home scene. Each test gets a
// new fixture object and with it an empty store, so no value carries over through the store.
class Settings : public ::testing::Test {
protected:
    void SetUp() override { engine::KeyValueStore::SetCurrent(store.get()); }
    // The current store is a plain pointer to an object this fixture owns. It is cleared here,
    // before the member is destroyed, so it never points at a dead store.
    void TearDown() override { engine::KeyValueStore::SetCurrent(nullptr); }
    std::unique_ptr<engine::KeyValueStore> store = engine::OpenStoreInMemory();
    engine::LogCapture log;
};

TEST_F(Settings, EmptyStoreReadsTheDefaults) {
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_EQ(GameManager::GameMode(), 0);
    EXPECT_EQ(GameManager::GameTime(), 0);
    EXPECT_TRUE(GameManager::IsSound());
    EXPECT_TRUE(GameManager::HighlightDuplicate());
    EXPECT_TRUE(GameManager::HighlightIdenticalNumbers());
    EXPECT_TRUE(GameManager::AutoRemoveNotes());
    EXPECT_EQ(GameManager::Hints(), 3);
    EXPECT_FALSE(GameManager::WinRecorded());
    EXPECT_TRUE(GameManager::SavedGame().blocks.empty());
    // Last level and best time are kept per difficulty, so the defaults are read under each one.
    // The check that the mode itself starts at 0 has to come before this loop, which changes it.
    // The largest float stands for no best time yet, so any real time is lower.
    for (int m = 0; m < 4; ++m) {
        GameManager::SetGameMode(m);
        EXPECT_EQ(GameManager::LastLoaded(), -1) << m;
        EXPECT_EQ(GameManager::HighScoreTime(), std::numeric_limits<float>::max()) << m;
    }
    EXPECT_EQ(ErrorSettings::CurrError(), 0);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(ThemeManager::savedTheme(), 0);
    EXPECT_TRUE(FirstExperience::isFirstGame());
}

TEST_F(Settings, PerDifficultyKeysFollowGameMode) {
    auto& store = engine::KeyValueStore::Current();
    GameManager::SetGameMode(2);
    GameManager::SetLastLoaded(12);
    GameManager::SetHighScoreTime(300);
    // The fallback -5 differs from both the written value and the getter's own default of -1, so a
    // missing key cannot pass. The two key patterns differ: the level key has an underscore before
    // the difficulty name, the best-time key has none.
    EXPECT_EQ(store.GetInt("LastLoaded_Hard", -5), 12);
    EXPECT_EQ(store.GetFloat("HighScoreHard", -5), 300);
    GameManager::SetGameMode(0);
    EXPECT_EQ(GameManager::LastLoaded(), -1);
    EXPECT_EQ(GameManager::HighScoreTime(), std::numeric_limits<float>::max());
    GameManager::SetLastLoaded(4);
    // Going back to mode 2 must bring back 12, which shows that writing 4 under mode 0 went to a
    // different key.
    GameManager::SetGameMode(2);
    EXPECT_EQ(GameManager::LastLoaded(), 12);
    EXPECT_EQ(store.GetInt("LastLoaded_Easy", -5), 4);
}

TEST_F(Settings, SwitchesAreOnOnlyForExactlyOne) {
    auto& store = engine::KeyValueStore::Current();
    struct Case {
        const char* key;
        bool (*read)();
    } cases[] = {{"isSound", GameManager::IsSound},
                 {"HighlightDuplicate", GameManager::HighlightDuplicate},
                 {"HighlightIdenticalNumbers", GameManager::HighlightIdenticalNumbers},
                 {"AutoRemoveNotes", GameManager::AutoRemoveNotes},
                 {"isGamePause", GameManager::IsGamePause}};
    for (auto& c : cases) {
        // The stored number is compared with 1, not tested for being non-zero: 2 and -1 both read
        // as off.
        for (auto [stored, on] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
            store.SetInt(c.key, stored);
            EXPECT_EQ(c.read(), on) << c.key << " = " << stored;
        }
    }
    GameManager::SetIsSound(false);
    // The fallback 7 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store.GetInt("isSound", 7), 0);
}

TEST_F(Settings, CompletionFlagIsStoredAsText) {
    auto& store = engine::KeyValueStore::Current();
    GameManager::SetWinRecorded(true);
    EXPECT_EQ(store.GetString("IsGameCompleate", ""), "True");
    // Reading ignores upper and lower case, but a text other than "true" counts as false, the
    // empty one included.
    for (auto [text, value] : {std::pair{"True", true}, {"true", true}, {"TRUE", true}, {"False", false},
                               {"yes", false}, {"", false}}) {
        store.SetString("IsGameCompleate", text);
        EXPECT_EQ(GameManager::WinRecorded(), value) << text;
    }
}

TEST_F(Settings, UnreadableSavedGameIsKeptAsideAndReadsEmpty) {
    auto& store = engine::KeyValueStore::Current();
    store.SetString("savedGame", "{\"blocks\":[{\"num\":3");
    store.SetString("STATISTICS", "untouched");
    // This read has side effects that the checks below rely on: the broken text moves unchanged to
    // a stamped key and savedGame is removed, while other keys stay as they were.
    EXPECT_TRUE(GameManager::SavedGame().blocks.empty());
    // Stamped with the moment of the unwired calendar.
    EXPECT_EQ(store.GetString("savedGame_corrupt-20240101-000000", ""), "{\"blocks\":[{\"num\":3");
    EXPECT_FALSE(store.HasKey("savedGame"));
    EXPECT_EQ(store.GetString("STATISTICS", ""), "untouched");
}

TEST_F(Settings, PlaySoundHonoursTheSwitchAndAMissingClip) {
    engine::Engine e;
    engine::SilentSoundPlayer player;
    engine::SoundPlayer::SetCurrent(&player);
    auto* gm = e.Root().CreateChild("gm")->AddBehaviour<GameManager>();
    e.Step(1 / 60.f);
    ASSERT_EQ(GameManager::instance, gm);
    GameManager::PlaySound({"digit"});
    GameManager::PlaySound({"digit"});
    GameManager::SetIsSound(false);
    GameManager::PlaySound({"note"});
    GameManager::SetIsSound(true);
    // Sound is on again here, so it is the empty clip name that keeps this call silent. The "note"
    // above is missing from the list because the switch was off, and the repeated "digit" counts
    // twice.
    GameManager::PlaySound({});
    EXPECT_EQ(player.played, (std::vector<std::string>{"digit", "digit"}));
    // The player is a local variable, so the global pointer to it is cleared before it goes out of
    // scope.
    engine::SoundPlayer::SetCurrent(nullptr);
}

namespace {
// The toast's entry in whichever string table this test program has loaded.
std::string QuitToast() { return engine::Localization::Current().Get("UI Text", "Press back again to quit game"); }
}  // namespace

TEST_F(Settings, BackKeyQuitsOnlyOnASecondPressWithinTwoAndAHalfSeconds) {
    struct Case {
        double second;  // seconds after the first press
        bool quits;
    } cases[] = {{1.0, true}, {2.4, true}, {2.7, false}};
    for (auto& c : cases) {
        // A new engine for each case, so neither the quit request nor the time of an earlier press
        // reaches the next one.
        engine::Engine e;
        e.Root().CreateChild("gm")->AddBehaviour<GameManager>();
        // The first press comes 5 seconds in, well beyond the 2.5-second window, so it cannot pass
        // for a second press even if the window were counted from time zero.
        e.RunFor(5.0);
        e.KeyDown({engine::Key::Escape});
        e.Step(1 / 60.f);
        EXPECT_EQ(engine::Toast::Current(), QuitToast());
        EXPECT_FALSE(e.QuitRequested());
        e.RunFor(c.second);
        e.KeyDown({engine::Key::Escape});
        e.Step(1 / 60.f);
        EXPECT_EQ(e.QuitRequested(), c.quits) << c.second;
        // A press that comes too late is treated as a first press again: no quit, and the hint is
        // showing.
        if (!c.quits) {
            EXPECT_EQ(engine::Toast::Current(), QuitToast());
        }
    }
}

// Steps of a quarter second keep the game time exact, so the 2.5 s edge is met on the dot.
TEST_F(Settings, BackKeyWindowIncludesExactlyTwoAndAHalfSeconds) {
    struct Case {
        double second;  // game time of the second press; the first is at 5.0
        bool quits;
    } cases[] = {{7.5, true}, {7.6, false}};
    for (auto& c : cases) {
        engine::Engine e;
        e.Root().CreateChild("gm")->AddBehaviour<GameManager>();
        // Moves the clock to a quarter second before t, presses, and lets the last step end at t,
        // the time the press is handled. From 5.0 to 7.6, whole steps reach 7.25, a rest of 0.1
        // leads to 7.35, and the final step lands on 7.6. For 7.5 there is no rest, and the gap is
        // exactly 2.5.
        auto pressAt = [&e](double t) {
            while (e.Time() + 0.25 + 0.25 <= t + 1e-9) e.Step(0.25f);
            if (double rest = t - 0.25 - e.Time(); rest > 1e-9) e.Step(static_cast<float>(rest));
            e.KeyDown({engine::Key::Escape});
            e.Step(0.25f);
        };
        pressAt(5.0);
        ASSERT_DOUBLE_EQ(e.Time(), 5.0);
        EXPECT_EQ(engine::Toast::Current(), QuitToast());
        EXPECT_FALSE(e.QuitRequested());
        pressAt(c.second);
        // The rest of 0.1 has no exact binary form, so this time is compared with a tolerance,
        // while the first press, reached in quarter steps alone, is compared as a double.
        ASSERT_NEAR(e.Time(), c.second, 1e-6);
        EXPECT_EQ(e.QuitRequested(), c.quits) << c.second;
        if (!c.quits) {
            EXPECT_EQ(engine::Toast::Current(), QuitToast());
        }
    }
}

TEST_F(Settings, TournamentScoreIsStoredWhenTheAppGoesAway) {
    engine::Engine e;
    e.Root().CreateChild("gm")->AddBehaviour<GameManager>();
    e.Step(1 / 60.f);
    auto& store = engine::KeyValueStore::Current();
    // The stored mode picks the score that is saved: 1 writes the daily one under "Score", 2 the
    // weekly one under "Score_weekly". The first is checked on going to the background, the second
    // on shutdown.
    WeeklyTournaments::SetisTournamentGame(1);
    DailyTournaments::Score = 870;
    e.SetBackground(true);
    EXPECT_EQ(store.GetInt("Score", 0), 870);
    e.SetBackground(false);
    WeeklyTournaments::SetisTournamentGame(2);
    WeeklyTournaments::Score = 1450;
    e.Shutdown();
    EXPECT_EQ(store.GetInt("Score_weekly", 0), 1450);
    // The scores are static and outlive the fixture, so they are reset for the tests that run
    // later in the same program.
    DailyTournaments::Score = WeeklyTournaments::Score = 0;
}
