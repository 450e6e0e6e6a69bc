// What is stored and logged, and how hashing behaves under a burst of log-ins.
#include <atomic>
#include <condition_variable>

#include "ServerTestSupport.h"

namespace servertest {
namespace {

// Drives a running server over HTTP and then looks at its side effects: a dump of the database
// rows, the captured log lines, and the answers other requests get while password checks are
// blocked. The parameterised tests run on both backends through the fixture; the plain ones build
// their own Sqlite database, clock and server. In the burst test a gated hasher links the test
// thread to the server's hashing, and the gate must be open for the set-up, closed for the burst
// and open again before the join.
class Secrets : public ServerTest {
protected:
    TestServerOptions Options() override {
        TestServerOptions o;
        o.argon2 = Argon2Params{};  // the production default
        return o;
    }
};

TEST_P(Secrets, TheDatabaseHoldsOnlyHashesOfPasswordsAndTokens) {
    const std::string token = SignUp("g-owner", "-1234567890");
    const std::string rows = db_->DumpAll();
    // The encoded hash carries its own cost: 19456 KiB of memory, two passes, one lane. Changing
    // the default parameters therefore means changing this text too.
    EXPECT_NE(rows.find("$argon2id$v=19$m=19456,t=2,p=1$"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("-1234567890"), std::string::npos);
    EXPECT_EQ(rows.find(token), std::string::npos);
    // Finding the digest proves that the dump covers stored tokens, so the missing plain token
    // above is a real result.
    EXPECT_NE(rows.find(TokenDigest(token)), std::string::npos);
}

TEST_P(Secrets, StrongerSettingsRehashAtTheNextLogIn) {
    server_.reset();
    TestServerOptions weak;
    weak.argon2 = {1, 8};
    {
        // The inner block ends the weaker server before the stronger one starts, leaving behind
        // only the row with its m=8,t=1 hash.
        TestServer old(db_->Url(), clock_, weak);
        ASSERT_EQ(Post(old.Port(), kRegister, "name=g1&password=7").status, 200);
    }
    EXPECT_NE(db_->DumpAll().find("$m=8,t=1,"), std::string::npos);
    TestServerOptions stronger;
    stronger.argon2 = {2, 16};
    TestServer now(db_->Url(), clock_, stronger);
    // A log-in brings the plain password, which a new hash needs; here the stored m=8,t=1 becomes
    // m=16,t=2.
    ASSERT_EQ(Post(now.Port(), kLogin, "name=g1&password=7").status, 200);
    const std::string rows = db_->DumpAll();
    EXPECT_EQ(rows.find("$m=8,t=1,"), std::string::npos);
    EXPECT_NE(rows.find("$m=16,t=2,"), std::string::npos);
    // The replaced hash must still accept the same password.
    EXPECT_EQ(Post(now.Port(), kLogin, "name=g1&password=7").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Backends, Secrets, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

// Argon2id whose checks wait at a gate the test opens.
class GatedHasher final : public PasswordHasher {
public:
    std::string Hash(std::string_view p) override { return real_.Hash(p); }
    bool Verify(const std::string& hash, std::string_view p) override {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
        --waiting_;
        // The lock is dropped before the real check, so hashing runs in parallel and never holds
        // up Open() or WaitForWaiting().
        lock.unlock();
        return real_.Verify(hash, p);
    }
    bool NeedsRehash(const std::string& hash) override { return real_.NeedsRehash(hash); }

    void Close() { Set(false); }
    void Open() { Set(true); }
    bool WaitForWaiting(int n) {
        std::unique_lock lock(mutex_);
        // Gives up with false after 30 seconds, so a check that never arrives fails the test
        // instead of hanging it.
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_ == n; });
    }

private:
    void Set(bool open) {
        std::lock_guard lock(mutex_);
        open_ = open;
        // One condition variable serves both the held checks and WaitForWaiting(), so all waiters
        // are woken and each tests its own condition.
        changed_.notify_all();
    }
    Argon2idHasher real_{{1, 8}};
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = true;
};

TEST(Hashing, ABurstOfLogInsLeavesOtherRequestsAnswered) {
    std::string skip;
    auto db = TestDatabase::Make(Backend::Sqlite, &skip);
    ManualClock clock(kStart);
    // Declared before the server, which gets a pointer to it, so it is destroyed after the server.
    GatedHasher hasher;
    TestServerOptions o;
    o.hasher = &hasher;
    o.hashThreads = 2;
    o.hashQueue = 2;
    o.server.threads = 8;
    TestServer server(db->Url(), clock, o);
    ASSERT_EQ(Post(server.Port(), kRegister, "name=g1&password=1").status, 200);
    const std::string token = Post(server.Port(), kLogin, "name=g1&password=1").json["access_token"];

    hasher.Close();
    std::vector<std::thread> burst;
    // Sized before the threads start: each writes only its own element, and the vector is read
    // after the joins.
    std::vector<int> statuses(2);
    for (int i = 0; i < 2; ++i) {
        burst.emplace_back([&, i] { statuses[i] = Post(server.Port(), kLogin, "name=g1&password=1").status; });
    }
    // Both checks must be at the gate first; otherwise the extra log-in could take a free place
    // and wait there itself.
    ASSERT_TRUE(hasher.WaitForWaiting(2));
    // Hashing is full: one more log-in is told to come back instead of taking a request thread.
    const Answer busy = Post(server.Port(), kLogin, "name=g1&password=1");
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.headers.find("Retry-After")->second, "1");
    // Everything that needs no hashing is answered meanwhile.
    EXPECT_EQ(Post(server.Port(), kSet, "name=s&value=1&lifetime=1", token).status, 200);
    EXPECT_EQ(Post(server.Port(), kGet, "name=s", token).status, 200);
    EXPECT_EQ(Post(server.Port(), kList, "variables%5B%5D=s&order=s&limit=10", token).status, 200);
    EXPECT_EQ(Post(server.Port(), kDate, "", token).status, 200);
    EXPECT_EQ(Get(server.Port(), "/healthz").status, 200);

    // Opening comes before joining, since the burst threads wait for answers that the gate holds
    // back.
    hasher.Open();
    for (auto& t : burst) t.join();
    EXPECT_EQ(statuses, (std::vector<int>{200, 200}));
}

TEST(Hashing, LogsNeverCarryPasswordsTokensOrLogins) {
    std::string skip;
    auto db = TestDatabase::Make(Backend::Sqlite, &skip);
    ManualClock clock(kStart);
    TestServer server(db->Url(), clock);
    const int port = server.Port();
    const std::string login = "g-secret-login-314";
    const std::string password = "-2718281828";
    const std::string credentials = "name=" + login + "&password=" + password;
    // No account exists yet, so a failed log-in is among the logged requests too.
    Post(port, kLogin, credentials);
    Post(port, kRegister, credentials);
    const std::string token = Post(port, kLogin, credentials).json["access_token"];
    Post(port, kSet, "name=s&value=1&lifetime=1", token);
    Post(port, kList, "variables%5B%5D=s&order=s&limit=10", token);
    // Secrets where they do not belong: a query string, a wrong content type, a broken token,
    // an unknown path, a body too large.
    Post(port, kLogin + "?password=" + password + "&token=" + token, credentials);
    Post(port, kLogin, credentials, "", "text/plain");
    Post(port, kDate, "", token + "x");
    Post(port, "/api/" + token + "/" + password, credentials);
    Post(port, kRegister, credentials + "&pad=" + std::string(20000, 'x'));
    // Content-Length covers only "-271"; the remaining "8281828" arrives as stray bytes behind the
    // request.
    RawExchange(port, "POST " + kLogin + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 4\r\n" +
                          "Authorization: Bearer " + token + "\r\n\r\n" + password);

    const std::vector<std::string> lines = server.LogLines();
    // Eleven requests were sent, so an almost empty log cannot pass the loop below by having
    // nothing to search.
    ASSERT_GE(lines.size(), 10u);
    bool sawLogin = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(login), std::string::npos) << line;
        sawLogin = sawLogin || line.find("POST /api/auth/login 200") != std::string::npos;
    }
    EXPECT_TRUE(sawLogin);
}

}  // namespace
}  // namespace servertest
