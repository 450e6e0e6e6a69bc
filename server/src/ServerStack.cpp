/*
 * Wires the stack in dependency order, since each part holds on to the ones built before it, and
 * leaves serving to the caller's thread or to one started here.
 */
#include "ServerStack.h"

#include <stdexcept>

namespace gameserver {

ServerStack::ServerStack(const std::string& dbUrl, const StackOptions& options, const Clock& clock, Log& log)
    : store_(OpenStore(dbUrl, options.store)) {
    PasswordHasher* hasher = options.hasher;
    if (!hasher) {
        argon2_ = std::make_unique<Argon2idHasher>(options.argon2);
        hasher = argon2_.get();
    }
    hashing_ = std::make_unique<HashPool>(*hasher, options.hashThreads, options.hashQueue);
    service_ = std::make_unique<GameService>(*store_, *hashing_, clock, log, options.service);
    server_ = std::make_unique<GameServer>(options.server, *service_, log);
    std::string error;
    // Binding during construction reports a listening failure to the creator before any serving
    // thread exists.
    if (!server_->Bind(&error)) throw std::runtime_error(error);
}

ServerStack::~ServerStack() { Stop(); }

void ServerStack::Start() {
    runner_ = std::thread([this] { server_->Run(); });
}

void ServerStack::Stop() {
    server_->Stop();
    // Not joinable when Start was never called or an earlier Stop already joined, so repeated
    // stops pass through.
    if (runner_.joinable()) runner_.join();
}

}  // namespace gameserver
