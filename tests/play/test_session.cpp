// The game being played, without a scene: the board's rules, the session's moves and what they
// announce, and the stored record of each kind of game.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "play/Board.h"
#include "play/Events.h"
#include "play/GameMode.h"
#include "play/Session.h"
#include "support/Headless.h"

namespace {

std::optional<std::string> ReadLevel(const std::string& path) {
    std::ifstream f(std::string(SUDOKU_ASSETS) + "/levels/" + path + ".json");
    if (!f) return std::nullopt;
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Everything the session announced, as text, in order.
class Heard {
public:
    Heard() {
        subs_.push_back(play::On<play::DigitPlaced>().Subscribe([this](const play::DigitPlaced& e) {
            log.push_back("digit " + std::to_string(e.cell) + "=" + std::to_string(e.digit) + (e.conflict ? " conflict" : ""));
        }));
        subs_.push_back(play::On<play::HintUsed>().Subscribe([this](const play::HintUsed& e) {
            log.push_back("hint " + std::to_string(e.cell) + "=" + std::to_string(e.digit));
        }));
        subs_.push_back(play::On<play::BoardSolved>().Subscribe([this](const play::BoardSolved& e) {
            solved.push_back(e);
            log.push_back("solved");
        }));
        subs_.push_back(play::On<play::GameAbandoned>().Subscribe([this](const play::GameAbandoned& e) {
            log.push_back("abandoned " + std::to_string(e.kind.tournament));
        }));
        subs_.push_back(play::On<play::Tick>().Subscribe([this](const play::Tick& e) { ticks.push_back(e.seconds); }));
    }
    std::vector<std::string> log;
    std::vector<play::BoardSolved> solved;
    std::vector<float> ticks;

private:
    std::vector<engine::Subscription> subs_;
};

class Play : public support::Headless {
protected:
    void SetUp() override {
        support::Headless::SetUp();
        play::RegisterTournamentKind({1, "Daily_", true});
        auto& s = Game().sources;
        s.readLevel = ReadLevel;
        s.levelCount = [](int) { return 800; };
        s.startHints = [](int) { return 3; };
        s.firstGame = [] { return false; };
        engine::KeyValueStore::Current().SetInt("isTournamentGame", 0);
    }
    play::Session& Game() { return play::Session::Current(); }
    engine::KeyValueStore& Kv() { return engine::KeyValueStore::Current(); }
    std::vector<int> OpenCells() {
        std::vector<int> open;
        for (int i = 0; i < 81; ++i)
            if (!Game().board().Given(i) && Game().board().Digit(i) == 0) open.push_back(i);
        return open;
    }
    // A digit for the cell that repeats a given of its row.
    int Conflicting(int cell) {
        for (int c = 0; c < 9; ++c)
            if (int d = Game().board().Digit(cell / 9 * 9 + c); d != 0) return d;
        return 0;
    }
    void SolveAllBut(std::size_t left) {
        auto open = OpenCells();
        for (std::size_t k = 0; k + left < open.size(); ++k) Game().Place(open[k], Game().board().Solution(open[k]));
    }
};

}  // namespace

TEST_F(Play, ABoardJudgesDigitsByTheirPeersAloneAndCountsAnyConflictFreeGridSolved) {
    play::Board b;
    // A solved grid: row r, column c holds ((r * 3 + r / 3 + c) % 9) + 1.
    for (int i = 0; i < 81; ++i) b.SetCell(i, (i / 9 * 3 + i / 27 + i % 9) % 9 + 1, i % 4 == 0, (i / 9 * 3 + i / 27 + i % 9) % 9 + 1);
    EXPECT_TRUE(b.Solved());
    // Relabelled, it differs from every stored solution and still counts.
    play::Board relabelled = b;
    for (int i = 0; i < 81; ++i) relabelled.SetDigit(i, b.Digit(i) % 9 + 1);
    EXPECT_TRUE(relabelled.Solved());
    // Two equal digits in a row make both wrong, the given one too; an empty cell is neither.
    b.SetDigit(1, b.Digit(0));
    EXPECT_TRUE(b.IsWrong(0));
    EXPECT_TRUE(b.IsWrong(1));
    EXPECT_FALSE(b.Solved());
    b.SetDigit(1, 0);
    EXPECT_FALSE(b.IsWrong(1));
    EXPECT_FALSE(b.IsRight(1));
    EXPECT_EQ(b.Filled(), 80);
    // Its record round-trips, notes and givens included; an incomplete record is no board.
    b.SetNotes(1, {true, false, false, false, false, false, false, false, true});
    auto back = play::Board::From(b.Record());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NotesOf(1), b.NotesOf(1));
    EXPECT_EQ(back->Givens(), b.Givens());
    DataGame short_;
    short_.blocks.resize(80);
    EXPECT_FALSE(play::Board::From(short_));
}

TEST_F(Play, MovesCountMistakesKeepNotesUndoableAndAnnounceTheirFacts) {
    Heard heard;
    ASSERT_TRUE(Game().StartNew({}, 0, 0));
    auto open = OpenCells();
    const int cell = open.front();
    const int wrong = Conflicting(cell);
    // A note of the right digit on every open peer, to be taken away with it.
    const int right = Game().board().Solution(cell);
    int peersWithNote = 0;
    for (int p : open)
        if (p != cell && logic::kTables.sees[cell][p]) {
            play::Notes n{};
            n[std::size_t(right - 1)] = true;
            Game().board().SetNotes(p, n);
            ++peersWithNote;
        }
    Game().Place(cell, wrong);
    Game().Place(cell, wrong);  // the same digit again: no step, no mistake
    EXPECT_EQ(Game().Mistakes(), 1);
    EXPECT_FALSE(Game().Clean());
    EXPECT_EQ(Game().history().undo.size(), 1u);
    Game().Place(cell, right);
    EXPECT_EQ(Game().Mistakes(), 1);
    ASSERT_EQ(Game().history().undo.size(), 2u);
    EXPECT_EQ(static_cast<int>(Game().history().undo.back().blockStates.size()), 1 + peersWithNote);
    for (int p : open)
        if (p != cell && logic::kTables.sees[cell][p]) EXPECT_FALSE(Game().board().NotesOf(p)[std::size_t(right - 1)]) << p;
    // Undo gives back the digit before and every note, never the mistake; redo takes them again.
    int at = -1;
    Game().Undo(&at);
    EXPECT_EQ(at, cell);
    EXPECT_EQ(Game().board().Digit(cell), wrong);
    for (int p : open)
        if (p != cell && logic::kTables.sees[cell][p]) EXPECT_TRUE(Game().board().NotesOf(p)[std::size_t(right - 1)]) << p;
    EXPECT_EQ(Game().Mistakes(), 1);
    Game().Redo(&at);
    EXPECT_EQ(Game().board().Digit(cell), right);
    // A hint puts in the solution, a given takes nothing.
    const int other = open[1];
    Game().Hint(other, true);
    EXPECT_EQ(Game().board().Digit(other), Game().board().Solution(other));
    int given = 0;
    while (!Game().board().Given(given)) ++given;
    const int digit = Game().board().Digit(given);
    EXPECT_FALSE(Game().Place(given, digit % 9 + 1).changed);
    EXPECT_FALSE(Game().Erase(given).changed);
    EXPECT_EQ(Game().board().Digit(given), digit);
    EXPECT_EQ(heard.log, (std::vector<std::string>{"digit " + std::to_string(cell) + "=" + std::to_string(wrong) + " conflict",
                                                   "digit " + std::to_string(cell) + "=" + std::to_string(right),
                                                   "hint " + std::to_string(other) + "=" + std::to_string(Game().board().Solution(other))}));
    // Each move is stored as it is made.
    auto stored = ParseBoard(Kv().GetString("savedGame"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->blocks[std::size_t(other)].num, Game().board().Solution(other));
}

TEST_F(Play, TheLastRightDigitAnnouncesTheWinOnceWithItsFacts) {
    Heard heard;
    ASSERT_TRUE(Game().StartNew({}, 1, 3));
    Game().SetSeconds(312);
    const int first = OpenCells().front();
    Game().Place(first, Conflicting(first));
    Game().Hint(first, true);
    SolveAllBut(1);
    const int last = OpenCells().front();
    EXPECT_TRUE(heard.solved.empty());
    play::Session::Outcome o = Game().Place(last, Game().board().Solution(last));
    EXPECT_TRUE(o.solved);
    ASSERT_EQ(heard.solved.size(), 1u);
    const play::BoardSolved& won = heard.solved[0];
    EXPECT_EQ(won.mode, 1);
    EXPECT_FLOAT_EQ(won.seconds, 312);
    EXPECT_EQ(won.mistakes, 1);
    EXPECT_EQ(won.hints, 1);
    EXPECT_FALSE(won.clean);
    EXPECT_TRUE(won.kind.Ordinary());
    EXPECT_TRUE(Game().Recorded());
    EXPECT_EQ(Game().Mistakes(), 0) << "a solved board has no mistakes to show";
    // Undone and placed again, restarted and solved again: nothing more to record.
    int at = -1;
    Game().Undo(&at);
    Game().Redo(&at);
    ASSERT_TRUE(Game().Restart());
    EXPECT_TRUE(Game().Recorded());
    SolveAllBut(0);
    EXPECT_TRUE(Game().board().Solved());
    EXPECT_EQ(heard.solved.size(), 1u);
    // A new level is a new board to win.
    ASSERT_TRUE(Game().StartNew({}, 1, -1));
    EXPECT_EQ(Game().Level(), 4);
    SolveAllBut(0);
    EXPECT_EQ(heard.solved.size(), 2u);
}

TEST_F(Play, EachKindOfGameKeepsItsOwnRecord) {
    // An ordinary game left with a mistake and time on its clock.
    ASSERT_TRUE(Game().StartNew({}, 0, 5));
    const int cell = OpenCells().front();
    Game().Place(cell, Conflicting(cell));
    Game().SetSeconds(125);
    Game().SetHintCounter(7);
    const std::vector<std::string> keys = {"savedGame", "GameTime", "GameMode", "CurrError", "wasError", "IsGameCompleate",
                                           "Hints", "totalNumbers", "startLevelNumbers", "Level"};
    auto text = [this](const std::string& key) {
        auto v = Kv().GetValue(key);
        if (!v) return std::string("<none>");
        if (auto* s = std::get_if<std::string>(&*v)) return *s;
        if (auto* i = std::get_if<int>(&*v)) return std::to_string(*i);
        if (auto* f = std::get_if<float>(&*v)) return std::to_string(*f);
        return std::string("<raw>");
    };
    std::vector<std::string> before;
    for (const auto& key : keys) before.push_back(text(key));
    auto same = [&] {
        for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(text(keys[k]), before[k]) << keys[k];
    };

    struct Case {
        const char* name;
        play::GameKind kind;
    } cases[] = {{"a themed set's game", {0, 2}}, {"a daily tournament game", {1, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Game().StartNew(c.kind, 2, 7));
        const int first = OpenCells().front();
        Game().Place(first, Conflicting(first));
        Game().Tick();
        Game().Place(first, Game().board().Solution(first));
        SolveAllBut(0);
        EXPECT_TRUE(Game().Recorded());
        same();
        // Back to the ordinary game, as it was left.
        play::ThemedSet() = -1;
        ASSERT_EQ(Game().ResumeStored({}), play::Session::Resume::Resumed);
        EXPECT_FLOAT_EQ(Game().Seconds(), 125);
        EXPECT_EQ(Game().Mistakes(), 1);
        EXPECT_FALSE(Game().Recorded());
        EXPECT_EQ(Game().Mode(), 0);
        EXPECT_EQ(Game().Level(), 5);
    }
    // The daily game is the one a new run resumes while it is in progress; a themed one never is.
    Kv().SetInt("isTournamentGame", 1);
    EXPECT_EQ(play::Session::KindInFront(), (play::GameKind{1, -1}));
    Kv().SetInt("isTournamentGame", 9);  // no such tournament
    EXPECT_TRUE(play::Session::KindInFront().Ordinary());
}

TEST_F(Play, AStoreOfAnEarlierVersionHoldsItsTournamentGameInTheOrdinaryRecord) {
    // Earlier versions played a daily game over the ordinary game's keys.
    ASSERT_TRUE(Game().StartNew({}, 1, 9));
    Game().SetSeconds(40);
    const std::string board = Kv().GetString("savedGame");
    Kv().SetInt("isTournamentGame", 1);
    play::Session::Current().Forget();
    EXPECT_EQ(Game().Kind(), (play::GameKind{1, -1}));
    EXPECT_EQ(Kv().GetString("Daily_savedGame"), board);
    EXPECT_FLOAT_EQ(Game().Seconds(), 40);
    EXPECT_FALSE(Kv().HasKey("savedGame"));
    ASSERT_EQ(Game().ResumeStored({1, -1}), play::Session::Resume::Resumed);
    EXPECT_EQ(Game().Mode(), 1);
}

TEST_F(Play, TheClockCountsOnlyWhilePlayRunsAndLeavingAGameIsAnnounced) {
    Heard heard;
    ASSERT_TRUE(Game().StartNew({1, -1}, 0, 0));
    EXPECT_FALSE(play::Session::Paused());
    Game().Tick();
    Game().Tick();
    play::Session::SetPaused(true);
    Game().Tick();
    EXPECT_EQ(heard.ticks, (std::vector<float>{1, 2}));
    EXPECT_FLOAT_EQ(Game().Seconds(), 2);
    Game().Abandon();
    SolveAllBut(0);
    Game().Abandon();  // a solved board is not given up
    EXPECT_EQ(std::count(heard.log.begin(), heard.log.end(), "abandoned 1"), 1);
}

TEST_F(Play, APlayersOwnPuzzleKeepsItsOwnRecordAndNoRotation) {
    ASSERT_TRUE(Game().StartNew({}, 0, 5));
    Game().SetSeconds(60);
    const std::string ordinary = Kv().GetString("savedGame");
    // A puzzle of a shipped level's givens, brought with two cells of progress.
    auto start = ParseBoard(*ReadLevel("Hard/Level_3"));
    ASSERT_TRUE(start);
    DataGame progress = *start;
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (start->blocks[std::size_t(i)].canEdit) open.push_back(i);
    for (int k : {0, 1}) progress.blocks[std::size_t(open[std::size_t(k)])].num = progress.blocks[std::size_t(open[std::size_t(k)])].andNum;
    ASSERT_TRUE(Game().StartCustom(*start, &progress));
    EXPECT_TRUE(Game().Kind().custom);
    EXPECT_EQ(Game().Mode(), kCustomMode);
    EXPECT_EQ(Game().board().Filled(), start->blocks.size() - open.size() + 2);
    EXPECT_TRUE(play::Session::KindInFront().custom) << "a new run resumes it";
    EXPECT_EQ(Kv().GetString("savedGame"), ordinary);
    EXPECT_EQ(play::Session::LastLoaded(3), -1) << "no rotation";
    // A restart begins it from its givens again.
    ASSERT_TRUE(Game().Restart());
    EXPECT_EQ(Game().board().Filled(), static_cast<int>(start->blocks.size() - open.size()));
    // A new run finds it, and once won the ordinary game is in front again.
    play::Session::Current().Forget();
    ASSERT_EQ(Game().ResumeStored(play::Session::KindInFront()), play::Session::Resume::Resumed);
    EXPECT_TRUE(Game().Kind().custom);
    Heard heard;
    SolveAllBut(0);
    ASSERT_EQ(heard.solved.size(), 1u);
    EXPECT_TRUE(heard.solved[0].kind.custom);
    EXPECT_EQ(heard.solved[0].mode, kCustomMode);
    EXPECT_TRUE(play::Session::KindInFront().Ordinary());
    EXPECT_TRUE(Game().ReturnToGameInFront());
    EXPECT_FLOAT_EQ(Game().Seconds(), 60);
    EXPECT_EQ(Game().Level(), 5);
}
