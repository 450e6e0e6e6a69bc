// The two backends behind one interface: schema versions, the list's index, several servers,
// the SQLite log's size, and a PostgreSQL that stops answering.
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PgCluster.h"
#include "ServerTestSupport.h"

namespace servertest {
namespace {

class Storage : public ServerTest {};

TEST_P(Storage, ListQueryWalksTheRankIndex) {
    Store& store = server_->store();
    store.AddSyntheticPlayers(10000, {"score 769", "games 769"}, kStart);
    for (const auto& names : {std::vector<std::string>{"score 769"}, std::vector<std::string>{"score 769", "games 769"}}) {
        const std::string plan = store.ExplainTopList(names, 0, 10, kStart);
        EXPECT_NE(plan.find("variables_rank"), std::string::npos) << plan;
        if (GetParam() == Backend::Sqlite) {
            // "SCAN r" walks the at most limit rows taken from the index; no table is scanned.
            EXPECT_EQ(plan.find("SCAN variables"), std::string::npos) << plan;
            EXPECT_EQ(plan.find("SCAN p"), std::string::npos) << plan;
            EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
        } else {
            EXPECT_EQ(plan.find("Seq Scan on variables"), std::string::npos) << plan;
            EXPECT_EQ(plan.find("Sort"), std::string::npos) << plan;
        }
    }
    // And the answer is the real top ten of the ten thousand.
    const std::string token = SignUp("g-reader", "1");
    const Answer list = List(token, {"score 769"});
    ASSERT_EQ(list.json["items"].size(), 10u);
    long previous = 100000;
    for (const auto& item : list.json["items"]) {
        const long value = std::stol(item["variables"][0]["value"].get<std::string>());
        EXPECT_LE(value, previous);
        previous = value;
    }
    EXPECT_GE(previous, 99000);  // 10 of 10000 values spread over 0..99999
}

TEST_P(Storage, SchemaIsVersionedAndANewerOneIsRefused) {
    EXPECT_EQ(server_->store().SchemaVersion(), kSchemaVersion);
    SignUp("g1", "1");
    server_.reset();
    // Opening again migrates nothing and keeps the data.
    {
        auto store = OpenStore(db_->Url());
        EXPECT_EQ(store->SchemaVersion(), kSchemaVersion);
        EXPECT_TRUE(store->FindPlayer("g1").has_value());
    }
    db_->Exec("UPDATE schema_version SET version = " + std::to_string(kSchemaVersion + 1));
    try {
        OpenStore(db_->Url());
        ADD_FAILURE() << "a newer schema was opened";
    } catch (const StorageError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

TEST_P(Storage, TwoServersOnOneDatabaseServeTheSamePlayers) {
    TestServerOptions o;
    o.service.rates.loginsPerNamePerMinute = 3;
    server_ = std::make_unique<TestServer>(db_->Url(), clock_, o);
    TestServer second(db_->Url(), clock_, o);
    const int one = Port();
    const int two = second.Port();

    ASSERT_EQ(Post(one, kRegister, "name=g1&password=1").status, 200);
    const std::string token = Post(two, kLogin, "name=g1&password=1").json["access_token"];
    ASSERT_EQ(Post(two, kRegister, "name=g2&password=2").status, 200);
    const std::string other = Post(one, kLogin, "name=g2&password=2").json["access_token"];

    // A token from either server works on both; a write through one is in the other's list.
    ASSERT_EQ(Post(one, kSet, "name=score+769&value=300&lifetime=60", token).status, 200);
    ASSERT_EQ(Post(two, kSet, "name=score+769&value=300&lifetime=60", other).status, 200);
    ASSERT_EQ(Post(two, kChange, "user_name=Second", other).status, 200);
    const Answer list = Post(two, kList, "variables%5B%5D=score+769&order=score+769&limit=10", token);
    ASSERT_EQ(list.json["items"].size(), 2u);
    EXPECT_EQ(list.json["items"][0]["user"], "g1");  // the earlier write of the tie, made through the other server
    EXPECT_EQ(list.json["items"][1]["user_name"], "Second");
    EXPECT_EQ(Post(one, kGet, "name=score+769", other).json["value"], "300");

    // The rate limits count across both.
    EXPECT_EQ(Post(one, kLogin, "name=g1&password=1").status, 200);
    EXPECT_EQ(Post(two, kLogin, "name=g1&password=1").status, 200);
    EXPECT_EQ(Post(one, kLogin, "name=g1&password=1").status, 429);
}

INSTANTIATE_TEST_SUITE_P(Backends, Storage, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

std::uintmax_t FileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t n = std::filesystem::file_size(path, ec);
    return ec ? 0 : n;
}

TEST(SqliteLog, StartsEmptyAndStaysSmallUnderWrites) {
    std::string skip;
    auto db = TestDatabase::Make(Backend::Sqlite, &skip);
    const std::string file = db->Url().substr(std::string("sqlite:").size());
    const std::string wal = file + "-wal";

    // A log an earlier run left behind, as one stopped by a full disk does, is emptied at the start.
    sqlite3* earlier = nullptr;
    sqlite3_open(file.c_str(), &earlier);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(earlier, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(earlier,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE filler (b BLOB);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                           "INSERT INTO filler SELECT randomblob(4000) FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_GT(FileSize(wal), 8u << 20);
    auto store = OpenStore(db->Url());
    EXPECT_LT(FileSize(wal), 1u << 20);

    // Eight writers at once, each write its own commit, with no pause for a checkpoint to catch up.
    std::vector<std::int64_t> players;
    for (int i = 0; i < 50; ++i) {
        bool created = false;
        const NewPlayer player{"p" + std::to_string(i), "id" + std::to_string(i), "!", "n", kStart};
        players.push_back(store->CreatePlayer(player, &created).id);
    }
    std::atomic<bool> writing{true};
    std::uintmax_t largest = 0;
    std::thread watch([&] {
        while (writing) {
            largest = std::max(largest, FileSize(wal));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 3000; ++i) {
                store->SetVariable(players[std::size_t(i % 50)], "v" + std::to_string((i / 50 + w) % 40), i * 7919 % 100000,
                                   60, kStart, 1000);
            }
        });
    }
    for (auto& t : writers) t.join();
    writing = false;
    watch.join();
    EXPECT_LT(largest, 16u << 20);
}

// Stops (SIGSTOP) or resumes (SIGCONT) every process of a cluster, as a hung database host would.
void SignalCluster(const PgCluster& cluster, int signal) {
    std::ifstream pidFile(cluster.dir + "/data/postmaster.pid");
    pid_t postmaster = 0;
    pidFile >> postmaster;
    ASSERT_GT(postmaster, 0);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        std::istringstream(text.substr(close + 1)) >> state >> parent;
        if (parent == postmaster) kill(pid_t(std::stoi(name)), signal);
    }
    kill(postmaster, signal);
}

TEST(HungDatabase, RequestsGet503WithRetryAfterAndRecoverAtOnce) {
    std::string why;
    // A cluster of its own: the shared one serves other tests meanwhile.
    const std::optional<PgCluster> cluster = StartCluster("pid" + std::to_string(getpid()) + "-hung", &why);
    if (!cluster) GTEST_SKIP() << "PostgreSQL cannot start here: " << why;
    struct Cleanup {
        const PgCluster& cluster;
        ~Cleanup() {
            SignalCluster(cluster, SIGCONT);
            StopCluster(cluster);
        }
    } cleanup{*cluster};
    ManualClock clock(kStart);
    TestServer server(cluster->Url("postgres"), clock);  // the default time-out
    const int port = server.Port();
    ASSERT_EQ(Post(port, kRegister, "name=g1&password=1").status, 200);
    const std::string token = Post(port, kLogin, "name=g1&password=1").json.value("access_token", "");
    ASSERT_EQ(Post(port, kSet, "name=s&value=1&lifetime=1", token).status, 200);

    SignalCluster(*cluster, SIGSTOP);
    const std::pair<std::string, std::string> requests[] = {
        {kGet, "name=s"}, {kSet, "name=s&value=2&lifetime=1"}, {kLogin, "name=g1&password=1"}, {"/healthz", ""}};
    for (const auto& [path, body] : requests) {
        const auto start = std::chrono::steady_clock::now();
        const Answer a = path == "/healthz" ? Get(port, path) : Post(port, path, body, path == kLogin ? "" : token);
        EXPECT_EQ(a.status, 503) << path << " " << a.body;
        EXPECT_NE(a.headers.find("Retry-After"), a.headers.end()) << path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
    }

    SignalCluster(*cluster, SIGCONT);
    EXPECT_EQ(Post(port, kGet, "name=s", token).json.value("value", ""), "1");
    EXPECT_EQ(Get(port, "/healthz").status, 200);
}

}  // namespace
}  // namespace servertest
