#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameService.h"
#include "Log.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace gameserver {

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    std::string tlsCert;
    std::string tlsKey;
    std::size_t threads = 64;
    std::vector<std::string> trustedProxies;  // normalised addresses
    bool accessLog = true;
    std::size_t maxBodyBytes = 8192;
    int readTimeoutSeconds = 5;
    int keepAliveSeconds = 2;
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
    int Port() const { return port_; }
    bool Tls() const { return !config_.tlsCert.empty(); }

    // Serves until Stop(); returns once the requests in flight have been answered.
    void Run();
    // From any other thread; returns when Run() has finished (at once if Run never started).
    void Stop();

private:
    void Routes();
    void Serve(Route route, const httplib::Request& req, httplib::Response& res);
    void Janitor();

    ServerConfig config_;
    GameService& service_;
    Log& log_;
    std::unique_ptr<httplib::Server> http_;
    int port_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool running_ = false;
    bool finished_ = false;
    std::thread janitor_;
};

}  // namespace gameserver
