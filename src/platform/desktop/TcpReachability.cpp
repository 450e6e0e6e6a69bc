/*
 * Decides whether the network is reachable by trying TCP connections until one opens or the time
 * runs out. The constructor turns URLs into host and port pairs once; Check copies them into a
 * closure, which runs AnyConnects on a detached thread or in place and posts the answer to
 * MainThread. AnyConnects resolves each host in turn and gives its addresses to Connects.
 */
#include "platform/desktop/TcpReachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

#include "platform/MainThread.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// One attempt at one address, given up at the deadline.
bool Connects(const addrinfo& a, Clock::time_point deadline) {
    // Non-blocking, so connect returns at once and poll can bound the wait.
    int fd = socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) return false;
    bool open = false;
    if (connect(fd, a.ai_addr, a.ai_addrlen) == 0) {
        open = true;
    } else if (errno == EINPROGRESS) {
        for (;;) {
            // Worked out again on each turn, so a wait interrupted by a signal resumes with the
            // time left, not the full time-out. Less than a whole millisecond counts as none.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd, POLLOUT, 0};
            int rc = poll(&p, 1, static_cast<int>(left));
            if (rc < 0 && errno == EINTR) continue;
            if (rc > 0) {
                // Writable means only that the attempt has ended; SO_ERROR tells whether it
                // succeeded, with 0 for an open connection.
                int error = 0;
                socklen_t len = sizeof error;
                open = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
            }
            break;
        }
    }
    close(fd);
    return open;
}

bool AnyConnects(const std::vector<TcpReachability::Endpoint>& endpoints, std::chrono::milliseconds timeout) {
    // One deadline covers the whole list, so time spent on an early address is taken from the
    // later ones.
    const auto deadline = Clock::now() + timeout;
    for (const auto& e : endpoints) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_ADDRCONFIG;
        addrinfo* found = nullptr;
        if (getaddrinfo(e.host.c_str(), e.port.c_str(), &hints, &found) != 0) continue;
        std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> list(found, freeaddrinfo);
        for (const addrinfo* a = found; a; a = a->ai_next) {
            if (Clock::now() >= deadline) return false;
            if (Connects(*a, deadline)) return true;
        }
    }
    return false;
}

}  // namespace

TcpReachability::TcpReachability(std::vector<std::string> urls, std::chrono::milliseconds timeout, bool onCallerThread)
    : timeout_(timeout), onCallerThread_(onCallerThread) {
    // URLs that do not parse are dropped; if none is left, Check answers false.
    for (const auto& url : urls) {
        Endpoint e;
        if (ParseEndpoint(url, e)) endpoints_.push_back(std::move(e));
    }
}

bool TcpReachability::ParseEndpoint(std::string_view url, Endpoint& out) {
    auto sep = url.find("://");
    if (sep == std::string_view::npos) return false;
    std::string_view scheme = url.substr(0, sep);
    std::string_view rest = url.substr(sep + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string_view host = rest, port;
    if (!rest.empty() && rest.front() == '[') {  // [::1]:8080
        auto close = rest.find(']');
        if (close == std::string_view::npos) return false;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
    } else if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    // Other schemes have no default, so without a port of their own they fail the next test.
    if (port.empty()) port = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
    if (host.empty() || port.empty()) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    out = {std::string(host), std::string(port)};
    return true;
}

void TcpReachability::Check(Done done) {
    if (endpoints_.empty()) {
        MainThread::Post([done = std::move(done)] {
            if (done) done(false);
        });
        return;
    }
    auto check = [endpoints = endpoints_, timeout = timeout_, done = std::move(done)]() mutable {
        bool reachable = AnyConnects(endpoints, timeout);
        MainThread::Post([done = std::move(done), reachable] {
            if (done) done(reachable);
        });
    };
    if (onCallerThread_) {
        check();
        return;
    }
    // The thread owns copies of what it uses, so it may outlive the service.
    std::thread(std::move(check)).detach();
}

}  // namespace engine
