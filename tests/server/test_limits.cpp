// Size and range limits, the per-player variable cap and the rate limits.
#include "ServerTestSupport.h"

#include "Form.h"

namespace servertest {
namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class Limits : public ServerTest {
protected:
    TestServerOptions Options() override {
        TestServerOptions o;
        o.service.maxVariablesPerPlayer = 3;
        o.service.rates = {0, 0, 0, 0};
        return o;
    }
};

TEST_P(Limits, EachLimitHoldsAtItsEdge) {
    const std::string token = SignUp("g1", "1");
    struct Case {
        std::string path;
        std::string body;
        int status;
    };
    const std::string cyrillic = "%D0%96";  // one letter, two bytes
    const Case cases[] = {
        {kRegister, "name=" + Repeat("a", 128) + "&password=1", 200},
        {kRegister, "name=" + Repeat("a", 129) + "&password=1", 400},
        {kRegister, "name=g2&password=" + Repeat("7", 128), 200},
        {kRegister, "name=g3&password=" + Repeat("7", 129), 400},
        {kChange, "user_name=" + Repeat(cyrillic, 32), 200},
        {kChange, "user_name=" + Repeat(cyrillic, 33), 400},
        {kChange, "user_name=", 400},
        {kChange, "user_name=%20%20%E2%80%83%E3%80%80", 400},  // spaces only, of several kinds
        {kChange, "user_name=%20Ann%20", 200},
        {kSet, "name=" + Repeat("v", 64) + "&value=1&lifetime=1", 200},
        {kSet, "name=" + Repeat("v", 65) + "&value=1&lifetime=1", 400},
        {kSet, "name=s&value=2147483647&lifetime=60", 200},
        {kSet, "name=s&value=2147483648&lifetime=60", 400},
        {kSet, "name=s&value=-2147483648&lifetime=60", 200},
        {kSet, "name=s&value=-2147483649&lifetime=60", 400},
        {kSet, "name=s&value=1&lifetime=365", 200},
        {kSet, "name=s&value=1&lifetime=366", 400},
        {kSet, "name=s&value=1&lifetime=0", 400},
        {kSet, "name=s&value=1&lifetime=-60", 400},
        {kList, "variables%5B%5D=s&order=s&limit=100", 200},
        {kList, "variables%5B%5D=s&order=s&limit=101", 400},
        {kList, "variables%5B%5D=s&order=s&limit=0", 400},
        {kList, Repeat("variables%5B%5D=s&", 8) + "order=s&limit=10", 200},
        {kList, Repeat("variables%5B%5D=s&", 9) + "order=s&limit=10", 400},
        {kList, "variables%5B%5D=s&order=t&limit=10", 400},
        {kList, "order=s&limit=10", 400},
    };
    for (const Case& c : cases) {
        const Answer r = Call(c.path, c.body, token);
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body.substr(0, 80) << " -> " << r.body;
        if (c.status == 400) {
            EXPECT_EQ(r.json["result"], false);
            EXPECT_FALSE(r.json.value("error", "").empty());
        }
    }
    EXPECT_EQ(Call(kGet, "name=s", token).json["value"], "1");
}

TEST_P(Limits, PlayersHoldABoundedNumberOfVariables) {
    const std::string token = SignUp("g1", "1");
    Set(token, "a", 1);
    Set(token, "b", 1);
    Set(token, "c", 1, 1);
    const Answer refused = Call(kSet, "name=d&value=1&lifetime=60", token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(Call(kGet, "name=d", token).status, 404);
    Set(token, "a", 2);  // rewriting stays allowed
    // Expired variables no longer count.
    clock_.Advance(86400);
    Set(token, "d", 1);
    // Another player has a cap of their own.
    Set(SignUp("g2", "2"), "a", 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Limits, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

class RateLimits : public ServerTest {
protected:
    TestServerOptions Options() override {
        TestServerOptions o;
        o.service.rates = {4, 2, 3, 2};
        o.server.trustedProxies = {"127.0.0.1"};
        return o;
    }
    Answer From(const std::string& address, const std::string& path, const std::string& body) {
        return Post(Port(), path, body, "", "application/x-www-form-urlencoded", {{"X-Forwarded-For", address}});
    }
};

TEST_P(RateLimits, LogInsAndRegistrationsAnswer429OverTheLimit) {
    // Per login name: two log-ins a minute, from any addresses.
    ASSERT_EQ(From("203.0.113.1", kRegister, "name=g1&password=1").status, 200);
    EXPECT_EQ(From("203.0.113.1", kLogin, "name=g1&password=1").status, 200);
    EXPECT_EQ(From("203.0.113.2", kLogin, "name=g1&password=wrong").status, 401);
    const Answer limited = From("203.0.113.3", kLogin, "name=g1&password=1");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.json["result"], false);
    const int retry = std::stoi(limited.headers.find("Retry-After")->second);
    EXPECT_GE(retry, 1);
    EXPECT_LE(retry, 60);
    // The next minute lets it in again.
    clock_.Advance(60);
    EXPECT_EQ(From("203.0.113.3", kLogin, "name=g1&password=1").status, 200);

    // Per address: four log-ins a minute, whatever the names.
    clock_.Advance(60);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(From("198.51.100.7", kLogin, "name=x" + std::to_string(i) + "&password=1").status, 401);
    EXPECT_EQ(From("198.51.100.7", kLogin, "name=g1&password=1").status, 429);
    EXPECT_EQ(From("198.51.100.8", kLogin, "name=g1&password=1").status, 200);
    // IPv6 addresses count by their /64.
    for (int i = 0; i < 4; ++i) From("2001:db8:1:2::" + std::to_string(i + 1), kLogin, "name=y&password=1");
    EXPECT_EQ(From("2001:db8:1:2:ffff::9", kLogin, "name=z&password=1").status, 429);
    EXPECT_EQ(From("2001:db8:1:3::1", kLogin, "name=z&password=1").status, 401);

    // Registrations: three an hour per address, two per name.
    EXPECT_EQ(From("192.0.2.1", kRegister, "name=r1&password=1").status, 200);
    EXPECT_EQ(From("192.0.2.1", kRegister, "name=r1&password=1").status, 200);
    EXPECT_EQ(From("192.0.2.2", kRegister, "name=r1&password=1").status, 429);
    EXPECT_EQ(From("192.0.2.1", kRegister, "name=r2&password=1").status, 200);
    EXPECT_EQ(From("192.0.2.1", kRegister, "name=r3&password=1").status, 429);
    clock_.Advance(3600);
    EXPECT_EQ(From("192.0.2.1", kRegister, "name=r3&password=1").status, 200);
}

TEST_P(RateLimits, ForwardedForCountsOnlyBehindATrustedProxy) {
    // The header names the client only when a trusted proxy sent it: here it is the server's own
    // peer address that is trusted, and a client-written hop to its left is not believed.
    for (int i = 0; i < 4; ++i) {
        From("203.0.113.50, 203.0.113.9", kLogin, "name=n" + std::to_string(i) + "&password=1");
    }
    EXPECT_EQ(From("198.51.100.1, 203.0.113.9", kLogin, "name=m&password=1").status, 429);
    // A proxy may add a line of its own below the client's: all lines are one list, so the
    // client's line cannot pick the address that counts.
    const auto twoLines = [&](const std::string& written) {
        return Post(Port(), kLogin, "name=k" + written + "&password=1", "", "application/x-www-form-urlencoded",
                    {{"X-Forwarded-For", written}, {"X-Forwarded-For", "203.0.113.77"}});
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(twoLines("198.51.100." + std::to_string(10 + i)).status, 401);
    EXPECT_EQ(twoLines("198.51.100.99").status, 429);
    EXPECT_EQ(ClientAddress("198.51.100.4", "203.0.113.9", {"127.0.0.1"}), "198.51.100.4");
    EXPECT_EQ(ClientAddress("127.0.0.1", "203.0.113.9, 10.0.0.2", {"127.0.0.1", "10.0.0.2"}), "203.0.113.9");
    EXPECT_EQ(ClientAddress("::ffff:127.0.0.1", "garbage", {"127.0.0.1"}), "127.0.0.1");
}

INSTANTIATE_TEST_SUITE_P(Backends, RateLimits, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

}  // namespace
}  // namespace servertest
