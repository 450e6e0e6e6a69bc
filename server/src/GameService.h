#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "Clock.h"
#include "Log.h"
#include "Passwords.h"
#include "Requests.h"
#include "Store.h"

namespace gameserver {

// Attempts allowed per window; 0 means no limit.
struct RateLimits {
    int loginsPerAddressPerMinute = 30;
    int loginsPerNamePerMinute = 10;
    int registrationsPerAddressPerHour = 60;
    int registrationsPerNamePerHour = 10;
};

struct ServiceConfig {
    Limits limits;
    RateLimits rates;
    // The game logs in once per run and never renews its token, so a token must outlast the
    // longest run: thirty days covers a game left open through a whole weekly tournament and more.
    int tokenDays = 30;
    // What other players see until the player sends a nickname; the game itself starts as "Guest"
    // and sends nothing while it still is.
    std::string defaultUserName = "Guest";
    std::size_t maxVariablesPerPlayer = 1000;
};

struct Incoming {
    Route route = Route::Registration;
    std::string_view contentType;
    std::string_view body;
    std::string_view authorization;
    std::string clientAddress;  // already normalised, see ClientAddress
};

struct Reply {
    int status = 200;
    std::string body;       // JSON
    int retryAfter = 0;     // seconds, for 429 and 503
    bool challenge = false; // 401 for a missing or bad token: send WWW-Authenticate
    std::string reason;     // short text for the log; never a value from the request
};

// The seven requests, independent of HTTP.
class GameService {
public:
    GameService(Store& store, HashPool& hashing, const Clock& clock, Log& log, ServiceConfig config);

    Reply Handle(const Incoming& request);
    // Liveness and storage reachability; reads no account.
    Reply Health();
    void Purge();

    const ServiceConfig& config() const { return config_; }

private:
    Reply Dispatch(const Incoming& request);
    Reply Register(const Credentials& c, const std::string& address);
    Reply LogIn(const Credentials& c, const std::string& address);
    Reply GetVariable(std::int64_t player, const VariableRead& r);
    Reply SetVariable(std::int64_t player, const VariableWrite& w);
    Reply ChangeUser(std::int64_t player, const NicknameChange& c);
    Reply GetList(std::int64_t player, const ListRequest& l);
    Reply Date();

    // A 429 when this attempt goes over limit hits in the window; nothing when it is allowed.
    std::optional<Reply> OverLimit(const std::string& bucket, int limit, std::int64_t window);
    std::optional<std::int64_t> TokenOwner(const std::string& token);

    Store& store_;
    HashPool& hashing_;
    const Clock& clock_;
    Log& log_;
    ServiceConfig config_;
    // Unknown logins are checked against this, so they take as long as a wrong password.
    std::string decoyHash_;

    // Tokens never change once issued and the server never revokes one, so a token the database
    // knew stays good: remembering it for a while saves a query per request.
    struct KnownToken {
        std::int64_t player;
        std::int64_t goodUntil;  // the token's expiry, or the next re-read if sooner
    };
    std::mutex tokensMutex_;
    std::unordered_map<std::string, KnownToken> knownTokens_;  // by digest
};

// The address rate limits count: the peer, or with a trusted proxy in front, the last address that
// proxy put in X-Forwarded-For. IPv6 addresses count by their /64, since one subscriber holds a
// whole /64. Empty when nothing parses.
std::string ClientAddress(std::string_view peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies);
std::string NormaliseAddress(std::string_view address);

}  // namespace gameserver
