// The two backends behind one interface: schema versions, the list's index, several servers.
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

}  // namespace
}  // namespace servertest
