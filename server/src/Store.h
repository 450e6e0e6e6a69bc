#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gameserver {

// The database failed or could not be reached. Its text never holds a request's values.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredPlayer {
    std::int64_t id = 0;
    std::string passwordHash;
};

struct NewPlayer {
    std::string login;
    std::string publicId;
    std::string passwordHash;
    std::string userName;
    std::int64_t now = 0;
};

struct StoredVariable {
    std::int64_t value = 0;
    int lifetime = 0;
};

struct RankedPlayer {
    std::int64_t playerId = 0;
    std::string login;
    std::string publicId;
    std::string userName;
    // One entry per requested name, in request order; empty where the player has no such variable.
    std::vector<std::optional<std::int64_t>> values;
    std::int64_t writeSeq = 0;
};

// Everything the server keeps. All of it lives in the database, so any number of servers on one
// PostgreSQL database answer alike. Times are seconds since the epoch, always passed in by the
// caller: the database's own clock is never read.
class Store {
public:
    virtual ~Store() = default;

    virtual std::string_view Kind() const = 0;
    virtual int SchemaVersion() = 0;
    virtual void Ping() = 0;

    virtual std::optional<StoredPlayer> FindPlayer(const std::string& login) = 0;
    // Inserts the player unless the login is taken; either way returns the player stored under the
    // login, and *created says which.
    virtual StoredPlayer CreatePlayer(const NewPlayer& player, bool* created) = 0;
    virtual void SetPasswordHash(std::int64_t playerId, const std::string& hash) = 0;

    virtual void AddToken(const std::string& tokenHash, std::int64_t playerId, std::int64_t expiresAt) = 0;
    struct TokenRow {
        std::int64_t playerId = 0;
        std::int64_t expiresAt = 0;
    };
    // The token's player and expiry, if the token exists and is still valid at now.
    virtual std::optional<TokenRow> TokenOwner(const std::string& tokenHash, std::int64_t now) = 0;

    virtual std::optional<StoredVariable> GetVariable(std::int64_t playerId, const std::string& name,
                                                      std::int64_t now) = 0;
    // Writes the variable, which then lives lifetimeDays days from now. False, with nothing written,
    // when it would be a new variable and the player already has maxVariables live ones.
    virtual bool SetVariable(std::int64_t playerId, const std::string& name, std::int64_t value, int lifetimeDays,
                             std::int64_t now, std::size_t maxVariables) = 0;
    virtual void SetUserName(std::int64_t playerId, const std::string& userName) = 0;

    // Up to limit players holding names[order], highest value first and, among equal values, the
    // earlier write first.
    virtual std::vector<RankedPlayer> TopList(const std::vector<std::string>& names, std::size_t order, int limit,
                                              std::int64_t now) = 0;

    // Counts one hit in the bucket's window that starts at windowStart (an older window restarts at
    // 1) and returns the hits counted in this window.
    virtual std::int64_t CountHit(const std::string& bucket, std::int64_t windowStart) = 0;

    // Deletes expired tokens and variables, and rate buckets whose window started before bucketsBefore.
    virtual void Purge(std::int64_t now, std::int64_t bucketsBefore) = 0;

    // The database's plan for the TopList query, for the load report and the index check.
    virtual std::string ExplainTopList(const std::vector<std::string>& names, std::size_t order, int limit,
                                       std::int64_t now) = 0;
    // Load-test support: adds count players that cannot log in, each holding every one of
    // `variables` with a pseudo-random value and a 60-day lifetime.
    virtual void AddSyntheticPlayers(std::int64_t count, const std::vector<std::string>& variables,
                                     std::int64_t now) = 0;
};

struct StoreOptions {
    // PostgreSQL connections, or SQLite reading connections (SQLite writes through one connection).
    std::size_t connections = 16;
    int busyTimeoutMs = 5000;
    // PostgreSQL: the longest wait to connect, for a free connection or for an answer; past it the
    // request fails with StorageError (503), so a database that hangs cannot hang the server.
    int timeoutMs = 2000;
};

// "sqlite:PATH" or a libpq URI ("postgresql://..." or "postgres://..."). Opens the database and
// brings its schema to the current version. Throws StorageError.
std::unique_ptr<Store> OpenStore(std::string_view url, const StoreOptions& options = {});
// The part of a --db value safe to log: the kind and, for SQLite, the path; never a password.
std::string DescribeStoreUrl(std::string_view url);

// Version of the schema this server creates and expects.
constexpr int kSchemaVersion = 1;

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, const StoreOptions& options);
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, const StoreOptions& options);

}  // namespace gameserver
