/*
 * Checks how a setting gets from the remote service to the game, and when the built-in default
 * takes its place. A read takes the service's active value, converts it and holds it against the
 * key's range. If the value is absent, unreadable or refused, the read returns the default and
 * logs an error, and offline the service is not asked. The fixture installs a service whose values
 * the tests set by hand, and captured error lines tell a fallback from an accepted value. Fetched
 * values count only after activation. Further tests cover the update callbacks and the parsing of
 * the downloaded document.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/RemoteConfig.h"
#include "platform/desktop/HttpRemoteConfigService.h"
#include "services/DefaultValues.h"

namespace {

class RemoteConfigTest : public ::testing::Test {
protected:
    // The offline flag and the current service are static state shared by all tests, so both are
    // set here and put back in TearDown. Calling SetDefault before each test is harmless, since a
    // table that exists is kept.
    void SetUp() override {
        DefaultValues::SetDefault();
        DefaultValues::isOffline = false;
        engine::RemoteConfigService::SetCurrent(&service);
    }
    void TearDown() override {
        // The current service is a member of this fixture. It is withdrawn before the fixture is
        // destroyed, so that no later read reaches a dead object.
        engine::RemoteConfigService::SetCurrent(nullptr);
        DefaultValues::isOffline = false;
    }
    int ErrorLines(const engine::LogCapture& cap) const {
        int n = 0;
        // The error flag adds one when true, so ordinary lines are passed over.
        for (auto& l : cap.Lines()) n += l.error;
        return n;
    }
    engine::StaticRemoteConfigService service;
};

}  // namespace

TEST_F(RemoteConfigTest, TableHoldsEveryKeyInOrderAndIsBuiltOnce) {
    ASSERT_TRUE(DefaultValues::defaultValues);
    auto& table = *DefaultValues::defaultValues;
    // The size and the three positions fix the order of the table. Adding, removing or moving a
    // key means changing these numbers; index 31 is the 32nd entry of 36.
    ASSERT_EQ(table.size(), 36u);
    EXPECT_EQ(table.front().first, "numb_of_expert_level_theme");
    EXPECT_EQ(table.back().first, "half_first_level");
    EXPECT_EQ(table[31].first, "exp_per_level_easy");
    auto* before = &table;
    DefaultValues::SetDefault();
    // Addresses are compared because equal contents would not tell one table from two.
    EXPECT_EQ(&*DefaultValues::defaultValues, before);
    EXPECT_EQ(DefaultValues::TextOf("exp_per_level_easy"), "100");
    EXPECT_EQ(DefaultValues::TextOf("half_first_level"), "False");
}

TEST_F(RemoteConfigTest, OfflineReadsReturnDefaultsAndLogOneOfflineLineEach) {
    DefaultValues::isOffline = true;
    service.SetActive("exp_per_level_easy", "999");  // never consulted offline
    struct Case {
        std::function<std::string()> read;
        std::string expected;
        // True when the log line goes on with ".." after its common head, as it does for the
        // number and string reads but not for the bool and byte array ones.
        bool trace;
    };
    // Each read is turned into text so that five return types fit one table. The double is
    // expected as to_string(3.0), which gives "3.000000" on both sides.
    std::vector<Case> cases{
        {[] { return std::to_string(RemoteConfig::GetLong("exp_per_level_easy")); }, "100", true},
        {[] { return std::string(RemoteConfig::GetBool("half_first_level") ? "T" : "F"); }, "F", false},
        {[] { return std::to_string(RemoteConfig::GetDouble("daily_task_levels")); }, std::to_string(3.0), true},
        {[] { return RemoteConfig::GetString("half_first_level"); }, "False", true},
        {[] { auto b = RemoteConfig::GetByteArray("daily_exp"); return std::string(b.begin(), b.end()); }, "5000", false},
    };
    for (auto& c : cases) {
        // A new capture for each case keeps the count to that one read.
        engine::LogCapture cap;
        EXPECT_EQ(c.read(), c.expected);
        ASSERT_EQ(ErrorLines(cap), 1);
        const std::string line = cap.Lines().front().text;
        std::string head = "Remote config error. offline";
        EXPECT_EQ(line.substr(0, head.size()), head);
        // The length is tested first, because substr throws when its start lies past the end of
        // the text.
        EXPECT_EQ(line.size() > head.size() && line.substr(head.size(), 2) == "..", c.trace) << line;
    }
}

TEST_F(RemoteConfigTest, OnlineValuesAreUsedAndBadOnesFallBack) {
    service.SetActive("max_fails_easy", "3");
    service.SetActive("daily_task_levels", "abc");
    service.SetActive("half_first_level", "true");
    {
        engine::LogCapture cap;
        EXPECT_DOUBLE_EQ(RemoteConfig::GetDouble("max_fails_easy"), 3.0);
        EXPECT_TRUE(RemoteConfig::GetBool("half_first_level"));
        EXPECT_EQ(ErrorLines(cap), 0);
    }
    {
        engine::LogCapture cap;
        EXPECT_DOUBLE_EQ(RemoteConfig::GetDouble("daily_task_levels"), 3.0);
        EXPECT_EQ(RemoteConfig::GetLong("hint_first_game"), 20);  // no remote value
        // One line is for "abc", which is no number, and one for the key that has no remote value.
        EXPECT_EQ(ErrorLines(cap), 2);
    }
    // Fetched values wait for activation.
    service.SetFetched("hint_first_game", "7");
    {
        engine::LogCapture cap;
        EXPECT_EQ(RemoteConfig::GetLong("hint_first_game"), 20);
    }
    // Activation turns the fetched 7 into the active value; until then the read still gave the
    // default 20.
    EXPECT_TRUE(service.Activate());
    EXPECT_EQ(RemoteConfig::GetLong("hint_first_game"), 7);
}

// A component's own key outside the game's table: its default offline and for a refused value,
// its range against a remote typo; a key of the table keeps the table's default.
TEST_F(RemoteConfigTest, AKeyDeclaredByItsOwnerHasItsOwnDefaultAndRange) {
    RemoteConfig::DeclareKey("test_declared_penalty", "40", 0, 100);
    // This key is already in the game's table, so the declared default 9 is not used: the offline
    // read at the end gives the table's 2.
    RemoteConfig::DeclareKey("numb_of_expert_level_theme", "9", 0, 9);
    struct Case {
        const char* remote;
        std::int64_t expected;
        int errors;
    } cases[] = {{nullptr, 40, 1}, {"70", 70, 0}, {"500", 40, 1}, {"-1", 40, 1}, {"abc", 40, 1}};
    // The case without a remote value must run first, because a value once set stays in the
    // service. Later, 70 lies within 0 to 100 and is used, while 500 and -1 lie outside and give
    // 40 with one error line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remote ? c.remote : "no remote value");
        if (c.remote) service.SetActive("test_declared_penalty", c.remote);
        engine::LogCapture cap;
        EXPECT_EQ(RemoteConfig::GetLong("test_declared_penalty"), c.expected);
        EXPECT_EQ(ErrorLines(cap), c.errors);
    }
    DefaultValues::isOffline = true;
    EXPECT_EQ(RemoteConfig::GetLong("test_declared_penalty"), 40);
    EXPECT_EQ(RemoteConfig::GetLong("numb_of_expert_level_theme"), 2);
}

TEST_F(RemoteConfigTest, UpdateConfigCallsCallbacksInRegistrationOrder) {
    RemoteConfig::UpdateConfig();  // nothing registered by this test: harmless
    std::vector<int> calls;
    // The callbacks hold a reference to the local vector. They have to be removed by their
    // returned numbers before the test ends, or a later update would write into a vector that is
    // gone.
    int a = RemoteConfig::OnConfigUpdate.Add([&] { calls.push_back(1); });
    int b = RemoteConfig::OnConfigUpdate.Add([&] { calls.push_back(2); });
    RemoteConfig::UpdateConfig();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    RemoteConfig::OnConfigUpdate.Remove(a);
    RemoteConfig::OnConfigUpdate.Remove(b);
    RemoteConfig::UpdateConfig();
    EXPECT_EQ(calls.size(), 2u);
}

// Numbers and booleans come out as text, so 3 becomes "3". A nested object is left out without
// refusing the rest, whereas an array at the top or broken JSON refuses the whole document.
TEST(RemoteConfigDocument, FlatObjectsParseAndOthersAreRefused) {
    std::map<std::string, std::string> out;
    std::string error;
    ASSERT_TRUE(engine::HttpRemoteConfigService::ParseDocument(
        R"({"max_fails_easy": 3, "half_first_level": true, "daily_exp": "4000", "nested": {"a": 1}})", out, &error));
    EXPECT_EQ(out["max_fails_easy"], "3");
    EXPECT_EQ(out["half_first_level"], "true");
    EXPECT_EQ(out["daily_exp"], "4000");
    EXPECT_EQ(out.count("nested"), 0u);
    EXPECT_FALSE(engine::HttpRemoteConfigService::ParseDocument("[1,2]", out, &error));
    EXPECT_FALSE(engine::HttpRemoteConfigService::ParseDocument("{not json", out, &error));
}

// The limits belong to the key, not to the reader: 1e8 is accepted for daily_exp, yet 10 is
// refused for numb_of_easy_level_theme and 0 for exp_for_level_base. A refused value is replaced
// by the default, not moved to the nearest limit, so -1 for max_fails_easy reads as 1.
TEST_F(RemoteConfigTest, NumbersThatNoSettingCanTakeFallBack) {
    struct Case {
        const char* key;
        const char* remote;
        double read;
        bool refused;  // the default was read, with an error line
    } cases[] = {
        {"max_fails_easy", "nan", 1, true},
        {"max_fails_easy", "inf", 1, true},
        {"max_fails_easy", "-1", 1, true},
        {"max_fails_easy", "1e300", 1, true},
        {"max_fails_easy", "99", 99, false},
        {"exp_for_level_base", "0", 1000, true},
        {"daily_exp", "1e8", 1e8, false},
        {"helps_hard", "3.9", 3.9, false},
        {"numb_of_easy_level_theme", "10", 3, true},
        {"demonstrable_learning", "1e9", 1e9, false},  // no range: passed on as it converts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.remote);
        service.SetActive(c.key, c.remote);
        engine::LogCapture cap;
        EXPECT_DOUBLE_EQ(RemoteConfig::GetDouble(c.key), c.read);
        EXPECT_EQ(ErrorLines(cap), c.refused ? 1 : 0);
    }
    // Twenty digits are more than a 64-bit integer holds, whose largest value is about 9.2e18, so
    // the default is read.
    service.SetActive("exp_for_level_base", "99999999999999999999");
    EXPECT_EQ(RemoteConfig::GetLong("exp_for_level_base"), 1000);
    // This is one more than the largest 32-bit signed integer, 2147483647. It is refused although
    // a 64-bit result could hold it.
    service.SetActive("hint_first_game", "2147483648");
    EXPECT_EQ(RemoteConfig::GetLong("hint_first_game"), 20);
    // A long value from the network is cut in the log line.
    service.SetActive("daily_task_levels", std::string(5000, 'x'));
    engine::LogCapture cap;
    RemoteConfig::GetDouble("daily_task_levels");
    ASSERT_EQ(ErrorLines(cap), 1);
    EXPECT_LT(cap.Lines()[0].text.size(), 200u);
}
