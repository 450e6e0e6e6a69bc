// What clients do with their connections: trickle, hold many, pipeline, send what no parser
// should take. The server keeps answering everyone else.
#include <sys/socket.h>
#include <unistd.h>

#include "ServerTestSupport.h"

namespace servertest {
namespace {

// Drives the server over raw sockets from several loopback addresses and fixes what slow,
// numerous, pipelined or unreadable requests get back and what is logged about them. A test first
// calls Start, which builds the database and then the server on it, and afterwards judges the
// status line of the bytes that come back. Connections that must stay open are kept in a Sockets,
// whose destructor closes them even when a failed ASSERT leaves the test early.
struct Sockets {
    std::vector<int> fds;
    ~Sockets() {
        for (int fd : fds) close(fd);
    }
};

// MSG_NOSIGNAL turns a write to a closed connection into a failed check instead of a SIGPIPE that
// would end the test process. A failed ASSERT returns from this helper only, so the calling test
// goes on.
void SendAll(int fd, const std::string& bytes) {
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

class Connections : public testing::Test {
protected:
    void Start(TestServerOptions options = {}) {
        std::string skip;
        db_ = TestDatabase::Make(Backend::Sqlite, &skip);
        server_ = std::make_unique<TestServer>(db_->Url(), clock_, options);
    }
    int Port() const { return server_->Port(); }

    ManualClock clock_{kStart};
    std::unique_ptr<TestDatabase> db_;
    // Declared after the clock and the database so that it is destroyed before them, since it is
    // built on both.
    std::unique_ptr<TestServer> server_;
};

TEST_F(Connections, TricklingClientsNeitherLockOthersOutNorStay) {
    TestServerOptions o;
    o.server.requestTimeoutSeconds = 2;
    Start(o);  // 16 request threads
    // Must stay above trickle: locals are destroyed in reverse order, so the trickling ends before
    // the descriptors it writes to are closed.
    Sockets slow;
    for (int i = 0; i < 100; ++i) {
        const int fd = ConnectFrom(Port(), "127.0.0." + std::to_string(2 + i % 4));
        ASSERT_GE(fd, 0);
        slow.fds.push_back(fd);
        SendAll(fd, kSlowHead);
    }
    // One byte every 250 ms makes about eight within the 2 s deadline, so a timeout that started
    // again with each byte would not fire.
    Trickle trickle(slow.fds, std::chrono::milliseconds(250));

    // A player signs in meanwhile.
    EXPECT_EQ(Get(Port(), "/healthz").status, 200);
    EXPECT_EQ(Post(Port(), kRegister, "name=g1&password=1").status, 200);
    EXPECT_EQ(Post(Port(), kLogin, "name=g1&password=1").status, 200);

    // Each trickling request is cut off at its deadline, however steadily bytes keep coming.
    for (int fd : slow.fds) EXPECT_EQ(StatusOf(ReadAll(fd, 8)), 408);
}

TEST_F(Connections, AnAddressHoldsFewConnectionsUnlessItIsATrustedProxy) {
    TestServerOptions o;
    o.server.maxConnectionsPerAddress = 3;
    o.server.trustedProxies = {"127.0.0.1"};
    Start(o);
    const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    Sockets held;
    // These three send nothing and still use up the limit of 3: open connections count, not
    // requests.
    for (int i = 0; i < 3; ++i) held.fds.push_back(ConnectFrom(Port(), "127.0.0.2"));
    // Connecting still succeeds over the limit; the 503 then arrives without a request having been
    // sent.
    const int over = ConnectFrom(Port(), "127.0.0.2");
    ASSERT_GE(over, 0);
    const std::string refused = ReadAll(over, 5);
    close(over);
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos);
    // The line is written once the refusal is sent, maybe a moment after the answer arrives.
    const std::string line = "refused 1 connections over --max-connections or --max-connections-per-address";
    bool logged = false;
    for (int attempt = 0; attempt < 200 && !logged; ++attempt) {
        const auto lines = server_->LogLines();
        logged = std::find(lines.begin(), lines.end(), line) != lines.end();
        if (!logged) usleep(10000);
    }
    EXPECT_TRUE(logged);

    // Another address is not affected, nor is the proxy, which speaks for many clients.
    const int other = ConnectFrom(Port(), "127.0.0.3");
    SendAll(other, health);
    EXPECT_EQ(StatusOf(ReadAll(other, 5)), 200);
    close(other);
    // Six connections are twice the limit of 3, and the Get below needs one more.
    for (int i = 0; i < 6; ++i) held.fds.push_back(ConnectFrom(Port(), "127.0.0.1"));
    EXPECT_EQ(Get(Port(), "/healthz").status, 200);

    // A connection that ends frees its place.
    close(held.fds[0]);
    // Without this, the destructor would close the same number again, which by then may belong to
    // a newer connection.
    held.fds.erase(held.fds.begin());
    int status = 0;
    // The server may notice the closed connection a little later, so a refusal is retried up to 50
    // times, 20 ms apart.
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        const int again = ConnectFrom(Port(), "127.0.0.2");
        // Not SendAll: a refused connection may already be closed, and a failed send must lead to
        // another attempt, not to a failed test.
        send(again, health.data(), health.size(), MSG_NOSIGNAL);
        status = StatusOf(ReadAll(again, 5));
        close(again);
        if (status != 200) usleep(20000);
    }
    EXPECT_EQ(status, 200);
}

TEST_F(Connections, PipelinedRequestsAreAnsweredInOrder) {
    Start();
    const int fd = ConnectFrom(Port());
    // All three requests leave in one send. The body is exactly 18 bytes, so the next request
    // starts right behind its last character; a miscounted length would spoil the third answer.
    // Only the last request asks to close, which ends ReadAll.
    SendAll(fd,
            "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"
            "POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "Content-Length: 18\r\n\r\nname=g9&password=1"
            "GET /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const std::string answers = ReadAll(fd, 5);
    close(fd);
    const std::size_t health = answers.find("HTTP/1.1 200");
    const std::size_t login = answers.find("HTTP/1.1 401");
    const std::size_t nowhere = answers.find("HTTP/1.1 404");
    ASSERT_NE(health, std::string::npos) << answers;
    ASSERT_NE(login, std::string::npos) << answers;
    ASSERT_NE(nowhere, std::string::npos) << answers;
    EXPECT_LT(health, login);
    EXPECT_LT(login, nowhere);
}

TEST_F(Connections, AmbiguousBodyLengthsAreRefused) {
    Start();
    const std::string body = "name=g9&password=1";
    const std::pair<std::string, int> cases[] = {
        {"Content-Length: 18\r\nContent-Length: 19\r\n", 400},
        {"Content-Length: 18, 19\r\n", 400},
        {"Content-Length: 18\r\nTransfer-Encoding: chunked\r\n", 400},
        // The same length twice is one length (RFC 9112, 6.3): an ordinary unknown log-in.
        {"Content-Length: 18\r\nContent-Length: 18\r\n", 401},
    };
    // The extra x makes 19 bytes available, so both 18 and 19 could be read in full. A refusal
    // therefore comes from the conflict, not from waiting for a missing byte.
    for (const auto& [headers, status] : cases) {
        const std::string answer = RawExchange(Port(), "POST " + kLogin + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                                                           "Content-Type: application/x-www-form-urlencoded\r\n" +
                                                           headers + "\r\n" + body + "x");
        EXPECT_EQ(StatusOf(answer), status) << headers << answer;
    }
}

TEST_F(Connections, RequestsThatCannotBeReadAreLoggedWithTheirAddress) {
    TestServerOptions o;
    o.server.requestTimeoutSeconds = 1;
    Start(o);
    const std::pair<std::string, std::string> cases[] = {
        {"127.0.0.7", "GARBAGE\r\n\r\n"},
        {"127.0.0.8", "POST /api/auth/login HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'h') + "\r\n\r\n"},
        {"127.0.0.9", "POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 50\r\n\r\nname="},
    };
    for (const auto& [from, bytes] : cases) {
        const int fd = ConnectFrom(Port(), from);
        SendAll(fd, bytes);
        const int status = StatusOf(ReadAll(fd, 5));
        close(fd);
        EXPECT_GE(status, 400) << from;
        bool logged = false;
        for (const std::string& line : server_->LogLines()) {
            const bool fromThere = line.rfind(from + " ", 0) == 0;
            logged = logged || (fromThere && line.find(" " + std::to_string(status) + " ") != std::string::npos);
        }
        EXPECT_TRUE(logged) << from << " " << status;
    }
    const auto lines = server_->LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "127.0.0.8 POST /api/auth/login 431 -"), lines.end());
}

}  // namespace
}  // namespace servertest
