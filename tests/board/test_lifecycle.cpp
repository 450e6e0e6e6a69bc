// New games, rotation, saving after every change, resuming after a restart, fallbacks.
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "BoardTestSupport.h"
#include "menus/PopUp.h"
#include "play/DataGame.h"
#include "platform/Log.h"
#include "progression/DailyTask.h"

using namespace boardtest;

namespace {

// Boards that parse but can never be won, each made from a playable one.
struct Unwinnable {
    // Names the case in failure messages, since both tests that use the table pass it on as the
    // label of the case.
    const char* what;
    // Edits the board in place, so a caller hands it a copy of its own. A change applied to a
    // shared level would leak into the cases after it.
    void (*change)(DataGame&);
};
// Each entry breaks one rule that a parser looking at JSON shape alone would miss. The level
// loading test feeds these boards in as level files, and the saved game test stores them as the
// saved board.
const Unwinnable kUnwinnable[] = {
    {"a given that is not its solution",
     [](DataGame& g) {
         for (auto& b : g.blocks)
             if (!b.canEdit) {
                 // Picks another digit that is still in 1 to 9: 4 becomes 5, and 9 becomes 9 % 9 +
                 // 1 = 1. One altered given is enough, hence the break.
                 b.num = b.andNum % 9 + 1;
                 break;
             }
     }},
    {"a given holding 0",
     [](DataGame& g) {
         for (auto& b : g.blocks)
             if (!b.canEdit) {
                 // An empty cell that cannot be edited: the player could never fill it, so the
                 // grid could never be completed.
                 b.num = 0;
                 break;
             }
     }},
    {"a solution of all 1s",
     [](DataGame& g) {
         for (auto& b : g.blocks) {
             b.andNum = 1;
             // The givens follow the solution here, so given and solution still agree and the
             // board has to be rejected for the repeated digits themselves.
             if (!b.canEdit) b.num = 1;
         }
     }},
    {"two solution rows swapped across boxes",
     [](DataGame& g) {
         // Swaps rows 0 and 3 (27 / 9 = 3). Each row still holds the same nine digits and each
         // column merely has two of its cells exchanged, so rows and columns stay valid. The rows
         // lie in different bands of boxes, so a check of the boxes is needed to notice.
         for (int c = 0; c < 9; ++c) std::swap(g.blocks[c].andNum, g.blocks[27 + c].andNum);
         // Copies the swapped solution back into the givens and empties the other cells. Without
         // this the board would already fail as a given that differs from its solution, as in the
         // first entry.
         for (auto& b : g.blocks) b.num = b.canEdit ? 0 : b.andNum;
     }},
};

}  // namespace

class Lifecycle : public Game {};

TEST_F(Lifecycle, RotationWrapsThroughTheLevelCount) {
    struct Case {
        // With three levels per difficulty the next index is (last + 1) % 3. After 2 comes 3 % 3 =
        // 0, and -1, meaning none loaded yet, gives 0. A stored 7, beyond the range, gives 8 % 3 =
        // 2 and so still lands on an existing level.
        int lastLoaded, expected;
    } cases[] = {{2, 0}, {-1, 0}, {1, 2}, {0, 1}, {7, 2}};
    for (auto& c : cases) {
        FreshStore();
        MarkFirstRunDone();
        Boot(3);
        // Written after Boot and before StartGame, so the start of this game is what has to pick
        // it up. The key belongs to Easy, the difficulty started next.
        engine::KeyValueStore::Current().SetInt("LastLoaded_Easy", c.lastLoaded);
        StartGame(0);
        EXPECT_EQ(GameManager::LastLoaded(), c.expected) << "after " << c.lastLoaded;
        auto level = ParseBoard(*ReadAssetLevel(SudokuManager::LevelPath(0, c.expected)));
        // Comparing the cells with the level's own data shows that the board was really loaded
        // from that level, and not just that the index moved on.
        for (int i = 0; i < 81; ++i) ASSERT_EQ(Cell(i)->num, level->blocks[i].num) << "cell " << i;
    }
}

TEST_F(Lifecycle, NamedLevelSkipsTheRotationAndAThemedBoardIsNeverSaved) {
    MarkFirstRunDone();
    Boot(3);
    StartGame(0);
    std::string saved = engine::KeyValueStore::Current().GetString("savedGame", "");

    // A tournament game names its level and records it.
    sm->LoadNewGame(2, 5);
    EXPECT_EQ(GameManager::GameMode(), 2);
    EXPECT_EQ(GameManager::LastLoaded(), 5);

    // A themed game does not touch the saved board or LastLoaded, and is never saved.
    saved = engine::KeyValueStore::Current().GetString("savedGame", "");
    // Both snapshots are taken after the tournament game, which rightly replaced the stored board
    // and counts. Values from before it would make the checks below fail for the wrong reason.
    int ordinaryGivens = engine::KeyValueStore::Current().GetInt("startLevelNumbers", -1);
    // This flag is static and outlives the engine and the test, so it is put back to -1 at the
    // end. Left at 1, it would turn the games of later tests into themed ones.
    ThemeManager::isGameForTheme = 1;
    sm->LoadNewGame(1, 4);
    engine->RunFor(0.6);
    GameManager::SetGameMode(1);
    // No ordinary Medium game has been started in this test, so its last level must still be -1. A
    // 4 here would mean that the themed game had been recorded in the rotation.
    EXPECT_EQ(GameManager::LastLoaded(), -1);
    int open = FirstOpenCell();
    TapCell(open);
    TapDigit(Cell(open)->andNum);
    // Proves that the move reached the board. Otherwise an unchanged saved game could simply mean
    // that the tap was ignored.
    EXPECT_EQ(Cell(open)->num, Cell(open)->andNum);
    EXPECT_EQ(engine::KeyValueStore::Current().GetString("savedGame", ""), saved);
    // Only its counts are stored, under its own keys: the ordinary game's stay as they were.
    EXPECT_EQ(engine::KeyValueStore::Current().GetInt("Themed_startLevelNumbers", -1), SudokuManager::startLevelNumbers);
    EXPECT_EQ(engine::KeyValueStore::Current().GetInt("startLevelNumbers", -1), ordinaryGivens);
    ThemeManager::isGameForTheme = -1;
}

TEST_F(Lifecycle, FreshLevelStartsCountsClockAndMistakesFromZero) {
    MarkFirstRunDone();
    auto& store = engine::KeyValueStore::Current();
    // Leftovers of an earlier game, planted before Boot so that the app starts on top of them:
    // four mistakes, a recorded win and the daily task's error flag. Starting a level has to clear
    // all three.
    store.SetInt("CurrError", 4);
    store.SetString("IsGameCompleate", "True");
    DailyTask::SetwasError(true);
    Boot();
    StartGame(1);
    int givens = 0;
    for (Block* b : sm->blocks) givens += b->num != 0;
    EXPECT_EQ(SudokuManager::totalNumbers, givens);
    EXPECT_EQ(SudokuManager::startLevelNumbers, givens);
    EXPECT_EQ(store.GetInt("totalNumbers", -1), givens);
    EXPECT_EQ(store.GetInt("startLevelNumbers", -1), givens);
    // The bar shows the share of the initially empty cells that has been filled, so the givens do
    // not count and a new level starts at 0.
    EXPECT_FLOAT_EQ(sm->_progressImage->GetImage()->FillAmount(), 0.f);
    EXPECT_EQ(ErrorSettings::CurrError(), 0);
    EXPECT_FALSE(GameManager::WinRecorded());
    EXPECT_FALSE(DailyTask::wasError());
    EXPECT_FALSE(GameManager::IsGamePause());
    EXPECT_TRUE(sm->stateList.empty());
    EXPECT_EQ(sm->CurrentSelected(), nullptr);
    EXPECT_EQ(MainMenu::intance->modeLable->GetText()->Value(), "Medium");
}

TEST_F(Lifecycle, ResumeAfterARestartRestoresTheBoardButNotUndoOrSelection) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    engine->RunFor(3.0);  // the clock runs
    int a = FirstOpenCell();
    TapCell(a);
    TapDigit(Cell(a)->andNum);
    int b = FirstOpenCell();
    TapCell(b);
    int wrong = ConflictingDigit(b);
    // ConflictingDigit yields 0 when it finds no digit that clashes. Stopping here keeps the test
    // from tapping a digit that does not exist.
    ASSERT_NE(wrong, 0);
    TapDigit(wrong);  // one mistake
    // The cells at a and b now hold digits, so the search moves on to a third cell. That gives the
    // restart three kinds of content to restore: a right digit, a wrong digit and pencil notes.
    int c = FirstOpenCell();
    TapCell(c);
    TapNode("Tools/Pencil");
    TapDigit(2);
    TapDigit(7);
    TapNode("Tools/Pencil");

    std::vector<DataBlock> before;
    // The cells are copied by value because Boot builds a new scene, after which pointers to the
    // old blocks could not be used for comparison.
    for (Block* blk : sm->blocks) before.push_back(blk->GetDataBlock());
    int filled = SudokuManager::totalNumbers;
    int start = SudokuManager::startLevelNumbers;
    float clock = GameManager::GameTime();
    EXPECT_GE(clock, 3);
    EXPECT_EQ(ErrorSettings::CurrError(), 1);

    // The process dies: a new engine and home scene over the same stored data.
    Boot();
    for (int i = 0; i < 81; ++i) {
        DataBlock now = Cell(i)->GetDataBlock();
        ASSERT_EQ(now.num, before[i].num) << i;
        ASSERT_EQ(now.hintNum, before[i].hintNum) << i;
        ASSERT_EQ(now.canEdit, before[i].canEdit) << i;
    }
    // Notes are indexed by digit minus one, so the pencilled 2 and 7 are found at 1 and 6.
    EXPECT_TRUE(Cell(c)->notes[1] && Cell(c)->notes[6]);
    EXPECT_EQ(SudokuManager::totalNumbers, filled);
    EXPECT_EQ(SudokuManager::startLevelNumbers, start);
    // Filled cells beyond the givens, over the cells that were empty at the start. With 30 givens
    // and 32 cells filled it would be 2 / 51, about 0.04. The wrong digit counts as filled too.
    EXPECT_FLOAT_EQ(sm->_progressImage->GetImage()->FillAmount(), float(filled - start) / float(81 - start));
    EXPECT_TRUE(sm->stateList.empty());
    EXPECT_EQ(sm->CurrentSelected(), nullptr);
    // Behind the pause menu: the clock holds until the player continues.
    EXPECT_EQ(MainMenu::intance->timeLable->GetText()->Value(), GameManager::GetTimeString(clock));
    EXPECT_EQ(MainMenu::intance->modeMenuLable->GetText()->Value(), "Easy - " + GameManager::GetTimeString(clock));
    EXPECT_TRUE(GameManager::IsGamePause());
    EXPECT_TRUE(MainMenu::intance->_menuDialog->ActiveSelf());
    EXPECT_TRUE(MainMenu::intance->_continueButton->ActiveSelf());
    EXPECT_FLOAT_EQ(GameManager::GameTime(), clock);
    engine->RunFor(2.0);
    EXPECT_FLOAT_EQ(GameManager::GameTime(), clock);
    TapNode("MenuDialog/HomeTab/Continue");
    engine->RunFor(2.0);
    EXPECT_GE(GameManager::GameTime(), clock + 2);
    // The one mistake has used up the only life of the default limit.
    EXPECT_EQ(ErrorSettings::CurrError(), 1);
    EXPECT_TRUE(ErrorSettings::instance->LivesPanel->ActiveSelf());
    EXPECT_FALSE(ErrorSettings::instance->_fullLifes[0]->ActiveSelf());
    TapNode("Tools/Undo");
    // The undo history was not carried over the restart, so the button must leave the restored
    // notes alone instead of removing the last one.
    EXPECT_EQ(Cell(c)->GetDataBlock().hintNum, before[c].hintNum);  // nothing to undo
}

TEST_F(Lifecycle, MissingOrMalformedLevelFallsBackToTheFirstLevelOfTheDifficulty) {
    MarkFirstRunDone();
    Boot();
    // Keeps the working reader, because the replacement below answers for one path and passes the
    // others on. Calling sm->levelReader from inside it would call itself without end.
    auto goodReader = sm->levelReader;
    struct Case {
        std::string what;
        // No value stands for a level that could not be read; a string is text that was read but
        // does not make a playable board.
        std::optional<std::string> text;
    };
    std::vector<Case> cases = {{"missing", std::nullopt},
                               {"not JSON", std::string("not a level")},
                               {"too few cells", std::string("{\"blocks\":[{\"num\":1,\"canEdit\":false,\"andNum\":1,"
                                                             "\"hintNum\":[false,false,false,false,false,false,false,false,false]}]}")}};
    for (const Unwinnable& u : kUnwinnable) {
        DataGame g = *ParseBoard(*ReadAssetLevel("Hard/Level_9"));
        u.change(g);
        // Encoded back to text so that the damaged board takes the same route through reading and
        // parsing as a real level file.
        cases.push_back({u.what, engine::EncodeRecord(g)});
    }
    for (auto& c : cases) {
        sm->levelReader = [&](const std::string& path) -> std::optional<std::string> {
            if (path == "Hard/Level_9") return c.text;
            return goodReader(path);
        };
        // A marker unrelated to the board. Falling back to another level must not clear the rest
        // of the player's stored data.
        engine::KeyValueStore::Current().SetString("STATISTICS", "kept");
        sm->LoadNewGame(2, 9);
        EXPECT_EQ(GameManager::GameMode(), 2) << c.what;
        // Level 9 was asked for but level 0 is what was loaded, and the rotation has to record the
        // level actually on the board.
        EXPECT_EQ(GameManager::LastLoaded(), 0) << c.what;
        auto level0 = ParseBoard(*ReadAssetLevel("Hard/Level_0"));
        for (int i = 0; i < 81; ++i) ASSERT_EQ(Cell(i)->num, level0->blocks[i].num) << c.what;
        EXPECT_EQ(engine::KeyValueStore::Current().GetString("STATISTICS", ""), "kept");
    }
    // No playable level at all: the board stays as it was.
    std::string saved = engine::KeyValueStore::Current().GetString("savedGame", "");
    sm->levelReader = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    // Asks for difficulty 3 while a board of difficulty 2 is up. A failed load must not switch the
    // mode first, or the old board would be shown and recorded under the wrong difficulty.
    sm->LoadNewGame(3, 2);
    EXPECT_EQ(engine::KeyValueStore::Current().GetString("savedGame", ""), saved);
    EXPECT_EQ(GameManager::GameMode(), 2) << "the board keeps its difficulty";
    EXPECT_EQ(sm->blocks.size(), 81u);
}

TEST_F(Lifecycle, ADifficultyWithoutAReadableLevelSaysSoAndOffersAnother) {
    struct Case {
        const char* what;
        // Decides by path which levels can be read. rfind with position 0 tests the prefix:
        // "Easy/Level_0" gives 0 and is refused, while "Medium/Level_0" gives npos and is let
        // through.
        std::function<bool(const std::string&)> readable;
        const char* body;
        bool yesStartsMedium;
    } cases[] = {
        {"no Easy level", [](const std::string& path) { return path.rfind("Easy/", 0) != 0; },
         "The Easy levels cannot be read. Play Medium instead?", true},
        {"no level at all", [](const std::string&) { return false; },
         "The Easy levels cannot be read, nor those of any other difficulty.", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshStore();
        Boot();
        // Installed after Boot, which sets up the scene that sm belongs to, and before Skip, which
        // triggers the first load.
        sm->levelReader = [&](const std::string& path) -> std::optional<std::string> {
            return c.readable(path) ? ReadAssetLevel(path) : std::nullopt;
        };
        // A new player's tutorial ends in Easy level 0, which cannot be read.
        TapNode("HowToPlaySecond/Skip");
        Frame();
        PopUp* popUp = MainMenu::intance->_popUp;
        ASSERT_TRUE(popUp->IsShowing());
        EXPECT_EQ(popUp->_header->GetText()->Value(), "Levels cannot be read");
        EXPECT_EQ(popUp->_body->GetText()->Value(), c.body);
        // The empty board behind it is neither playable nor saved.
        EXPECT_TRUE(MainMenu::intance->IsMenuShowing());
        EXPECT_FALSE(sm->AcceptsPlayerInput());
        EXPECT_FALSE(engine::KeyValueStore::Current().HasKey("savedGame"));

        engine->Tap(popUp->_yesButton->WorldRect().Center());
        Frame();
        engine->RunFor(1.0);
        EXPECT_FALSE(popUp->IsShowing());
        if (c.yesStartsMedium) {
            EXPECT_EQ(GameManager::GameMode(), 1);
            EXPECT_TRUE(sm->AcceptsPlayerInput());
            EXPECT_TRUE(ParseBoard(engine::KeyValueStore::Current().GetString("savedGame", "")));
        } else {
            // With no difficulty left to offer, the same button just closes the message: the
            // player stays in the menu and no empty board gets stored.
            EXPECT_TRUE(MainMenu::intance->IsMenuShowing());
            EXPECT_FALSE(engine::KeyValueStore::Current().HasKey("savedGame"));
        }
    }
}

TEST_F(Lifecycle, UnreadableSavedGameIsBackedUpAsStoredAndTheLevelStartsAfreshInPlay) {
    // Each is a board the game cannot resume: it is kept, value and type, under a key of its own,
    // and the stored level starts again where the player can play it.
    auto level = ParseBoard(*ReadAssetLevel("Medium/Level_0"));
    struct Case {
        std::string what;
        // A typed store value and not a string, so that a case can plant an int where text is
        // expected and the backup can be checked for type as well as content.
        engine::StoreValue saved;
    };
    std::vector<Case> cases = {{"cut short", std::string("{\"blocks\":[{\"num\":4,\"canEd")}, {"stored as an int", 7}};
    for (const Unwinnable& u : kUnwinnable) {
        DataGame g = *level;
        u.change(g);
        cases.push_back({u.what, engine::EncodeRecord(g)});
    }
    MarkFirstRunDone();
    Boot();
    // Puts a Medium game on record, so that the boots below have a difficulty and level to go back
    // to when the saved board is refused.
    StartGame(1);
    engine->RunFor(3.0);
    auto& store = engine::KeyValueStore::Current();
    // Numbers the backups, which share one time stamp because the calendar stands still. The first
    // key has no suffix; for the second, count++ tests 1 and leaves 2, giving "-2", and then "-3"
    // and so on.
    int count = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetValue("savedGame", c.saved);
        // Mistakes and clock belong to the board being given up. They are set to nonzero values so
        // that carrying them into the fresh level would show.
        store.SetInt("CurrError", 2);
        store.SetFloat("GameTime", 30);
        Boot();
        // Stamped with the moment of the unwired calendar; no backup replaces an earlier one.
        std::string key = "savedGame_corrupt-20240314-100000" + (count++ ? "-" + std::to_string(count) : "");
        EXPECT_EQ(store.GetValue(key), c.saved);
        EXPECT_EQ(GameManager::GameMode(), 1);
        EXPECT_EQ(GameManager::LastLoaded(), 0);
        for (int i = 0; i < 81; ++i) ASSERT_EQ(Cell(i)->num, level->blocks[i].num);
        EXPECT_EQ(ErrorSettings::CurrError(), 0);
        // The fresh level is in play once its flash is over: behind the menu at 0 s it could
        // not be reached, as Continue needs time on the clock and New game moves on.
        engine->RunFor(1.0);
        EXPECT_FALSE(MainMenu::intance->BoardCovered());
        ASSERT_TRUE(sm->AcceptsPlayerInput());
        int open = FirstOpenCell();
        TapCell(open);
        TapDigit(Cell(open)->andNum);
        // Saving must work again after the backup: the new board takes over the savedGame key,
        // including the digit just entered.
        auto saved = ParseBoard(store.GetString("savedGame", ""));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->blocks[open].num, Cell(open)->andNum);
    }
}

TEST_F(Lifecycle, ABoardStoredWithNoTimeOnItsClockResumesInPlay) {
    // A clock at 0, or one that cannot be a clock, reads as 0; Continue would be hidden, so the
    // board does not wait behind the menu.
    for (float clock : {0.f, std::nanf(""), -5.f, -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(clock);
        FreshStore();
        MarkFirstRunDone();
        Boot();
        StartGame(2);
        int open = FirstOpenCell();
        TapCell(open);
        TapDigit(Cell(open)->andNum);
        // Overwrites the clock after the move has been saved, leaving a good board beside a clock
        // that is zero or unusable.
        engine::KeyValueStore::Current().SetFloat("GameTime", clock);
        Boot();
        // A level started afresh would have this cell empty, so the digit tells resuming apart
        // from restarting.
        EXPECT_EQ(Cell(open)->num, Cell(open)->andNum) << "the stored board is resumed";
        EXPECT_EQ(GameManager::GameTime(), 0.f);
        engine->RunFor(1.5);
        EXPECT_FALSE(MainMenu::intance->BoardCovered());
        EXPECT_TRUE(sm->AcceptsPlayerInput());
        EXPECT_GE(GameManager::GameTime(), 1.f) << "the clock runs";
    }
}

TEST_F(Lifecycle, RestartReloadsTheLevelButKeepsTheRecordedWin) {
    MarkFirstRunDone();
    Boot();
    StartGame(0);
    int a = FirstOpenCell();
    TapCell(a);
    TapDigit(Cell(a)->andNum);
    engine->RunFor(2.0);
    // Set by hand without solving the board, so the test looks at RestartGame alone. Starting a
    // new level clears this flag; restarting the same one must not.
    GameManager::SetWinRecorded(true);
    MainMenu::intance->RestartGame();
    EXPECT_EQ(Cell(a)->num, 0);
    EXPECT_TRUE(sm->stateList.empty());
    EXPECT_EQ(GameManager::GameTime(), 0);
    EXPECT_TRUE(GameManager::WinRecorded());
}

TEST_F(Lifecycle, FirstStartSkipsTheTutorialToEasyLevelZero) {
    Boot();
    ASSERT_TRUE(engine->Root().Find("HowToPlaySecond")->ActiveSelf());
    TapNode("HowToPlaySecond/Skip");
    EXPECT_EQ(GameManager::GameMode(), 0);
    EXPECT_EQ(GameManager::LastLoaded(), 0);
    EXPECT_FALSE(FirstExperience::isEnterFirst());
    // Skipping ends the tutorial but not the first game, which lasts until the first win. The two
    // flags therefore have to differ at this point.
    EXPECT_TRUE(FirstExperience::isFirstGame());
    EXPECT_EQ(GameManager::Hints(), 20);  // "hint_first_game"
    engine->RunFor(0.6);
    EXPECT_FALSE(GameManager::IsGamePause());
    auto level0 = ParseBoard(*ReadAssetLevel("Easy/Level_0"));
    for (int i = 0; i < 81; ++i) ASSERT_EQ(Cell(i)->num, level0->blocks[i].num);
}

TEST_F(Lifecycle, HalfFilledFirstLevelLeavesOnlyTheMiddleCells) {
    MarkFirstRunDone();
    Boot();
    // Turns the first game state back on, which MarkFirstRunDone had ended, so that FirstLevel can
    // be called directly without going through the tutorial.
    FirstExperience::SetisFirstGame(true);
    sm->LoadNewGame(0, 0);
    sm->FirstLevel();
    auto level0 = ParseBoard(*ReadAssetLevel("Easy/Level_0"));
    for (int i = 0; i < 81; ++i) {
        // Cells 0 to 24 and 56 to 80 are filled in, 50 in all. The 31 cells from 25 (row 2, column
        // 7) to 55 (row 6, column 1), counting from 0, keep what the level gives them.
        if (i <= 24 || i >= 56) ASSERT_EQ(Cell(i)->num, Cell(i)->andNum) << i;
        else ASSERT_EQ(Cell(i)->num, level0->blocks[i].num) << i;
    }
    EXPECT_EQ(sm->CurrentSelectedIndex(), 56);
    EXPECT_EQ(GameManager::Hints(), 1);
    EXPECT_EQ(SudokuManager::totalNumbers, FilledCount());
    // Still the level's own givens: the cells filled by hints count towards totalNumbers but not
    // here, so they show up as progress made.
    EXPECT_EQ(SudokuManager::startLevelNumbers, [&] {
        int n = 0;
        for (auto& b : level0->blocks) n += b.num != 0;
        return n;
    }());
    // Each hint was an undo step and counted for the achievements.
    EXPECT_EQ(static_cast<int>(sm->stateList.size()), Achievements::HintUses);
    engine->RunFor(1.0);
    for (Block* b : sm->blocks) EXPECT_FALSE(b->upperBg->ActiveSelf());
}
