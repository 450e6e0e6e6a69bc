#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "GameService.h"
#include "Log.h"

namespace gameserver {

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::string tlsCert;
    std::string tlsKey;
    // Threads that run requests once they are read: they wait on the database and on hashing.
    // Sockets are served apart, by a few event-loop threads, however many are open.
    std::size_t threads = 64;
    std::vector<std::string> trustedProxies;  // normalised addresses
    bool accessLog = true;
    std::size_t maxBodyBytes = 8192;
    std::size_t maxHeaderBytes = 16384;  // request line and header fields together
    // From the connection (or, on a kept-alive one, the request's first byte) to the whole request,
    // however slowly it trickles in; the same bound again for writing the answer.
    int requestTimeoutSeconds = 10;
    int keepAliveSeconds = 2;  // idle wait for the next request on a kept-alive connection
    std::size_t maxConnections = 10000;
    // Open connections one address (IPv6: one /64) may hold; trusted proxies are not counted. 0: no limit.
    std::size_t maxConnectionsPerAddress = 32;
    // On Stop, a request already arriving gets at most this long to finish; idle connections close at once.
    int stopGraceSeconds = 3;
    int purgeIntervalSeconds = 600;  // 0: never purge on a timer
};

// The HTTP(S) front of a GameService: the seven POST paths and GET /healthz, JSON errors for
// everything else, and an access log of address, method, route, status and time.
class GameServer {
public:
    GameServer(const ServerConfig& config, GameService& service, Log& log);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the listening socket; false with the reason when it cannot (or the TLS files are bad).
    bool Bind(std::string* error);
    int Port() const;
    bool Tls() const;

    // Serves until Stop(); returns once the requests in flight have been answered.
    void Run();
    // From any other thread; returns when Run() has finished (at once if Run never started).
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gameserver
