#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/Calendar.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/desktop/SqliteStore.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::StoreRawValue;

namespace {

// A fresh folder per test under the system temp folder, removed afterwards.
class StoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("sudoku-store-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "prefs.db").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::all, ec);
        fs::remove_all(dir_, ec);
    }

    static std::string ReadBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // A store as a clean quit leaves it, holding a few of the player's values.
    void WritePlayerStore() {
        auto store = engine::OpenStoreFile(path_);
        store->SetInt("PlayerLevel", 7);
        store->SetString("savedGame", "{\"blocks\":[]}");
        store->SetFloat("GameTime", 95.5f);
    }
    static std::string PlayerValues(const KeyValueStore& store) {
        return std::to_string(store.GetInt("PlayerLevel")) + " " + store.GetString("savedGame") + " " +
               std::to_string(store.GetFloat("GameTime"));
    }
    bool MovedAnythingAside() const {
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) return true;
        return false;
    }

    // Runs body in a child process and returns what it returned. With unprivileged set, the child
    // drops root first, so that file permissions hold for it as they do for a player.
    static std::string InChild(bool unprivileged, const std::function<std::string()>& body) {
        int out[2];
        if (pipe(out) != 0) return "no pipe";
        pid_t child = fork();
        if (child == 0) {
            close(out[0]);
            if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            std::string text;
            {
                engine::LogCapture quiet;
                text = body();
            }
            if (write(out[1], text.data(), text.size()) != ssize_t(text.size())) _exit(2);
            _exit(0);
        }
        close(out[1]);
        std::string text;
        char buf[256];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + std::to_string(status);
        return text;
    }

    // A raw SQLite connection of another process's kind, for rows and locks the store never makes.
    struct Raw {
        sqlite3* db = nullptr;
        explicit Raw(const std::string& path) { sqlite3_open(path.c_str(), &db); }
        ~Raw() { sqlite3_close(db); }
        int Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
        // "type|typeof(value)|value" of a row, or "absent".
        std::string Row(const std::string& key) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "SELECT type, typeof(value), quote(value) FROM kv WHERE key = ?1", -1, &s, nullptr);
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            std::string row = "absent";
            if (sqlite3_step(s) == SQLITE_ROW) {
                row = std::to_string(sqlite3_column_int64(s, 0)) + "|" +
                      reinterpret_cast<const char*>(sqlite3_column_text(s, 1)) + "|" +
                      reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            }
            sqlite3_finalize(s);
            return row;
        }
    };

    fs::path dir_;
    std::string path_;
};

}  // namespace

TEST(KeyValueStore, TypesDefaultsAndWrongTypeReads) {
    auto store = engine::OpenStoreInMemory();
    EXPECT_EQ(store->GetInt("missing"), 0);
    EXPECT_EQ(store->GetInt("missing", 7), 7);
    EXPECT_EQ(store->GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("missing", "x"), "x");
    EXPECT_FALSE(store->HasKey("missing"));

    store->SetInt("i", -42);
    store->SetFloat("f", 0.25f);
    store->SetString("s", "Лёгкий");
    EXPECT_EQ(store->GetInt("i", 1), -42);
    EXPECT_EQ(store->GetFloat("f"), 0.25f);
    EXPECT_EQ(store->GetString("s"), "Лёгкий");

    // One type per value: another type's getter gives its default.
    EXPECT_EQ(store->GetFloat("i", 9.f), 9.f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetInt("f", 3), 3);
    EXPECT_EQ(store->GetInt("s", 4), 4);

    // Writing another type replaces the value and its type.
    store->SetString("i", "now text");
    EXPECT_EQ(store->GetInt("i", 5), 5);
    EXPECT_EQ(store->GetString("i"), "now text");

    store->DeleteKey("f");
    EXPECT_FALSE(store->HasKey("f"));
    EXPECT_EQ(store->GetFloat("f", 2.f), 2.f);
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("i"));
    EXPECT_FALSE(store->HasKey("s"));
}

TEST_F(StoreFile, ValuesSurviveReopen) {
    {
        auto store = engine::OpenStoreFile(path_);
        store->SetInt("CurrError", 2);
        store->SetFloat("volume", 0.75f);
        store->SetString("savedGame", std::string(6000, 'x'));
        store->SetString("gone", "soon");
        store->CommitFrame();
        store->DeleteKey("gone");
        store->SetInt("CurrError", 3);
        // Left pending: closing the store writes it.
    }
    auto store = engine::OpenStoreFile(path_);
    EXPECT_EQ(store->GetInt("CurrError"), 3);
    EXPECT_EQ(store->GetFloat("volume"), 0.75f);
    EXPECT_EQ(store->GetString("savedGame"), std::string(6000, 'x'));
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_TRUE(store->MovedAsidePath().empty());
    EXPECT_FALSE(store->SaveFailing());
}

TEST_F(StoreFile, DeleteAllThenWritesInOneFrame) {
    {
        auto store = engine::OpenStoreFile(path_);
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->Save();
        store->DeleteAll();
        store->SetInt("b", 20);
        store->Save();
    }
    auto store = engine::OpenStoreFile(path_);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b"), 20);
}

TEST_F(StoreFile, CorruptFileIsMovedAsideAndStoreStartsEmpty) {
    const std::string garbage = "this is not a database, but it is the player's data\n" + std::string(5000, '\x7f');
    {
        std::ofstream(path_, std::ios::binary) << garbage;
        std::ofstream(path_ + "-wal", std::ios::binary) << "wal bytes";
    }
    engine::LogCapture log;
    auto store = engine::OpenStoreFile(path_);
    ASSERT_FALSE(store->MovedAsidePath().empty());
    EXPECT_NE(store->MovedAsidePath().find(path_ + ".corrupt-"), std::string::npos);
    EXPECT_EQ(ReadBytes(store->MovedAsidePath()), garbage);
    EXPECT_EQ(ReadBytes(store->MovedAsidePath() + "-wal"), "wal bytes");
    EXPECT_TRUE(log.ContainsError(path_));
    EXPECT_FALSE(store->HasKey("anything"));

    // The fresh file works.
    store->SetInt("k", 1);
    store.reset();
    EXPECT_EQ(engine::OpenStoreFile(path_)->GetInt("k"), 1);
}

TEST_F(StoreFile, DamagedPagesAreMovedAside) {
    {
        auto store = engine::OpenStoreFile(path_);
        for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(500, char('a' + i % 26)));
    }
    std::string bytes = ReadBytes(path_);
    ASSERT_GT(bytes.size(), 8192u);
    // Keep the header valid, wreck the pages after the first.
    for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = char(i * 31);
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;

    engine::LogCapture log;
    auto store = engine::OpenStoreFile(path_);
    ASSERT_FALSE(store->MovedAsidePath().empty());
    EXPECT_EQ(ReadBytes(store->MovedAsidePath()), bytes);
    EXPECT_TRUE(log.ContainsError(path_));
    EXPECT_FALSE(store->HasKey("key1"));
}

TEST_F(StoreFile, WriteSurvivesSigkillOnceWritten) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto store = engine::OpenStoreFile(path_);
        store->SetString("savedGame", "{\"blocks\":[1,2,3]}");
        store->SetInt("CurrError", 1);
        if (!store->Flush()) _exit(3);
        char c = 'k';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        for (;;) pause();  // killed here, the store never closed
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = engine::OpenStoreFile(path_);
    EXPECT_EQ(store->GetString("savedGame"), "{\"blocks\":[1,2,3]}");
    EXPECT_EQ(store->GetInt("CurrError"), 1);
}

TEST_F(StoreFile, ALongGameKeepsTheWalSmallAndTheDatabaseFileCurrent) {
    const std::string board(6000, 'b');
    auto store = engine::OpenStoreFile(path_);
    std::uintmax_t largest = 0;
    for (int i = 0; i < 3000; ++i) {
        store->SetString("savedGame", board + std::to_string(i));
        store->SetInt("move", i);
        // Each move its own commit, as in play, where frames are far apart (a busy writer would
        // merge them).
        ASSERT_TRUE(store->Flush());
        largest = std::max(largest, fs::file_size(path_ + "-wal"));
    }
    // Checkpoints run during play: the WAL stays near its limit, not 3000 commits long.
    EXPECT_LT(largest, 3u << 20);
    // And the database file itself has recent moves, without the WAL: every commit adds pages,
    // so a few hundred commits at most come after the last checkpoint.
    fs::copy_file(path_, path_ + ".alone");
    Raw alone(path_ + ".alone");
    std::string move = alone.Row("move");
    ASSERT_EQ(move.rfind("0|integer|", 0), 0u) << move;
    EXPECT_GE(std::stoi(move.substr(10)), 2700) << "the last checkpoint is recent";

    store.reset();
    // A clean shutdown checkpoints and truncates the WAL.
    std::error_code ec;
    EXPECT_EQ(fs::exists(path_ + "-wal", ec) ? fs::file_size(path_ + "-wal") : 0u, 0u);
    EXPECT_EQ(engine::OpenStoreFile(path_)->GetString("savedGame"), board + "2999");
}

TEST_F(StoreFile, RunsThatAreKilledDoNotPileUpTheWal) {
    const std::string board(6000, 'k');
    for (int run = 0; run < 8; ++run) {
        std::string report = InChild(false, [&] {
            auto store = engine::OpenStoreFile(path_);
            for (int i = 0; i < 400; ++i) {
                store->SetString("savedGame", board + std::to_string(i));
                store->SetInt("run", run);
                store->CommitFrame();
            }
            bool written = store->Flush();
            // Never closed, as a killed process leaves it.
            store.release();
            return std::string(written ? "written" : "not written");
        });
        ASSERT_EQ(report, "written") << "run " << run;
    }
    EXPECT_LT(fs::file_size(path_ + "-wal"), 3u << 20);
    EXPECT_EQ(engine::OpenStoreFile(path_)->GetInt("run"), 7);
}

TEST_F(StoreFile, OnlyDamageMovesTheFileAsideAndAnythingElseRunsOnWhatWasRead) {
    // Each case makes the file unwritable in its own way, in a child that opens it as a player
    // would, and reports what it found.
    struct Case {
        const char* what;
        bool unprivileged;
        std::function<void()> before;
    } cases[] = {
        {"full disk at start", false,
         [] {
             signal(SIGXFSZ, SIG_IGN);
             rlimit limit{1, RLIM_INFINITY};
             setrlimit(RLIMIT_FSIZE, &limit);
         }},
        {"unwritable folder", true, nullptr},
        {"read-only file", true, nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WritePlayerStore();
        std::string expected = "7 {\"blocks\":[]} 95.500000";
        ASSERT_EQ(PlayerValues(*engine::OpenStoreFile(path_)), expected);
        // A clean quit leaves side files that a player's folder may not have.
        fs::remove(path_ + "-wal");
        fs::remove(path_ + "-shm");
        if (std::string(c.what) == "unwritable folder") {
            fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        } else if (std::string(c.what) == "read-only file") {
            fs::permissions(path_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            fs::permissions(dir_, fs::perms::all);
        }
        std::string report = InChild(c.unprivileged, [&] {
            if (c.before) c.before();
            auto store = engine::OpenStoreFile(path_);
            std::string r = PlayerValues(*store);
            r += store->MovedAsidePath().empty() ? " kept" : " moved";
            store->SetInt("PlayerLevel", 8);
            store->CommitFrame();
            r += store->SaveFailing() ? " failing" : " saving";
            r += store->TakeSaveWarning() ? " warned" : " silent";
            r += store->TakeSaveWarning() ? " again" : "";
            // The values read stay in use.
            r += " " + std::to_string(store->GetInt("PlayerLevel"));
            return r;
        });
        EXPECT_EQ(report, expected + " kept failing warned 8");
        EXPECT_FALSE(MovedAnythingAside());
        fs::permissions(dir_, fs::perms::all);
        fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(PlayerValues(*engine::OpenStoreFile(path_)), expected) << "the file is as the player left it";
    }
}

TEST_F(StoreFile, ADiskThatFillsDuringPlayKeepsTheLastGoodCommitAndSavesWhenSpaceReturns) {
    WritePlayerStore();
    std::string report = InChild(false, [&] {
        signal(SIGXFSZ, SIG_IGN);
        auto store = engine::OpenStoreFile(path_);
        store->SetInt("PlayerLevel", 8);
        if (!store->Flush()) return std::string("first commit failed");
        // The disk is full: nothing more can be appended to the WAL.
        rlimit limit{fs::file_size(path_ + "-wal"), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        store->SetString("savedGame", std::string(20000, 'x'));
        store->SetInt("PlayerLevel", 9);
        std::string r = store->Flush() ? "written" : "queued";
        r += store->SaveFailing() ? " failing" : " saving";
        // What another process finds on the disk meanwhile.
        r += " " + Raw(path_).Row("PlayerLevel");
        limit.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        r += store->Flush() ? " written" : " queued";
        r += store->SaveFailing() ? " failing" : " saving";
        return r;
    });
    EXPECT_EQ(report, "queued failing 0|integer|8 written saving");
    auto store = engine::OpenStoreFile(path_);
    EXPECT_EQ(store->GetInt("PlayerLevel"), 9);
    EXPECT_EQ(store->GetString("savedGame"), std::string(20000, 'x'));
}

TEST_F(StoreFile, ALockHeldByAnotherProcessNeverHoldsUpAFrame) {
    WritePlayerStore();
    auto store = engine::OpenStoreFile(path_);
    Raw other(path_);
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    // Twenty frames, each of which would have waited out a one-second busy time-out.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        store->SetInt("PlayerLevel", 10 + i);
        store->CommitFrame();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(store->GetInt("PlayerLevel"), 29);
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    // Once the lock is gone the queued frames reach the file.
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->SaveFailing());
    EXPECT_EQ(other.Row("PlayerLevel"), "0|integer|29");
}

// A program holding the store in exclusive locking mode keeps its newest changes in a WAL that no
// one else can read, so the game can read only the older main file. Writing later would put those
// older values back over the newer ones: the run saves nothing, even once the lock goes.
TEST_F(StoreFile, AStoreReadWithoutItsWalIsReadOnlyForTheRunAndNeverWritesOldValuesBack) {
    WritePlayerStore();
    auto other = std::make_unique<Raw>(path_);
    ASSERT_EQ(other->Exec("PRAGMA locking_mode=EXCLUSIVE"), SQLITE_OK);
    ASSERT_EQ(other->Exec("UPDATE kv SET value = 50 WHERE key = 'PlayerLevel'"), SQLITE_OK);
    ASSERT_GT(fs::file_size(path_ + "-wal"), 0u) << "the newer value is in the WAL only";

    engine::LogCapture log;
    auto store = engine::OpenStoreFile(path_);
    EXPECT_EQ(PlayerValues(*store), "7 {\"blocks\":[]} 95.500000") << "what the main file holds";
    EXPECT_TRUE(store->MovedAsidePath().empty());
    EXPECT_TRUE(store->SaveFailing());
    EXPECT_TRUE(store->TakeSaveWarning()) << "the player is told";
    EXPECT_TRUE(log.Contains("read-only for this run")) << "and the log says why";
    store->SetInt("PlayerLevel", 8);
    store->SetString("savedGame", "{\"blocks\":[9]}");
    store->CommitFrame();
    for (int second = 1; second <= 3; ++second) {
        store->SetFloat("GameTime", 95.5f + second);
        store->CommitHere();
    }

    other.reset();
    EXPECT_FALSE(store->Flush());
    store.reset();
    EXPECT_EQ(PlayerValues(*engine::OpenStoreFile(path_)), "50 {\"blocks\":[]} 95.500000");
}

TEST_F(StoreFile, ValuesOfAnyTypeAreKeptAndBackedUpExactly) {
    WritePlayerStore();
    {
        Raw other(path_);
        // Rows this version does not read as they are typed: an int where text belongs, a NULL,
        // a type tag from a later version, an int past 32 bits.
        ASSERT_EQ(other.Exec("INSERT OR REPLACE INTO kv VALUES ('savedGame', 0, 7), ('STATISTICS', 2, NULL), "
                             "('future', 9, x'00ff10'), ('big', 0, 4294967301)"),
                  SQLITE_OK);
    }
    engine::FixedCalendar clock(engine::DateTime::From(2025, 3, 4, 5, 6, 7));
    engine::Calendar::SetCurrent(&clock);
    {
        auto store = engine::OpenStoreFile(path_);
        EXPECT_EQ(store->GetString("savedGame", "d"), "d");
        EXPECT_EQ(store->GetInt("big", -1), -1);
        EXPECT_TRUE(store->HasKey("future"));
        auto future = store->GetValue("future");
        ASSERT_TRUE(future && std::holds_alternative<StoreRawValue>(*future));
        EXPECT_EQ(std::get<StoreRawValue>(*future).bytes, std::string("\x00\xff\x10", 3));

        EXPECT_EQ(store->BackUp("savedGame", "savedGame_corrupt"), "savedGame_corrupt-20250304-050607");
        // A second backup in the same second takes a key of its own.
        store->SetString("savedGame", "{broken");
        EXPECT_EQ(store->BackUp("savedGame", "savedGame_corrupt"), "savedGame_corrupt-20250304-050607-2");
        EXPECT_EQ(store->BackUp("STATISTICS", "STATISTICS_corrupt"), "STATISTICS_corrupt-20250304-050607");
        EXPECT_EQ(store->BackUp("future", "future_copy"), "future_copy-20250304-050607");
        EXPECT_EQ(store->BackUp("absent", "absent_copy"), "");
        store->SetInt("PlayerLevel", 8);  // writing other keys leaves the odd rows alone
    }
    engine::Calendar::SetCurrent(nullptr);
    Raw after(path_);
    EXPECT_EQ(after.Row("savedGame_corrupt-20250304-050607"), "0|integer|7");
    EXPECT_EQ(after.Row("savedGame_corrupt-20250304-050607-2"), "2|text|'{broken'");
    EXPECT_EQ(after.Row("STATISTICS_corrupt-20250304-050607"), "2|null|NULL");
    EXPECT_EQ(after.Row("future"), "9|blob|X'00FF10'");
    EXPECT_EQ(after.Row("future_copy-20250304-050607"), "9|blob|X'00FF10'");
    EXPECT_EQ(after.Row("big"), "0|integer|4294967301");
}

// The window commits once its frame is on screen: a small change (the clock's second) is written
// there and then, on the frame's own thread, so the writer sleeps through the tick; a lock held
// elsewhere or a larger change still goes to the writer, and nothing is lost either way.
TEST_F(StoreFile, ASmallChangeAfterTheFrameIsWrittenAtOnceAndALockStillNeverHoldsItUp) {
    WritePlayerStore();
    auto store = engine::OpenStoreFile(path_);
    store->SetInt("PlayerLevel", 8);
    ASSERT_TRUE(store->Flush());
    Raw other(path_);
    store->SetFloat("GameTime", 96.5f);
    store->CommitHere();
    EXPECT_EQ(other.Row("GameTime"), "1|real|96.5") << "on disk when the call returns, no writer waited for";

    std::string board(4000, 'x');
    store->SetString("savedGame", board);
    store->CommitHere();
    ASSERT_TRUE(store->Flush());
    std::string row = other.Row("savedGame");
    EXPECT_EQ(row.substr(row.find('|')), "|text|'" + board + "'") << "a board goes to the writer and arrives";

    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        store->SetFloat("GameTime", 97.0f + i);
        store->CommitHere();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->SaveFailing());
    EXPECT_EQ(other.Row("GameTime"), "1|real|116.0");
}

// The clock's second after the first goes to the recent-changes file beside the store, not
// through SQLite; a run killed at any point comes back with the last second, a record torn by
// the kill is passed over, and the next commit of the store takes the file in.
TEST_F(StoreFile, RepeatedSmallChangesSurviveAKillThroughTheRecentFile) {
    std::string report = InChild(false, [&] {
        auto store = engine::OpenStoreFile(path_);
        store->SetString("savedGame", "{\"blocks\":[1]}");
        if (!store->Flush()) return std::string("not written");
        for (int second = 1; second <= 5; ++second) {
            store->SetFloat("GameTime", float(second));
            store->CommitHere();
        }
        store.release();  // killed: never closed
        return std::string("ran");
    });
    ASSERT_EQ(report, "ran");
    {
        Raw sql(path_);
        EXPECT_EQ(sql.Row("GameTime"), "1|real|1.0") << "only the first second went through SQLite";
    }
    ASSERT_TRUE(fs::exists(path_ + "-recent"));
    fs::copy_file(path_ + "-recent", dir_ / "recent.copy");

    // The last record torn half-way: the one before it holds.
    fs::resize_file(path_ + "-recent", fs::file_size(path_ + "-recent") - 6);
    {
        auto store = engine::OpenStoreFile(path_);
        EXPECT_EQ(store->GetFloat("GameTime"), 4.0f);
        EXPECT_EQ(store->GetString("savedGame"), "{\"blocks\":[1]}");
    }
    // A clean close took it into the store and removed the file.
    EXPECT_FALSE(fs::exists(path_ + "-recent"));
    EXPECT_EQ(Raw(path_).Row("GameTime"), "1|real|4.0");

    // The whole file back, as a kill between that commit and the file's removal would leave
    // it: what the store has taken in is not laid over it again, the rest is.
    fs::copy_file(dir_ / "recent.copy", path_ + "-recent");
    EXPECT_EQ(engine::OpenStoreFile(path_)->GetFloat("GameTime"), 5.0f);
    fs::copy_file(dir_ / "recent.copy", path_ + "-recent");
    report = InChild(false, [&] {
        auto store = engine::OpenStoreFile(path_);
        store->SetFloat("GameTime", 9.0f);
        store->SetString("savedGame", "{\"blocks\":[2]}");
        bool written = store->Flush();
        store.release();
        return std::string(written ? "written" : "not written");
    });
    ASSERT_EQ(report, "written");
    fs::copy_file(dir_ / "recent.copy", path_ + "-recent", fs::copy_options::overwrite_existing);
    EXPECT_EQ(engine::OpenStoreFile(path_)->GetFloat("GameTime"), 9.0f) << "old seconds never go over a newer value";

    // Nor does the file of another store that was at this path.
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(path_ + side);
    fs::copy_file(dir_ / "recent.copy", path_ + "-recent", fs::copy_options::overwrite_existing);
    EXPECT_EQ(engine::OpenStoreFile(path_)->GetFloat("GameTime", -1), -1.0f);
}

// Opening reads the store's own bookkeeping and writes nothing: a write lock held by another
// program does not turn the store read-only or make the start wait.
TEST_F(StoreFile, OpeningAStoreWritesNothingSoAWriteLockElsewhereDoesNotStopIt) {
    WritePlayerStore();
    Raw other(path_);
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    auto start = std::chrono::steady_clock::now();
    auto store = engine::OpenStoreFile(path_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(PlayerValues(*store), "7 {\"blocks\":[]} 95.500000");
    EXPECT_FALSE(store->SaveFailing());
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    store->SetInt("PlayerLevel", 8);
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(other.Row("PlayerLevel"), "0|integer|8");
}

// Only regular files are opened at the store's paths, and never in a way that can block: a symlink
// at the recent-changes file is not followed (its target is not the game's to change), and a FIFO
// at either file does not hang the start. Each case runs in a child that a hang would end.
TEST_F(StoreFile, WhatIsNotARegularFileAtTheStoresPathsIsLeftAloneAndNeverHangsTheStart) {
    auto fifoAt = [](std::string path) {
        return [path](const std::string& store, const fs::path&) { ASSERT_EQ(mkfifo((store + path).c_str(), 0600), 0); };
    };
    struct Case {
        const char* what;
        std::function<void(const std::string& path, const fs::path& dir)> make;
        bool lockedElsewhere;
        // What the run read and whether it saved; then the clock a later run finds.
        const char* report;
    } cases[] = {
        {"symlink at the recent file",
         [](const std::string& path, const fs::path& dir) {
             std::ofstream(dir / "notes.txt") << "the player's notes\n";
             fs::create_symlink(dir / "notes.txt", path + "-recent");
         },
         false, "7 saving, then 98.500000"},
        {"dangling symlink at the recent file",
         [](const std::string& path, const fs::path& dir) { fs::create_symlink(dir / "made.txt", path + "-recent"); },
         false, "7 saving, then 98.500000"},
        {"FIFO at the recent file", fifoAt("-recent"), false, "7 saving, then 98.500000"},
        {"FIFO at the recent file of a store locked elsewhere", fifoAt("-recent"), true, "7 failing, then 95.500000"},
        {"FIFO at the store",
         [](const std::string& path, const fs::path&) {
             for (const char* side : {"", "-wal", "-shm"}) fs::remove(path + side);
             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
         },
         false, "0 failing"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        WritePlayerStore();
        c.make(path_, dir_);
        // Another program's exclusive lock, held while the child starts.
        std::unique_ptr<Raw> holder;
        if (c.lockedElsewhere) {
            holder = std::make_unique<Raw>(path_);
            ASSERT_EQ(holder->Exec("PRAGMA locking_mode=EXCLUSIVE"), SQLITE_OK);
            ASSERT_EQ(holder->Exec("UPDATE kv SET value = value WHERE key = 'PlayerLevel'"), SQLITE_OK);
        }
        auto kinds = [&] {
            std::string all;
            for (const auto& e : fs::directory_iterator(dir_)) {
                auto st = fs::symlink_status(e.path());
                all += e.path().filename().string() + (fs::is_symlink(st) ? "@" : fs::is_fifo(st) ? "|" : "") + " ";
            }
            return all;
        };
        std::string before = kinds();
        std::string report = InChild(false, [&] {
            alarm(20);
            auto store = engine::OpenStoreFile(path_);
            std::string r = std::to_string(store->GetInt("PlayerLevel"));
            store->SetInt("Hints", 4);
            store->CommitFrame();
            for (int second = 1; second <= 3; ++second) {
                store->SetFloat("GameTime", 95.5f + second);
                store->CommitHere();
            }
            store->Flush();
            r += store->SaveFailing() ? " failing" : " saving";
            return r;
        });
        holder.reset();
        if (fs::is_regular_file(path_)) report += ", then " + std::to_string(engine::OpenStoreFile(path_)->GetFloat("GameTime"));
        EXPECT_EQ(report, c.report);
        EXPECT_EQ(kinds(), before) << "nothing at the paths was replaced, made or removed";
        if (fs::exists(dir_ / "notes.txt")) {
            EXPECT_EQ(ReadBytes(dir_ / "notes.txt"), "the player's notes\n");
        }
    }
}
