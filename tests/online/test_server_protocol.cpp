// The game server's wire protocol: paths, headers and bodies per operation, the result slots, and
// failures that got an answer told from failures that got none.
#include <optional>

#include "online/ServerController.h"
#include "platform/HttpClient.h"
#include "platform/MainThread.h"
#include "platform/Settings.h"
#include "support/Headless.h"

namespace {

// Drives ServerController against a scripted HTTP client: a test scripts answers by full URL,
// calls an operation, drains the main thread, and then looks at the recorded requests, the
// callback's result, the static result slots and the log. The slots belong to ServerController
// rather than to the fixture, so the signed-in state is simply whether `authResault` holds a
// value. Tests that need a token fill that slot first, and tests about being signed out depend on
// it starting empty.
class Protocol : public support::Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        // The setting ends in a slash and the operation paths begin with one, yet the expected
        // URLs have a single slash at the join. The URLs given to `http.Answer` must be written in
        // that joined form to match.
        engine::Settings::Current().Set(engine::Settings::kServerUrl, "http://game.test/");
    }
    // One pass may run a callback that queues further work, so several passes let a short chain
    // finish before the test looks at its results.
    void Drain() {
        for (int i = 0; i < 5; ++i) engine::MainThread::Drain();
    }
    // Writes the slot directly, so no log-in request shows up in the recorded ones. The type and
    // the token are what the Authorization header is built from: "Bearer" and "abc" give "Bearer
    // abc".
    void SignIn(const std::string& token = "tok") {
        AuthResault a;
        a.result = true;
        a.token_type = "Bearer";
        a.access_token = token;
        ServerController::authResault = a;
    }
    std::string Header(const engine::HttpRequest& r, const std::string& name) {
        for (const auto& [k, v] : r.headers)
            if (k == name) return v;
        // A visible marker instead of an empty string, so a header that is missing can't pass for
        // one sent with an empty value.
        return "<none>";
    }
};

TEST_F(Protocol, EachOperationSendsItsPathHeadersAndBody) {
    // The token is there for every case, including registration and log-in, so their missing
    // Authorization header shows that it is withheld from them, not merely unavailable.
    SignIn("abc");
    struct Case {
        std::function<void()> send;
        std::string path, body;
        bool authenticated;
    };
    // Bodies are form-encoded with a space as %20, not as a plus sign. GetList repeats the key
    // `variables[]` once per name and orders by the first name, so swapping the two names would
    // change the ranking as well as the body.
    const std::vector<Case> cases = {
        {[] { ServerController::RegisterUser("p1", "s&cret"); }, "/api/auth/registration", "name=p1&password=s%26cret", false},
        {[] { ServerController::Authorization("p 1", "pw"); }, "/api/auth/login", "name=p%201&password=pw", false},
        {[] { ServerController::GetDate(); }, "/api/common/get_current_date_time", "", true},
        {[] { ServerController::GetField("score 769"); }, "/api/variable/get", "name=score%20769", true},
        {[] { ServerController::SetField("score 769", -250, 60); }, "/api/variable/set", "name=score%20769&value=-250&lifetime=60", true},
        {[] { ServerController::GetList({"score_weekly 202420", "games_weekly 202420"}, 10); },
         "/api/variable/get_list",
         "variables%5B%5D=score_weekly%20202420&variables%5B%5D=games_weekly%20202420&order=score_weekly%20202420&limit=10", true},
    };
    for (const auto& c : cases) {
        // Without this, index 0 below would still be the first case's request and the count would
        // grow with each case.
        http.ClearRequests();
        c.send();
        ASSERT_EQ(http.Requests().size(), 1u) << c.path;
        const auto& r = http.Requests()[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.url, "http://game.test" + c.path);
        EXPECT_EQ(r.body, c.body) << c.path;
        EXPECT_EQ(Header(r, "Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(Header(r, "Accept"), "application/json");
        EXPECT_EQ(Header(r, "Authorization"), c.authenticated ? "Bearer abc" : "<none>") << c.path;
    }
}

// The name is read from the store, not passed in. Sent raw, "Tom & Jerry=1" would split at the
// ampersand into a second form field; encoded as %26 and %3D it stays one value.
TEST_F(Protocol, TheNicknameGoesAsOneValueWhateverItHolds) {
    SignIn();
    store->SetString("PlayerNickname", "Tom & Jerry=1");
    ServerController::SetNickname();
    ASSERT_EQ(http.Requests().size(), 1u);
    EXPECT_EQ(http.Requests()[0].url, "http://game.test/api/user/change");
    EXPECT_EQ(http.Requests()[0].body, "user_name=Tom%20%26%20Jerry%3D1");
}

// The caller still gets its callback, with a failure of its own kind, so code waiting for the
// result doesn't hang when there is no token.
TEST_F(Protocol, AnAuthenticatedRequestBeforeALogInSendsNothingAndFails) {
    std::optional<ServerResult<GetResault>> got;
    ServerController::GetField("last_tournament", [&](const ServerResult<GetResault>& r) { got = r; });
    Drain();
    EXPECT_TRUE(http.Requests().empty());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->failure, ServerFailure::NotSignedIn);
    EXPECT_FALSE(got->GotAnswer());
}

TEST_F(Protocol, FailuresWithAnAnswerAreToldFromFailuresWithout) {
    SignIn();
    ServerController::getResault.value = "previous";
    struct Case {
        std::function<void()> script;
        ServerFailure failure;
    };
    const std::string url = "http://game.test/api/variable/get";
    // Whether an answer came is separate from whether it was usable: a 500, a body that isn't JSON
    // and a `result` of the wrong type all count as answered. An unknown key such as `extra` does
    // no harm.
    const std::vector<Case> cases = {
        {[&] { http.Answer(url, 200, R"({"result":true,"name":"x","value":"12","lifetime":60,"extra":1})"); }, ServerFailure::None},
        {[&] { http.Answer(url, 500, "oops"); }, ServerFailure::Answered},
        {[&] { http.Answer(url, 200, "<html>not json</html>"); }, ServerFailure::Answered},
        {[&] { http.Answer(url, 200, R"({"result":"yes"})"); }, ServerFailure::Answered},
        {[&] { http.NoAnswer(url, "timed out"); }, ServerFailure::NoAnswer},
    };
    for (const auto& c : cases) {
        // The successful case writes "12" into the slot, so it is put back before each case to
        // make "previous" meaningful.
        ServerController::getResault.value = "previous";
        c.script();
        std::optional<ServerResult<GetResault>> got;
        ServerController::GetField("x", [&](const ServerResult<GetResault>& r) { got = r; });
        Drain();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->failure, c.failure);
        EXPECT_EQ(got->GotAnswer(), c.failure != ServerFailure::NoAnswer);
        // A failed request leaves the slot as it was.
        EXPECT_EQ(ServerController::getResault.value, c.failure == ServerFailure::None ? "12" : "previous");
    }
}

// `Ok()` speaks for the request and `record.result` for the variable. A missing variable is
// therefore a success with `result` false and an empty value, which callers must check separately.
TEST_F(Protocol, AVariableThatIsNotThereStillSucceedsAndAnEmptyListIsAList) {
    SignIn();
    http.Answer("http://game.test/api/variable/get", 200, R"({"result":false})");
    http.Answer("http://game.test/api/variable/get_list", 200, R"({"result":true,"items":[]})");
    std::optional<ServerResult<GetResault>> field;
    std::optional<ServerResult<GetList>> list;
    ServerController::GetField("score 1", [&](const auto& r) { field = r; });
    ServerController::GetList({"score 1"}, 10, [&](const auto& r) { list = r; });
    Drain();
    ASSERT_TRUE(field && list);
    EXPECT_TRUE(field->Ok());
    EXPECT_FALSE(field->record.result);
    EXPECT_EQ(field->record.value, "");
    EXPECT_TRUE(list->Ok());
    EXPECT_TRUE(list->record.items.empty());
    EXPECT_TRUE(log.Contains("Get list success..."));
    EXPECT_TRUE(log.Contains("Convert to: {\"result\":true,\"items\":[]}"));
}

// No SignIn() here: the scripted answer has to fill the slot itself, and the later GetDate(),
// which needs a token, works only because it did.
TEST_F(Protocol, TheLogInsAnswerIsStoredAndNeverLogged) {
    http.Answer("http://game.test/api/auth/login", 200,
                R"({"result":true,"access_token":"SECRET-TOKEN","token_type":"Bearer","expires_in":"3600"})");
    ServerController::Authorization("p1", "the-password");
    Drain();
    ASSERT_TRUE(ServerController::authResault);
    EXPECT_EQ(ServerController::authResault->access_token, "SECRET-TOKEN");
    EXPECT_TRUE(log.Contains("Auth success..."));
    // Every line is searched, not just the success message, since the request or the raw answer
    // could leak the password or token elsewhere.
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.text.find("SECRET-TOKEN"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("the-password"), std::string::npos) << line.text;
    }
    // Other answers are logged whole.
    http.Answer("http://game.test/api/common/get_current_date_time", 200, R"({"current_date_time":"2024-05-15 13:45:00"})");
    ServerController::GetDate();
    Drain();
    EXPECT_TRUE(log.Contains("2024-05-15 13:45:00"));
    EXPECT_EQ(ServerController::date.current_date_time, "2024-05-15 13:45:00");
}

// The 401 carries readable JSON, yet it is reported as Answered and the slot stays empty, so later
// authenticated calls still count as signed out.
TEST_F(Protocol, AFailedLogInKeepsThePlayerSignedOut) {
    http.Answer("http://game.test/api/auth/login", 401, R"({"result":false})");
    std::optional<ServerResult<AuthResault>> got;
    ServerController::Authorization("p1", "pw", [&](const auto& r) { got = r; });
    Drain();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->failure, ServerFailure::Answered);
    EXPECT_FALSE(ServerController::authResault);
}

}  // namespace
