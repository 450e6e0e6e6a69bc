// The desktop's reachability check and release feed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/MainThread.h"
#include "platform/desktop/ReleaseFeedUpdateService.h"
#include "platform/desktop/TcpReachability.h"

using namespace std::chrono_literals;

namespace {

// A listening socket on 127.0.0.1; closed, its port refuses connections.
class Listener {
public:
    // The address is zeroed, so bind gets port 0 and the system picks a free one; getsockname then
    // reads back which it was. Calling listen is enough for clients to connect, since the system
    // completes the handshake without an accept.
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        listen(fd_, 4);
        port_ = ntohs(addr.sin_port);
    }
    ~Listener() { Close(); }
    // Setting fd_ to -1 lets the destructor run after an explicit Close without closing a
    // descriptor number that may have been reused. port_ is kept, so Url still names the closed
    // port.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    std::string Url(const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/config";
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Starts a check and pumps the main thread's queue until the answer arrives or five seconds pass.
// The result is empty on a timeout, which the caller's comparison with a bool treats as unequal to
// both true and false.
std::optional<bool> Check(engine::Reachability& r) {
    std::optional<bool> answer;
    std::thread::id on;
    r.Check([&](bool reachable) {
        answer = reachable;
        on = std::this_thread::get_id();
    });
    EXPECT_FALSE(answer) << "never answered on the caller's stack";
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        // The answer is delivered through this queue, so without draining it here the loop would
        // run to its deadline. It is also why the callback must report this thread's id.
        engine::MainThread::Drain();
        std::this_thread::sleep_for(1ms);
    }
    if (answer) EXPECT_EQ(on, std::this_thread::get_id());
    return answer;
}

}  // namespace

TEST(Reachability, AConnectionToOneOfTheConfiguredHostsMakesTheRunOnline) {
    Listener open;
    Listener closed;
    std::string refused = closed.Url();
    closed.Close();
    // One host that accepts is enough, even after another has refused. An empty list and a list of
    // unusable addresses both answer false instead of leaving the caller waiting.
    struct Case {
        std::vector<std::string> urls;
        bool reachable;
    } cases[] = {
        {{open.Url()}, true},
        {{refused}, false},
        {{refused, open.Url()}, true},
        {{}, false},
        {{"not an address", "http://"}, false},
    };
    for (const Case& c : cases) {
        // The 1s given here is well below the five seconds that Check waits.
        engine::TcpReachability r(c.urls, 1s);
        EXPECT_EQ(Check(r), c.reachable) << (c.urls.empty() ? "(none)" : c.urls.back());
    }
}

TEST(Reachability, EndpointsOfAddresses) {
    // A null host marks an address that must be rejected. Otherwise the scheme supplies a missing
    // port, 80 for http and 443 for https; the user part is dropped, and an IPv6 host loses its
    // brackets.
    struct Case {
        const char* url;
        const char* host;
        const char* port;
    } cases[] = {
        {"http://example.com/config.json", "example.com", "80"},
        {"https://example.com", "example.com", "443"},
        {"http://127.0.0.1:8080", "127.0.0.1", "8080"},
        {"https://user:pw@cfg.example.org:8443/a?b#c", "cfg.example.org", "8443"},
        {"http://[::1]:9000/x", "::1", "9000"},
        {"ftp://example.com", nullptr, nullptr},
        {"http://:80", nullptr, nullptr},
        {"http://host:80x", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        engine::TcpReachability::Endpoint e;
        bool ok = engine::TcpReachability::ParseEndpoint(c.url, e);
        EXPECT_EQ(ok, c.host != nullptr) << c.url;
        // The test on c.host keeps a null pointer out of the comparisons when an address is
        // accepted by mistake.
        if (ok && c.host) {
            EXPECT_EQ(e.host, c.host) << c.url;
            EXPECT_EQ(e.port, c.port) << c.url;
        }
    }
}

TEST(ReleaseFeed, TheNewestVersionCodeAgainstTheRunningOne) {
    using engine::ReleaseFeedUpdateService;
    // The code is major * 10000 + minor * 100 + patch, so 1.2.3 gives 10203, and a missing patch
    // counts as 0. A minor of 200 would spill into the major part and make 1.200.0 equal to 3.0.0,
    // so it gives 0, as unreadable text does.
    EXPECT_EQ(ReleaseFeedUpdateService::VersionCode("0.1.0"), 100);
    EXPECT_EQ(ReleaseFeedUpdateService::VersionCode("1.2.3"), 10203);
    EXPECT_EQ(ReleaseFeedUpdateService::VersionCode("2.0"), 20000);
    EXPECT_EQ(ReleaseFeedUpdateService::VersionCode("banana"), 0);
    EXPECT_EQ(ReleaseFeedUpdateService::VersionCode("1.200.0"), 0);

    engine::AppUpdateInfo info;
    std::string error;
    // 200 is above the running code 100, so an update is available. The feed does not mention
    // immediateAllowed, which then counts as true.
    ASSERT_TRUE(ReleaseFeedUpdateService::ParseFeed(
        R"({"versionCode": 200, "version": "0.2.0", "url": "https://example.com/sudoku/0.2.0", "priority": 3})", 100, info,
        &error));
    EXPECT_EQ(info.availability, engine::UpdateAvailability::Available);
    EXPECT_EQ(info.availableVersionCode, 200);
    EXPECT_EQ(info.versionName, "0.2.0");
    EXPECT_EQ(info.pageUrl, "https://example.com/sudoku/0.2.0");
    EXPECT_EQ(info.updatePriority, 3);
    EXPECT_TRUE(info.immediateAllowed);
    // The same info is filled again, so the empty pageUrl also shows that the address from the
    // first feed was not left behind. An unusable address does not make the feed itself fail, and
    // a code equal to the running one is no update.
    ASSERT_TRUE(ReleaseFeedUpdateService::ParseFeed(
        R"({"versionCode": 100, "immediateAllowed": false, "url": "file:///etc/passwd"})", 100, info, &error));
    EXPECT_EQ(info.availability, engine::UpdateAvailability::NotAvailable);
    EXPECT_FALSE(info.immediateAllowed);
    EXPECT_EQ(info.pageUrl, "") << "only a web address is handed to the browser";
    // A code given as a string or below zero is refused just like text that is not an object.
    for (const char* bad : {"", "[]", R"({"versionCode": "200"})", R"({"versionCode": -1})", "{{"})
        EXPECT_FALSE(ReleaseFeedUpdateService::ParseFeed(bad, 100, info, &error)) << bad;
}
