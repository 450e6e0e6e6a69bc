// A corpus of broken requests: each gets a 4xx with a JSON error, and the server stays up.
#include "ServerTestSupport.h"

#include "Form.h"

namespace servertest {
namespace {

// Sends requests that are broken in one particular way and checks that they are refused with a
// client error, then that the server still works. Form and token cases go through Post, which
// builds proper HTTP around a bad body or header; broken HTTP itself goes out byte for byte
// through RawExchange. The last test turns this round: text that looks like SQL is valid input and
// must come back unchanged. Tests finish with ExpectUp, so a case that damaged the server shows up
// there.
const std::string kForm = "application/x-www-form-urlencoded";

class Malformed : public ServerTest {
protected:
    TestServerOptions Options() override {
        TestServerOptions o;
        o.server.requestTimeoutSeconds = 1;  // the truncated-body cases wait this long
        o.server.keepAliveSeconds = 1;
        // The tests send dozens of requests from one address while the clock stands still. They
        // expect 400, 401 or 200, so a 429 from the rate limits would hide the answer under test.
        o.service.rates = {0, 0, 0, 0};
        return o;
    }
    // The health check shows that connections are still answered; the sign-up goes further,
    // through registration, log-in and the database. No case uses the name g-after, so the account
    // is new.
    void ExpectUp() {
        EXPECT_EQ(Get(Port(), "/healthz").status, 200);
        EXPECT_FALSE(SignUp("g-after", "1").empty());
    }
};

struct FormCase {
    std::string path;
    std::string body;
    std::string contentType;
    int status;
};

TEST_P(Malformed, FormBodiesAndFieldsAreRefusedWith4xx) {
    // Sent with every case, so that paths that need a log-in answer for the form and not with 401.
    const std::string token = SignUp("g1", "1");
    // 1048576 characters, far past the field limits. The expected answer is 413 for the whole
    // body, not the 400 that a slightly long field gets.
    const std::string megabyte(1 << 20, 'x');
    // In a form a plus sign means a space and %2B a plus: value=+5 arrives as " 5", 5+ as "5 " and
    // %2B5 as "+5", and all three are refused. The raw NUL case passes the length 13 because a
    // string built from the bare literal would end at the NUL, after 11 characters. %ED%A0%80
    // would decode to the surrogate U+D800, and %C2%85 is valid UTF-8 for the control character
    // U+0085.
    const FormCase cases[] = {
        // Wrong content types.
        {kLogin, "name=g1&password=1", "text/plain", 415},
        {kLogin, R"({"name":"g1","password":"1"})", "application/json", 415},
        {kLogin, "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\ng1\r\n--b--\r\n",
         "multipart/form-data; boundary=b", 415},
        {kLogin, "name=g1&password=1", kForm + "; charset=iso-8859-1", 415},
        // Duplicate keys.
        {kLogin, "name=g1&name=g2&password=1", kForm, 400},
        {kSet, "name=s&value=1&value=2&lifetime=1", kForm, 400},
        {kList, "variables%5B%5D=s&order=s&order=t&limit=10", kForm, 400},
        // Truncated bodies.
        {kLogin, "name=g1&pass", kForm, 400},
        {kLogin, "name=g1&password=%4", kForm, 400},
        {kLogin, "name=g1", kForm, 400},
        {kSet, "name=score+7&value=", kForm, 400},
        {kList, "variables%5B%5D=", kForm, 400},
        {kGet, "", kForm, 400},
        // Oversized fields.
        {kLogin, "name=" + megabyte + "&password=1", kForm, 413},
        {kChange, "user_name=" + megabyte, kForm, 413},
        // Invalid UTF-8: a stray byte, an overlong "/", a surrogate, past U+10FFFF, a cut sequence.
        {kRegister, "name=%FF&password=1", kForm, 400},
        {kRegister, "name=%C0%AF&password=1", kForm, 400},
        {kChange, "user_name=%ED%A0%80", kForm, 400},
        {kChange, "user_name=%F4%90%80%80", kForm, 400},
        {kChange, "user_name=ab%E2%82", kForm, 400},
        // NUL and other control characters, encoded or raw.
        {kChange, "user_name=a%00b", kForm, 400},
        {kChange, std::string("user_name=a\0b", 13), kForm, 400},
        {kChange, "user_name=line%0Abreak", kForm, 400},
        {kChange, "user_name=%1B%5B31m", kForm, 400},
        {kChange, "user_name=%C2%85", kForm, 400},
        {kGet, "name=a%00", kForm, 400},
        // Numbers that are not whole numbers in range.
        {kSet, "name=s&value=1e5&lifetime=60", kForm, 400},
        {kSet, "name=s&value=0x10&lifetime=60", kForm, 400},
        {kSet, "name=s&value=%2B5&lifetime=60", kForm, 400},
        {kSet, "name=s&value=+5&lifetime=60", kForm, 400},
        {kSet, "name=s&value=5+&lifetime=60", kForm, 400},
        {kSet, "name=s&value=1.5&lifetime=60", kForm, 400},
        {kSet, "name=s&value=--1&lifetime=60", kForm, 400},
        {kSet, "name=s&value=99999999999999999999999&lifetime=60", kForm, 400},
        {kSet, "name=s&value=1&lifetime=abc", kForm, 400},
        {kList, "variables%5B%5D=s&order=s&limit=10%3BDROP", kForm, 400},
    };
    for (const FormCase& c : cases) {
        const Answer r = Post(Port(), c.path, c.body, token, c.contentType);
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body.substr(0, 60) << " -> " << r.body.substr(0, 200);
        EXPECT_EQ(r.json["result"], false) << c.path << " " << c.body.substr(0, 60);
    }
    ExpectUp();
}

TEST_P(Malformed, MissingAndGarbageTokensAre401) {
    const std::string token = SignUp("g1", "1");
    // As long as the altered token below, which is 42 characters of the real one and a quote, but
    // never issued by this server.
    const std::string unissued(43, 'A');
    // The empty pair stands for no header at all. Several cases contain the real token in full,
    // with a second space, an extra letter or no scheme, so a lenient parser would let them in.
    const std::pair<std::string, std::string> headers[] = {
        {"", ""},
        {"Authorization", "Bearer"},
        {"Authorization", "Bearer abc"},
        {"Authorization", "Basic ZzE6MQ=="},
        {"Authorization", "Bearer " + unissued},
        {"Authorization", "Bearer  " + token},
        {"Authorization", "Bearer " + token + "x"},
        {"Authorization", "Bearer " + token.substr(0, 42) + "'"},
        {"Authorization", token},
    };
    for (const auto& [name, value] : headers) {
        for (const std::string& path : {kDate, kGet, kSet, kChange, kList}) {
            httplib::Headers extra;
            if (!name.empty()) extra.emplace(name, value);
            // The body holds the fields of all five paths, so a missing field cannot be the reason
            // for the refusal. The token argument stays empty to keep Post from adding an
            // Authorization header of its own.
            const Answer r = Post(Port(), path, "name=s&value=1&lifetime=1&user_name=x&variables%5B%5D=s&order=s&limit=1",
                                  "", kForm, extra);
            EXPECT_EQ(r.status, 401) << path << " with '" << value << "'";
        }
    }
    // The scheme word is case-insensitive; the real token still works.
    EXPECT_EQ(Post(Port(), kDate, "", "", kForm, {{"Authorization", "bearer " + token}}).status, 200);
    ExpectUp();
}

TEST_P(Malformed, BrokenHttpIsRefusedWith4xx) {
    const std::string token = SignUp("g1", "1");
    // Ends without a line break, so each case begins with one and can add headers or finish the
    // head. Connection: close lets RawExchange return once the answer is complete.
    const std::string head = "POST " + kLogin + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: " + kForm;
    // The first case promises 100 bytes and sends 18, so its answer waits for the one-second
    // request timeout set in Options. Both Authorization lines carry the same valid token: having
    // two is the fault. The last four are well-formed HTTP and fail only on path or method.
    const std::string raw[] = {
        // The body stops short of its Content-Length.
        head + "\r\nContent-Length: 100\r\n\r\nname=g1&password=1",
        head + "\r\nContent-Length: abc\r\n\r\nname=g1&password=1",
        head + "\r\nContent-Length: -5\r\n\r\n",
        head + "\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nname\r\n0\r\n\r\n",
        "GARBAGE\r\n\r\n",
        "POST /api/auth/login\r\n\r\n",
        head + "\r\nno colon here\r\n\r\n",
        head + "\r\nX-Long: " + std::string(20000, 'h') + "\r\n\r\n",
        "POST " + kDate + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\nAuthorization: Bearer " + token +
            "\r\nAuthorization: Bearer " + token + "\r\n\r\n",
        "GET /" + std::string(10000, 'p') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "DELETE " + kSet + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "GET /etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "GET /api/auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "POST /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
    };
    for (const std::string& bytes : raw) {
        const std::string answer = RawExchange(Port(), bytes);
        const int status = StatusOf(answer);
        EXPECT_GE(status, 400) << bytes.substr(0, 80) << "\n-> " << answer.substr(0, 200);
        // The exact code is left open; a 5xx would mean that bad input was treated as the server's
        // own failure.
        EXPECT_LT(status, 500) << bytes.substr(0, 80) << "\n-> " << answer.substr(0, 200);
    }
    ExpectUp();
}

// Quotes, comments and statement breaks are ordinary characters: text fields keep them as they
// are, number fields refuse them, and nothing reaches past its own row.
TEST_P(Malformed, SqlMetaCharactersAreInertInEveryField) {
    const std::string victim = SignUp("g-victim", "1");
    Set(victim, "score 769", 5);
    // $1 and ?1 are parameter placeholders in PostgreSQL and SQLite, so they must stay plain text
    // as well.
    const std::vector<std::string> payloads = {
        "' OR '1'='1", "'; DROP TABLE players; --", "\" OR \"\"=\"", "1; DELETE FROM variables", "%' --", "\\'; --",
        "$1", "?1"};
    for (const std::string& p : payloads) {
        // Sent unencoded, a payload such as %' -- would be refused as a broken escape and never
        // reach the database.
        const std::string e = EncodeFormComponent(p);
        // As a login and a password: nothing logs in.
        EXPECT_EQ(Call(kLogin, "name=" + e + "&password=" + e).status, 401) << p;
        EXPECT_EQ(Call(kLogin, "name=g-victim&password=" + e).status, 401) << p;
        // Registered, the text is the login, and only the same text logs in.
        EXPECT_EQ(Call(kRegister, "name=" + e + "&password=" + e).status, 200) << p;
        const std::string token = Call(kLogin, "name=" + e + "&password=" + e).json.value("access_token", "");
        ASSERT_FALSE(token.empty()) << p;
        // As a variable name, a nickname and a list name: stored and returned verbatim.
        EXPECT_EQ(Call(kSet, "name=" + e + "&value=3&lifetime=1", token).status, 200) << p;
        EXPECT_EQ(Call(kGet, "name=" + e, token).json["name"], p);
        EXPECT_EQ(Call(kChange, "user_name=" + e, token).status, 200) << p;
        // The order must name one of the listed variables, so the payload fills both fields.
        // Payloads differ, so exactly one player holds a variable of this name; a second item
        // would mean that the text had matched other rows.
        const Answer list = Call(kList, "variables%5B%5D=" + e + "&order=" + e + "&limit=10", token);
        ASSERT_EQ(list.json["items"].size(), 1u) << p;
        EXPECT_EQ(list.json["items"][0]["user"], p);
        EXPECT_EQ(list.json["items"][0]["user_name"], p);
        // The victim owns this variable and the calling player does not, so 404 shows that the
        // extra field has not widened the lookup.
        EXPECT_EQ(Call(kGet, "name=score+769&name2=" + e, token).status, 404) << p;
        // In number fields: refused.
        EXPECT_EQ(Call(kSet, "name=s&value=" + e + "&lifetime=1", token).status, 400) << p;
        // The payload that starts with "1;" would pass as a lifetime of 1 if parsing stopped at
        // the first non-digit; the whole field has to be a number.
        EXPECT_EQ(Call(kSet, "name=s&value=1&lifetime=" + e, token).status, 400) << p;
        EXPECT_EQ(Call(kList, "variables%5B%5D=s&order=s&limit=" + e, token).status, 400) << p;
    }
    // Everything else is as it was.
    EXPECT_EQ(Call(kGet, "name=score+769", victim).json["value"], "5");
    // Still one row: no payload deleted the victim's score or added another under its name.
    EXPECT_EQ(List(victim, {"score 769"}).json["items"].size(), 1u);
    ExpectUp();
}

// Runs each test on both databases, since quoting and placeholders differ between them.
INSTANTIATE_TEST_SUITE_P(Backends, Malformed, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace servertest
