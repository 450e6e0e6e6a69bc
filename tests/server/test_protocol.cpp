// The seven paths with the bodies the game sends, byte for byte.
#include "ServerTestSupport.h"

namespace servertest {
namespace {

class Protocol : public ServerTest {};

TEST_P(Protocol, SignInChainOfAFirstRun) {
    // The game's password is the signed decimal text of a hash of the login.
    const std::string body = "name=g07512345678901234567&password=-1234567890";

    const Answer unknown = Call(kLogin, body);
    EXPECT_EQ(unknown.status, 401);
    EXPECT_EQ(unknown.json["result"], false);

    const Answer registered = Call(kRegister, body);
    EXPECT_EQ(registered.status, 200);
    EXPECT_EQ(registered.json, json::parse(R"({"result":true})"));

    const Answer login = Call(kLogin, body);
    ASSERT_EQ(login.status, 200);
    EXPECT_EQ(login.json["result"], true);
    EXPECT_EQ(login.json["token_type"], "Bearer");
    EXPECT_EQ(login.json["expires_in"], std::to_string(30 * 86400));
    const std::string token = login.json["access_token"];
    EXPECT_EQ(token.size(), 43u);  // 256 random bits
    EXPECT_EQ(Call(kDate, "", token).status, 200);

    // A second log-in is another, independent token (a second device).
    const std::string second = Call(kLogin, body).json["access_token"];
    EXPECT_NE(second, token);
    EXPECT_EQ(Call(kDate, "", second).status, 200);
    EXPECT_EQ(Call(kDate, "", token).status, 200);
}

TEST_P(Protocol, RegistrationRepeatsOnlyWithTheSamePassword) {
    const std::string body = "name=g1&password=42";
    ASSERT_EQ(Call(kRegister, body).status, 200);
    // A retry after a lost answer.
    EXPECT_EQ(Call(kRegister, body).status, 200);

    const Answer other = Call(kRegister, "name=g1&password=43");
    EXPECT_EQ(other.status, 409);
    EXPECT_EQ(other.json["result"], false);
    EXPECT_EQ(Call(kLogin, "name=g1&password=43").status, 401);
    EXPECT_EQ(Call(kLogin, body).status, 200);
}

TEST_P(Protocol, DateIsTheServerClockInUtc) {
    const std::string token = SignUp("g1", "1");
    EXPECT_EQ(Call(kDate, "", token).json, json::parse(R"({"current_date_time":"2024-05-15 13:45:00"})"));
    clock_.Set(1649375999);  // the last second of day 0
    EXPECT_EQ(Call(kDate, "", token).json["current_date_time"], "2022-04-07 23:59:59");
    clock_.Advance(1);
    EXPECT_EQ(Call(kDate, "", token).json["current_date_time"], "2022-04-08 00:00:00");

    // A POST with no Content-Length at all has no body: answered at once, not after a time-out.
    const std::string raw = RawExchange(Port(), "POST " + kDate +
                                                    " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                                                    "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(raw), 200) << raw;
    EXPECT_NE(raw.find("2022-04-08 00:00:00"), std::string::npos);
}

TEST_P(Protocol, VariablesKeepTheGamesNamesAndValues) {
    const std::string token = SignUp("g1", "1");
    struct Case {
        const char* write;
        const char* read;
        json expected;
    };
    const Case cases[] = {
        {"name=last_tournament&value=769&lifetime=60", "name=last_tournament",
         {{"result", true}, {"name", "last_tournament"}, {"value", "769"}, {"lifetime", 60}}},
        // A tournament score can fall below zero.
        {"name=score+769&value=-150&lifetime=60", "name=score+769",
         {{"result", true}, {"name", "score 769"}, {"value", "-150"}, {"lifetime", 60}}},
        // A space written as %20 names the same variable as "+".
        {"name=score_weekly%2020&value=4200&lifetime=120", "name=score_weekly+20",
         {{"result", true}, {"name", "score_weekly 20"}, {"value", "4200"}, {"lifetime", 120}}},
        {"name=games_weekly+20&value=112&lifetime=120", "name=games_weekly%2020",
         {{"result", true}, {"name", "games_weekly 20"}, {"value", "112"}, {"lifetime", 120}}},
    };
    for (const Case& c : cases) {
        const Answer set = Call(kSet, c.write, token);
        EXPECT_EQ(set.status, 200) << c.write;
        EXPECT_EQ(set.json, json::parse(R"({"result":true})"));
        const Answer got = Call(kGet, c.read, token);
        EXPECT_EQ(got.status, 200) << c.read;
        EXPECT_EQ(got.json, c.expected) << c.read;
    }
    // A rewrite replaces value and lifetime.
    Call(kSet, "name=score+769&value=0&lifetime=30", token);
    EXPECT_EQ(Call(kGet, "name=score+769", token).json["value"], "0");
    EXPECT_EQ(Call(kGet, "name=score+769", token).json["lifetime"], 30);

    // No such variable: a failure status, and a body that says the same.
    const Answer missing = Call(kGet, "name=score+770", token);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json["result"], false);
    EXPECT_EQ(missing.json["value"], "");
}

TEST_P(Protocol, NicknameReachesTheListsUnchanged) {
    const std::string a = SignUp("g1", "1");
    const std::string b = SignUp("g2", "2");
    Set(a, "score 769", 10);
    Set(b, "score 769", 20);
    // New accounts show the game's own default until a nickname arrives.
    EXPECT_EQ(List(b, {"score 769"}).json["items"][1]["user_name"], "Guest");

    for (const auto& [body, expected] : std::vector<std::pair<std::string, std::string>>{
             {"user_name=A%26B%3DC", "A&B=C"},
             {"user_name=%D0%98%D0%B2%D0%B0%D0%BD+%F0%9F%A7%A9", "Иван 🧩"},
             {"user_name=O%27Brien", "O'Brien"}}) {
        const Answer changed = Call(kChange, body, a);
        EXPECT_EQ(changed.status, 200) << body;
        EXPECT_EQ(changed.json, json::parse(R"({"result":true})"));
        // Seen by the other player, whose list shows a's row second.
        EXPECT_EQ(List(b, {"score 769"}).json["items"][1]["user_name"], expected);
    }
}

TEST_P(Protocol, WeeklyListSendsBothNamesUnderTheRepeatedKey) {
    const std::string me = SignUp("g-me", "1");
    const std::string p2 = SignUp("g-two", "2");
    const std::string p3 = SignUp("g-three", "3");
    Set(me, "score_weekly 20", 5000, 120);
    Set(me, "games_weekly 20", 11, 120);
    Set(p2, "score_weekly 20", 9000, 120);
    Set(p2, "games_weekly 20", 111, 120);
    Set(p3, "score_weekly 20", -2000, 120);  // abandoned: no games value yet

    const Answer list = Call(
        kList, "variables%5B%5D=score_weekly+20&variables%5B%5D=games_weekly+20&order=score_weekly+20&limit=10", me);
    ASSERT_EQ(list.status, 200) << list.body;
    EXPECT_EQ(list.json["result"], true);
    const json& items = list.json["items"];
    ASSERT_EQ(items.size(), 3u);

    EXPECT_NE(items[0]["user"], "g-two");  // another player: an opaque id, not the login
    EXPECT_EQ(items[0]["variables"], json::parse(R"([{"name":"score_weekly 20","value":"9000"},
                                                     {"name":"games_weekly 20","value":"111"}])"));
    EXPECT_EQ(items[1]["user"], "g-me");  // the player's own row carries the login the game matches
    EXPECT_EQ(items[1]["user_name"], "Guest");
    EXPECT_EQ(items[1]["variables"][1]["value"], "11");
    EXPECT_EQ(items[2]["variables"], json::parse(R"([{"name":"score_weekly 20","value":"-2000"},
                                                     {"name":"games_weekly 20","value":""}])"));

    // The unencoded key is the same key, and order may name the second variable.
    const Answer byGames =
        Call(kList, "variables[]=score_weekly+20&variables[]=games_weekly+20&order=games_weekly+20&limit=10", me);
    ASSERT_EQ(byGames.status, 200);
    ASSERT_EQ(byGames.json["items"].size(), 2u);  // only players holding the ranking variable
    EXPECT_EQ(byGames.json["items"][0]["variables"][1]["value"], "111");
    EXPECT_EQ(byGames.json["items"][1]["user"], "g-me");
}

TEST_P(Protocol, ListOfAVariableNobodyHasIsEmpty) {
    const std::string token = SignUp("g1", "1");
    const Answer list = Call(kList, "variables%5B%5D=score+1000&order=score+1000&limit=10", token);
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.json, json::parse(R"({"result":true,"items":[]})"));
}

TEST_P(Protocol, EqualValuesRankByEarlierWrite) {
    std::vector<std::string> tokens;
    for (int i = 0; i < 12; ++i) tokens.push_back(SignUp("g" + std::to_string(i), "p"));
    // All in one second of the test clock: the order of writes still decides.
    for (int i : {3, 1, 2, 0}) Set(tokens[i], "score 769", 100);
    for (int i = 4; i < 12; ++i) Set(tokens[i], "score 769", 200 - i);
    const auto users = [&](int limit) {
        std::vector<std::string> out;
        const Answer list = List(tokens[0], {"score 769"}, limit);
        for (const auto& item : list.json["items"]) out.push_back(item["user_name"]);
        return out;
    };
    const auto names = [&] {
        // Nicknames make the rows readable; they change neither rank nor id.
        for (int i = 0; i < 12; ++i) Call(kChange, "user_name=n" + std::to_string(i), tokens[i]);
    };
    names();
    EXPECT_EQ(users(10), (std::vector<std::string>{"n4", "n5", "n6", "n7", "n8", "n9", "n10", "n11", "n3", "n1"}));
    EXPECT_EQ(users(100).size(), 12u);
    EXPECT_EQ(users(3), (std::vector<std::string>{"n4", "n5", "n6"}));
    // Rewriting the same value is a new write: it goes behind the others that tie with it.
    clock_.Advance(5);
    Set(tokens[3], "score 769", 100);
    const auto all = users(12);
    EXPECT_EQ(std::vector<std::string>(all.begin() + 8, all.end()), (std::vector<std::string>{"n1", "n2", "n0", "n3"}));
}

TEST_P(Protocol, OthersAppearUnderAStableOpaqueId) {
    const std::string a = SignUp("g-alice-1234", "1");
    const std::string b = SignUp("g-bob-5678", "2");
    const std::string c = SignUp("g-carol-9", "3");
    Set(b, "score 769", 50);
    const auto idOfBob = [&](const std::string& viewer) {
        return List(viewer, {"score 769"}).json["items"][0]["user"].get<std::string>();
    };
    const std::string id = idOfBob(a);
    EXPECT_EQ(id.find("bob"), std::string::npos);
    EXPECT_EQ(id.find("5678"), std::string::npos);
    EXPECT_EQ(idOfBob(c), id);
    // Still the same after a new nickname and a new log-in of bob.
    Call(kChange, "user_name=Bobby", b);
    SignUp("g-bob-5678", "2");
    EXPECT_EQ(idOfBob(a), id);
    EXPECT_EQ(idOfBob(b), "g-bob-5678");
}

INSTANTIATE_TEST_SUITE_P(Backends, Protocol, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace servertest
