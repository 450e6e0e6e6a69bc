#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Reachability.h"

namespace engine {

// Reachable when a TCP connection to the host and port of one of the addresses opens within the
// time-out. Runs on a worker thread of its own and sends nothing over the connection.
class TcpReachability : public Reachability {
public:
    // With `onCallerThread`, the check runs where it is asked for (off-screen runs, which play in
    // simulated time: there it takes no time at all, so their pictures never depend on how fast
    // the machine's network answers). The answer still comes through the main-thread queue.
    TcpReachability(std::vector<std::string> urls, std::chrono::milliseconds timeout, bool onCallerThread = false);
    void Check(Done done) override;

    struct Endpoint {
        std::string host;
        std::string port;
    };
    // "http://example.com:8080/path" -> example.com, 8080; the scheme's port when none is given
    // (80 for http, 443 for https); nothing for an address without a host.
    static bool ParseEndpoint(std::string_view url, Endpoint& out);

private:
    std::vector<Endpoint> endpoints_;
    std::chrono::milliseconds timeout_;
    bool onCallerThread_;
};

}  // namespace engine
