#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "Clock.h"
#include "GameServer.h"
#include "GameService.h"
#include "Log.h"
#include "Passwords.h"
#include "Store.h"

namespace gameserver {

struct StackOptions {
    ServerConfig server;
    ServiceConfig service;
    StoreOptions store;
    Argon2Params argon2;
    std::size_t hashThreads = 1;
    std::size_t hashQueue = 32;
    PasswordHasher* hasher = nullptr;  // used instead of Argon2id with the settings above when set
};

// The database, the hashing threads, the service and its HTTP server, wired together and
// listening: what the program, the tests and the load generator each run.
class ServerStack {
public:
    // Throws StorageError for the database, std::runtime_error when it cannot listen.
    ServerStack(const std::string& dbUrl, const StackOptions& options, const Clock& clock, Log& log);
    ~ServerStack();
    ServerStack(const ServerStack&) = delete;
    ServerStack& operator=(const ServerStack&) = delete;

    int Port() const { return server_->Port(); }
    Store& store() { return *store_; }
    GameService& service() { return *service_; }
    GameServer& server() { return *server_; }

    // Serves in this thread until Stop(), or in a thread of its own.
    void Run() { server_->Run(); }
    void Start();
    void Stop();

private:
    std::unique_ptr<Store> store_;
    std::unique_ptr<Argon2idHasher> argon2_;
    std::unique_ptr<HashPool> hashing_;
    std::unique_ptr<GameService> service_;
    std::unique_ptr<GameServer> server_;
    std::thread runner_;
};

}  // namespace gameserver
