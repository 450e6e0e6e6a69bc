// The real game, killed with SIGKILL at random points of a long scripted game: every kill must
// leave a store that opens, passes its integrity check, starts the game, and holds the board of
// an action boundary no older than the last one another process saw stored.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "board/BoardTestSupport.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace boardtest;

namespace {

// The board's state after each action of the script: what the store must hold.
struct State {
    std::vector<int> nums;
    // The notes of all cells, nine per cell.
    std::vector<bool> notes = std::vector<bool>(81 * 9, false);
    int errors = 0;
    int filled = 0;
    friend bool operator==(const State&, const State&) = default;
};

// What a reader finds in the store file: the state, or nothing stored yet.
struct Found {
    bool readable = false;
    bool hasBoard = false;
    State state;
    std::string isFirstGame;
};

Found ReadStore(const std::string& path) {
    Found f;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return f;
    }
    sqlite3_busy_timeout(db, 200);
    sqlite3_stmt* s = nullptr;
    std::map<std::string, std::string> text;
    std::map<std::string, int> ints;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv WHERE key IN ('savedGame', 'CurrError', 'totalNumbers', 'isFirstGame')",
                           -1, &s, nullptr) == SQLITE_OK) {
        f.readable = true;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (sqlite3_column_type(s, 1) == SQLITE_INTEGER) ints[key] = sqlite3_column_int(s, 1);
            else text[key] = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        }
        f.readable = rc == SQLITE_DONE;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    if (auto board = text.count("savedGame") ? ParseBoard(text["savedGame"]) : std::nullopt) {
        f.hasBoard = true;
        for (std::size_t i = 0; i < board->blocks.size(); ++i) {
            f.state.nums.push_back(board->blocks[i].num);
            for (std::size_t d = 0; d < 9; ++d) f.state.notes[i * 9 + d] = board->blocks[i].hintNum[d];
        }
        f.state.errors = ints.count("CurrError") ? ints["CurrError"] : 0;
        f.state.filled = ints.count("totalNumbers") ? ints["totalNumbers"] : -1;
    }
    f.isFirstGame = text.count("isFirstGame") ? text["isFirstGame"] : "";
    return f;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return answer;
}

class Kill : public Game {
protected:
    void SetUp() override {
        Game::SetUp();
        dir_ = fs::temp_directory_path() / ("sudoku-kill-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        Game::TearDown();
        fs::remove_all(dir_);
    }

    // The script, and the state after each of its actions, from Easy level 0 as a launch with
    // "--mode easy --level 0" starts it. Per open cell: a note of its solution digit, a digit that
    // repeats a peer (a mistake, which clears the note), the eraser, the solution digit; so that
    // every state differs from every other.
    void WriteScript() {
        MarkFirstRunDone();
        Boot();
        sm->LoadNewGame(0, 0);
        engine->RunFor(1.0);
        State s;
        for (Block* b : sm->blocks) s.nums.push_back(b->num);
        s.filled = FilledCount();
        states_ = {s};
        std::string script = "wait 1.5\n";
        std::vector<int> open;
        for (int i = 0; i < 81; ++i)
            if (Cell(i)->canEdit && Cell(i)->num == 0) open.push_back(i);
        open.pop_back();  // the board is never solved: the game-over sequence is not under test here
        for (int i : open) {
            int wrong = 0;
            for (auto* peers : {&Cell(i)->rowList, &Cell(i)->colList, &Cell(i)->boxList})
                for (Block* p : *peers)
                    if (s.nums[std::size_t(IndexOf(p))] != 0) wrong = s.nums[std::size_t(IndexOf(p))];
            ASSERT_NE(wrong, 0) << "cell " << i << " has no digit among its peers";
            engine::Vec2 c = CellCentre(i);
            script += "tap " + std::to_string(int(c.x)) + " " + std::to_string(int(c.y)) + "\n";
            std::size_t note = std::size_t(i) * 9 + std::size_t(Cell(i)->andNum - 1);
            script += "key n\nkey " + std::to_string(Cell(i)->andNum) + "\nkey n\n";
            s.notes[note] = true;
            states_.push_back(s);
            s.notes[note] = false;
            s.nums[std::size_t(i)] = wrong;
            ++s.errors;
            ++s.filled;
            script += "key " + std::to_string(wrong) + "\n";
            states_.push_back(s);
            s.nums[std::size_t(i)] = 0;
            --s.filled;
            script += "key Backspace\n";
            states_.push_back(s);
            s.nums[std::size_t(i)] = Cell(i)->andNum;
            ++s.filled;
            script += "key " + std::to_string(Cell(i)->andNum) + "\n";
            states_.push_back(s);
        }
        script += "wait 1\nquit\n";
        std::ofstream(dir_ / "play.txt") << script;
        std::ofstream(dir_ / "quit.txt") << "wait 0.5\nquit\n";
        engine.reset();
    }

    int IndexOf(const Block* b) { return sm->IndexOf(b); }

    // The action the stored state is at, or -1 when it is no state of the script.
    int ActionOf(const State& s) const {
        for (std::size_t k = 0; k < states_.size(); ++k)
            if (states_[k] == s) return int(k);
        return -1;
    }

    pid_t Spawn(const fs::path& data) {
        std::string lsan = "LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(lsan);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string script = (dir_ / "play.txt").string(), dataDir = data.string();
        const char* argv[] = {SUDOKU_BINARY, "--data-dir", dataDir.c_str(), "--mode", "easy", "--level", "0",
                              "--script", script.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        posix_spawn(&pid, SUDOKU_BINARY, &actions, nullptr, const_cast<char* const*>(argv), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    fs::path dir_;
    std::vector<State> states_;
};

}  // namespace

TEST_F(Kill, EveryKillLeavesAStoreThatStartsTheGameAtAnActionBoundary) {
    ASSERT_NO_FATAL_FAILURE(WriteScript());
    const int actions = int(states_.size()) - 1;
    ASSERT_GT(actions, 100);
    std::mt19937 random(20241223);
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::path data = dir_ / ("data" + std::to_string(round));
        std::string db = (data / "save.db").string();
        // Most rounds are killed once another process has seen a given action stored; the last
        // ones at a moment from the start, which may fall before the launch's level is loaded.
        bool byTime = round >= kRounds - 2;
        int target = std::uniform_int_distribution<int>(0, actions)(random);
        auto delay = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 400000)(random));

        pid_t child = Spawn(data);
        ASSERT_GT(child, 0);
        ChildProcess reap(child);
        auto started = std::chrono::steady_clock::now();
        int seen = -1;
        int status = 0;
        bool exited = false;
        while (true) {
            if (waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                break;
            }
            if (byTime) {
                if (std::chrono::steady_clock::now() - started >= delay) break;
            } else if (fs::exists(db)) {
                Found f = ReadStore(db);
                if (f.hasBoard) {
                    int k = ActionOf(f.state);
                    ASSERT_GE(k, seen) << "another process saw the store go back";
                    seen = k;
                    if (seen >= target) break;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ASSERT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        }
        if (!exited) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        reap.Release();

        ASSERT_TRUE(fs::exists(db));
        EXPECT_EQ(IntegrityCheck(db), "ok");
        Found f = ReadStore(db);
        ASSERT_TRUE(f.readable);
        int k = -1;
        if (f.hasBoard) {
            k = ActionOf(f.state);
            ASSERT_GE(k, 0) << "the store holds a board between two actions";
            EXPECT_GE(k, seen) << "an action seen stored was lost";
            if (exited) EXPECT_EQ(k, actions);
        } else {
            EXPECT_EQ(seen, -1);
            // The launch clears the first-run flags in the frame of its level load, not before.
            EXPECT_NE(f.isFirstGame, "False");
        }

        // The game starts on what the kill left: the real program, then the home scene here.
        std::string cmd = "LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0 " SUDOKU_BINARY
                          " --data-dir " + data.string() + " --script " + (dir_ / "quit.txt").string() + " 2>/dev/null";
        int restart = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(restart) && WEXITSTATUS(restart) == 0) << restart;

        store = engine::OpenStoreFile(db);
        engine::KeyValueStore::SetCurrent(store.get());
        ASSERT_TRUE(store->MovedAsidePath().empty());
        Boot();
        if (k >= 0) {
            for (int i = 0; i < 81; ++i) ASSERT_EQ(Cell(i)->num, states_[std::size_t(k)].nums[std::size_t(i)]) << i;
            ExpectPlayerCanPlay();
        } else {
            EXPECT_TRUE(engine->Root().Find("HowToPlaySecond")->ActiveSelf()) << "a first run, from the start";
        }
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        store.reset();
    }
}
