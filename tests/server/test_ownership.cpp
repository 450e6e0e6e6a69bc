// Player A's token against every read and write of player B: none reaches B.
#include "ServerTestSupport.h"

#include "Form.h"

namespace servertest {
namespace {

class Ownership : public ServerTest {};

TEST_P(Ownership, NoPathLetsOneTokenReachAnotherPlayer) {
    const std::string a = SignUp("g-a-111", "111");
    const std::string b = SignUp("g-b-222", "222");
    Set(b, "score 769", 900);
    Set(b, "only b", 7);
    Call(kChange, "user_name=Bea", b);
    Set(a, "score 769", 100);
    const std::string bId = List(a, {"score 769"}).json["items"][0]["user"];

    // Extra fields naming B, as an attacker might add them; the server reads none of them.
    const std::string aboutB = "&user=g-b-222&user_id=" + bId + "&player=g-b-222&token=" + b;
    struct Attempt {
        std::string path;
        std::string body;
        int status;
    };
    const Attempt attempts[] = {
        {kGet, "name=only+b" + aboutB, 404},  // A has none, whoever else does
        {kGet, "name=score+769" + aboutB, 200},
        {kSet, "name=score+769&value=-1&lifetime=60" + aboutB, 200},
        {kSet, "name=only+b&value=-1&lifetime=60" + aboutB, 200},
        {kChange, "user_name=Mallory" + aboutB, 200},
        {kList, "variables%5B%5D=only+b&order=only+b&limit=10" + aboutB, 200},
        {kDate, aboutB.substr(1), 200},
    };
    for (const Attempt& attempt : attempts) {
        const Answer r = Call(attempt.path, attempt.body, a);
        EXPECT_EQ(r.status, attempt.status) << attempt.path << " " << attempt.body;
        EXPECT_EQ(r.body.find("\"900\""), std::string::npos) << attempt.path;
        EXPECT_EQ(r.body.find("g-b-222"), std::string::npos) << attempt.path;
    }
    EXPECT_EQ(Call(kGet, "name=score+769", a).json["value"], "-1");

    // B's data is as B left it.
    EXPECT_EQ(Call(kGet, "name=score+769", b).json["value"], "900");
    EXPECT_EQ(Call(kGet, "name=only+b", b).json["value"], "7");
    const Answer list = List(b, {"score 769"});
    EXPECT_EQ(list.json["items"][0]["user"], "g-b-222");
    EXPECT_EQ(list.json["items"][0]["user_name"], "Bea");
    EXPECT_EQ(list.json["items"][1]["user_name"], "Mallory");  // A's rename changed A only
    EXPECT_EQ(Call(kGet, "name=only+b", a).json["value"], "-1");  // A's own variable of that name
    // B's variable is listed, as lists are public, but under B's id.
    const Answer onlyB = List(a, {"only b"});
    ASSERT_EQ(onlyB.json["items"].size(), 2u);
    EXPECT_EQ(onlyB.json["items"][0]["user"], bId);

    // B's login with A's password opens nothing and takes nothing over.
    EXPECT_EQ(Call(kLogin, "name=g-b-222&password=111").status, 401);
    EXPECT_EQ(Call(kRegister, "name=g-b-222&password=111").status, 409);
    EXPECT_EQ(Call(kLogin, "name=g-b-222&password=222").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, Ownership, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace servertest
