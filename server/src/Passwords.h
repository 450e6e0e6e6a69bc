#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Workers.h"

namespace gameserver {

struct Argon2Params {
    std::uint64_t passes = 2;
    std::size_t memoryKiB = 19 * 1024;
};

// OWASP's floor for Argon2id: 19 MiB, two passes, one lane.
constexpr Argon2Params kMinimumArgon2{2, 19 * 1024};

class PasswordHasher {
public:
    virtual ~PasswordHasher() = default;
    virtual std::string Hash(std::string_view password) = 0;
    // Constant time in the comparison.
    virtual bool Verify(const std::string& hash, std::string_view password) = 0;
    // True when the hash was made with other settings than the current ones.
    virtual bool NeedsRehash(const std::string& hash) = 0;
};

// libsodium's crypto_pwhash_str with Argon2id.
class Argon2idHasher final : public PasswordHasher {
public:
    explicit Argon2idHasher(Argon2Params params);
    std::string Hash(std::string_view password) override;
    bool Verify(const std::string& hash, std::string_view password) override;
    bool NeedsRehash(const std::string& hash) override;

private:
    Argon2Params params_;
};

// Every hashing pool slot is taken: the caller answers "busy" instead of queueing without end.
class HashPoolBusy : public std::runtime_error {
public:
    HashPoolBusy() : std::runtime_error("password hashing is busy") {}
};

// Argon2id runs on these few threads, not on the request threads. At most maxPending hashes wait
// or run at once, so a burst of log-ins holds at most that many request threads and the rest keep
// answering everything else.
class HashPool {
public:
    HashPool(PasswordHasher& hasher, std::size_t threads, std::size_t maxPending);
    ~HashPool();
    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    // Both wait for the result; they throw HashPoolBusy when the pool is full.
    std::string Hash(std::string password);
    bool Verify(std::string hash, std::string password);
    bool NeedsRehash(const std::string& hash) { return hasher_.NeedsRehash(hash); }
    // Whether a job would be taken now; a later call may still find the pool full.
    bool HasRoom();

private:
    void Run(std::function<void()> job);

    PasswordHasher& hasher_;
    std::size_t maxPending_;
    std::mutex mutex_;
    std::size_t pending_ = 0;
    Workers workers_;  // last: its threads stop before the rest goes
};

// 32 bytes from the system's random source, unpadded base64url (43 characters).
std::string NewToken();
// What the database keeps of a token: its SHA-256, in hex. Tokens are random, so no salt is needed.
std::string TokenDigest(std::string_view token);
// The stable, opaque id other players see instead of a login: 16 random bytes in hex.
std::string NewPublicId();

}  // namespace gameserver
