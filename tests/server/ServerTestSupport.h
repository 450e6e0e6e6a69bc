#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Clock.h"
#include "GameServer.h"
#include "GameService.h"
#include "Log.h"
#include "Passwords.h"
#include "ServerStack.h"
#include "Store.h"

namespace servertest {

using nlohmann::json;
using namespace gameserver;

enum class Backend { Sqlite, Postgres };
std::string BackendName(const testing::TestParamInfo<Backend>& info);

// A fresh, empty database for one test.
class TestDatabase {
public:
    // Nothing, with the reason, when the backend cannot run here.
    static std::unique_ptr<TestDatabase> Make(Backend backend, std::string* skip);
    virtual ~TestDatabase() = default;
    virtual std::string Url() const = 0;
    // Every row of every table as text, to check what the server keeps.
    virtual std::string DumpAll() = 0;
    // Runs a statement straight on the database (test set-up only).
    virtual void Exec(const std::string& sql) = 0;
};

// 2024-05-15 13:45:00 UTC: day 769 of the daily tournament.
constexpr std::int64_t kStart = 1715780700;

struct TestServerOptions {
    ServiceConfig service;
    ServerConfig server;
    // The library's cheapest Argon2id, except in the tests about hashing itself.
    Argon2Params argon2{1, 8};
    std::size_t hashThreads = 2;
    std::size_t hashQueue = 16;
    PasswordHasher* hasher = nullptr;  // replaces Argon2id when set
    StoreOptions store;                // its connection count is always 4
};

// A server on 127.0.0.1 with a free port, running in this process on a test clock.
class TestServer {
public:
    TestServer(const std::string& dbUrl, const Clock& clock, TestServerOptions options = {});

    int Port() const { return stack_->Port(); }
    GameService& Service() { return stack_->service(); }
    Store& store() { return stack_->store(); }
    std::vector<std::string> LogLines();
    void Stop() { stack_->Stop(); }

private:
    std::mutex logMutex_;
    std::vector<std::string> lines_;
    Log log_;
    std::unique_ptr<ServerStack> stack_;
};

struct Answer {
    int status = 0;  // 0: no answer
    std::string body;
    nlohmann::json json;  // null unless the body is JSON
    httplib::Headers headers;
};

// A POST as the game sends it: form content type, Accept JSON, and "Bearer <token>" when given.
Answer Post(int port, const std::string& path, const std::string& body, const std::string& token = "",
            const std::string& contentType = "application/x-www-form-urlencoded",
            const httplib::Headers& extra = {});
Answer Get(int port, const std::string& path);
// Sends bytes as they are on a new connection and returns all that comes back until the server
// closes it (requests should say "Connection: close"). The library answers nothing to a peer that
// has half-closed, so this one never does.
std::string RawExchange(int port, const std::string& bytes);
int StatusOf(const std::string& rawResponse);
// A TCP connection to 127.0.0.1:port from the given loopback address (any of 127.0.0.0/8 works
// on Linux, which lets a test be several clients); -1 when it fails.
int ConnectFrom(int port, const std::string& source = "127.0.0.1");
// Everything the peer sends until it closes, or until the time runs out.
std::string ReadAll(int fd, int seconds);

// The start of a request whose header never ends.
inline const std::string kSlowHead = "POST /api/auth/login HTTP/1.1\r\nHost: x\r\nX-Slow: ";
// A byte of header to every socket at each interval, as from clients on a hopeless line, until
// it goes out of scope.
class Trickle {
public:
    Trickle(const std::vector<int>& fds, std::chrono::milliseconds every);
    ~Trickle();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    std::thread thread_;
};

// The game's paths.
inline const std::string kRegister = "/api/auth/registration";
inline const std::string kLogin = "/api/auth/login";
inline const std::string kDate = "/api/common/get_current_date_time";
inline const std::string kGet = "/api/variable/get";
inline const std::string kSet = "/api/variable/set";
inline const std::string kChange = "/api/user/change";
inline const std::string kList = "/api/variable/get_list";

// One test database and one server, for each backend.
class ServerTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual TestServerOptions Options() { return {}; }

    int Port() const { return server_->Port(); }
    Answer Call(const std::string& path, const std::string& body, const std::string& token = "") {
        return Post(Port(), path, body, token);
    }
    // Registers and logs in as the game does; returns the token.
    std::string SignUp(const std::string& login, const std::string& password);
    // A list of the given names (the first ranks it) with the game's body.
    Answer List(const std::string& token, const std::vector<std::string>& names, int limit = 10);
    void Set(const std::string& token, const std::string& name, long long value, int lifetime = 60);

    ManualClock clock_{kStart};
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<TestServer> server_;
};

}  // namespace servertest
