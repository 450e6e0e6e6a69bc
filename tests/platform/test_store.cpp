#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/desktop/SqliteStore.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;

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
    void TearDown() override { fs::remove_all(dir_); }

    static std::string ReadBytes(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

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
        // Left pending: the destructor commits it.
    }
    auto store = engine::OpenStoreFile(path_);
    EXPECT_EQ(store->GetInt("CurrError"), 3);
    EXPECT_EQ(store->GetFloat("volume"), 0.75f);
    EXPECT_EQ(store->GetString("savedGame"), std::string(6000, 'x'));
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_TRUE(store->MovedAsidePath().empty());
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

TEST_F(StoreFile, WriteSurvivesSigkillAfterFrameCommit) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        auto store = engine::OpenStoreFile(path_);
        store->SetString("savedGame", "{\"blocks\":[1,2,3]}");
        store->SetInt("CurrError", 1);
        store->CommitFrame();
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

TEST_F(StoreFile, ManyCommitsKeepTheWalBounded) {
    const std::string board(6000, 'b');
    {
        auto store = engine::OpenStoreFile(path_);
        for (int i = 0; i < 3000; ++i) {
            store->SetString("savedGame", board + std::to_string(i));
            store->CommitFrame();
        }
        // The background checkpoints let the WAL restart instead of growing with every commit.
        EXPECT_LT(fs::file_size(path_ + "-wal"), 16u << 20);
    }
    // Clean shutdown checkpoints and truncates the WAL.
    std::error_code ec;
    EXPECT_EQ(fs::exists(path_ + "-wal", ec) ? fs::file_size(path_ + "-wal") : 0u, 0u);
    EXPECT_EQ(engine::OpenStoreFile(path_)->GetString("savedGame"), board + "2999");
}
