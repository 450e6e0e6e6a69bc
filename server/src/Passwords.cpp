/*
 * Hashes passwords with libsodium's Argon2id and makes the random tokens, token digests and public
 * ids. HashPool::Hash and HashPool::Verify hand their work to Run, which claims a slot under the
 * mutex, posts the job to a worker thread and blocks the caller until it ends. The mutex guards
 * only the count of pending jobs, never the hashing itself.
 */
#include "Passwords.h"

#include <sodium.h>

#include <algorithm>
#include <future>
#include <memory>

namespace gameserver {

Argon2idHasher::Argon2idHasher(Argon2Params params) : params_(params) {}

std::string Argon2idHasher::Hash(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    // The setting is in KiB and libsodium wants bytes: 19456 KiB becomes 19922944. The salt and
    // settings end up inside the returned string, so Verify needs no params_.
    if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), params_.passes,
                                   params_.memoryKiB * std::size_t(1024)) != 0) {
        throw std::runtime_error("out of memory for Argon2id");
    }
    return out;
}

bool Argon2idHasher::Verify(const std::string& hash, std::string_view password) {
    return crypto_pwhash_argon2id_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool Argon2idHasher::NeedsRehash(const std::string& hash) {
    return crypto_pwhash_argon2id_str_needs_rehash(hash.c_str(), params_.passes,
                                                   params_.memoryKiB * std::size_t(1024)) != 0;
}

HashPool::HashPool(PasswordHasher& hasher, std::size_t threads, std::size_t maxPending)
    : hasher_(hasher), maxPending_(std::max<std::size_t>(1, maxPending)), workers_(std::max<std::size_t>(1, threads)) {}

HashPool::~HashPool() { workers_.Stop(); }

void HashPool::Run(std::function<void()> job) {
    // Shared, so the task outlives the wake-up of the waiting caller.
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(job));
    std::future<void> done = task->get_future();
    {
        // Checked and counted under one lock, so two callers can't both take the last slot. A full
        // pool throws before anything is posted.
        std::lock_guard lock(mutex_);
        if (pending_ >= maxPending_) throw HashPoolBusy();
        ++pending_;
    }
    workers_.Post([this, task] {
        (*task)();
        std::lock_guard lock(mutex_);
        --pending_;
    });
    // Rethrows here whatever the job threw on the worker thread.
    done.get();
}

bool HashPool::HasRoom() {
    std::lock_guard lock(mutex_);
    return pending_ < maxPending_;
}

std::string HashPool::Hash(std::string password) {
    std::string hash;
    // Capturing locals by reference works because Run returns only after the job has finished with
    // them.
    Run([&] { hash = hasher_.Hash(password); });
    sodium_memzero(password.data(), password.size());
    return hash;
}

bool HashPool::Verify(std::string hash, std::string password) {
    bool ok = false;
    Run([&] { ok = hasher_.Verify(hash, password); });
    sodium_memzero(password.data(), password.size());
    return ok;
}

std::string NewToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 43 characters and the terminating NUL.
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(bytes, sizeof bytes);
    return text;
}

std::string TokenDigest(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string NewPublicId() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[33];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

}  // namespace gameserver
