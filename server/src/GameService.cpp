/*
 * Answers the game's calls independently of HTTP: a route, body and client address go in, a status
 * with a JSON body comes out. Handle wraps Dispatch and turns a full hash pool or a storage
 * failure into a 503. Dispatch sends registration and log-in through rate limits and password
 * hashing, and the other routes through a bearer token that TokenOwner resolves to a player id.
 * Accounts, variables, rate counts and token digests live in the Store; the object's own changing
 * state is the token cache, guarded by tokensMutex_. ClientAddress and NormaliseAddress produce
 * the address strings that the rate limits use as keys.
 */
#include "GameService.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

namespace gameserver {

namespace {

// Keys in the order of the game's records.
using json = nlohmann::ordered_json;

// Bytes that are not valid UTF-8 come out as the replacement character. With the library's default
// handler dump would throw instead, and Handle does not catch that exception.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

Reply Json(int status, const json& body, std::string reason = {}) {
    Reply r;
    r.status = status;
    r.body = Dump(body);
    r.reason = std::move(reason);
    return r;
}

Reply Failure(int status, const std::string& error) {
    return Json(status, json{{"result", false}, {"error", error}}, error);
}

Reply Success() { return Json(200, json{{"result", true}}); }

}  // namespace

GameService::GameService(Store& store, HashPool& hashing, const Clock& clock, Log& log, ServiceConfig config)
    : store_(store), hashing_(hashing), clock_(clock), log_(log), config_(std::move(config)) {
    // Hashes a random token that is given to nobody, once, so LogIn has a real hash to verify
    // against when the login is unknown.
    decoyHash_ = hashing_.Hash(NewToken());
}

// Only these two exception types become replies; anything else passes through to the caller. The
// storage error's own text goes to the log, while the client gets a fixed phrase.
Reply GameService::Handle(const Incoming& request) {
    try {
        return Dispatch(request);
    } catch (const HashPoolBusy&) {
        Reply r = Failure(503, "busy, try again");
        r.retryAfter = 1;
        return r;
    } catch (const StorageError& e) {
        log_.Line(std::string("storage error on ") + std::string(PathOf(request.route)) + ": " + e.what());
        Reply r = Failure(503, "storage unavailable");
        r.retryAfter = 5;
        return r;
    }
}

// Token-free routes are parsed at once, the others only after their token is accepted, so a bad
// token with a bad body gets 401 and not the parse error. Each std::get relies on ParseCall
// returning the alternative that belongs to the route; a mismatch would throw past Handle.
Reply GameService::Dispatch(const Incoming& request) {
    if (!NeedsToken(request.route)) {
        ParsedCall parsed = ParseCall(request.route, request.contentType, request.body, config_.limits);
        if (!parsed.call) return Failure(parsed.status, parsed.error);
        // Told to come back before anything is counted, so a busy answer costs no rate allowance.
        if (!hashing_.HasRoom()) throw HashPoolBusy();
        const auto& credentials = std::get<Credentials>(*parsed.call);
        return request.route == Route::Login ? LogIn(credentials, request.clientAddress)
                                             : Register(credentials, request.clientAddress);
    }

    // The token first: without one, nothing about the request is looked at.
    const std::optional<std::string> token = BearerToken(request.authorization);
    std::optional<std::int64_t> player;
    if (token) player = TokenOwner(*token);
    if (!player) {
        Reply r = Failure(401, token ? "unknown or expired token" : "missing or malformed bearer token");
        r.challenge = true;
        return r;
    }
    ParsedCall parsed = ParseCall(request.route, request.contentType, request.body, config_.limits);
    if (!parsed.call) return Failure(parsed.status, parsed.error);
    const Call& call = *parsed.call;
    switch (request.route) {
        case Route::CurrentDateTime: return Date();
        case Route::GetVariable: return GetVariable(*player, std::get<VariableRead>(call));
        case Route::SetVariable: return SetVariable(*player, std::get<VariableWrite>(call));
        case Route::ChangeUser: return ChangeUser(*player, std::get<NicknameChange>(call));
        case Route::GetList: return GetList(*player, std::get<ListRequest>(call));
        default: break;
    }
    return Failure(404, "no such path");
}

// Looks in the cache first, then in the store. The map is keyed by digest, so the token itself is
// not kept in memory here. The lock is dropped during the store query so that a slow database does
// not hold up cached tokens; two threads may then miss together and both query, and the later
// write simply replaces the earlier one.
std::optional<std::int64_t> GameService::TokenOwner(const std::string& token) {
    constexpr std::size_t kMaxKnown = 100000;
    // Re-read after this long, so a token row an operator deletes stops working within minutes.
    constexpr std::int64_t kRecheckSeconds = 300;
    const std::string digest = TokenDigest(token);
    const std::int64_t now = clock_.Now();
    {
        std::lock_guard lock(tokensMutex_);
        auto it = knownTokens_.find(digest);
        if (it != knownTokens_.end()) {
            if (now < it->second.goodUntil) return it->second.player;
            knownTokens_.erase(it);
        }
    }
    const auto row = store_.TokenOwner(digest, now);
    if (!row) return std::nullopt;
    std::lock_guard lock(tokensMutex_);
    // A full cache is emptied rather than trimmed, which bounds memory without tracking age; the
    // cost is one store query for each token when it is next used.
    if (knownTokens_.size() >= kMaxKnown) knownTokens_.clear();
    // With now at 1000, a token expiring at 5000 is trusted from memory until 1300, and one
    // expiring at 1100 only until 1100, so caching never extends a token's life.
    knownTokens_[digest] = {row->playerId, std::min(row->expiresAt, now + kRecheckSeconds)};
    return row->playerId;
}

// Counts in fixed windows aligned to multiples of the window length. At now = 7250 with a window
// of 3600, start is 7200 and a refused caller is told to wait 7200 + 3600 - 7250 = 3550 seconds. A
// count equal to the limit still passes. A limit of zero or less returns before the store is
// touched.
std::optional<Reply> GameService::OverLimit(const std::string& bucket, int limit, std::int64_t window) {
    if (limit <= 0) return std::nullopt;
    const std::int64_t now = clock_.Now();
    const std::int64_t start = now - now % window;
    if (store_.CountHit(bucket, start) <= limit) return std::nullopt;
    Reply r = Failure(429, "too many attempts, try again later");
    r.retryAfter = int(std::max<std::int64_t>(1, start + window - now));
    return r;
}

Reply GameService::Register(const Credentials& c, const std::string& address) {
    const RateLimits& rates = config_.rates;
    // The address is checked before the name, so an attempt refused for its address adds nothing
    // to the name's count.
    if (auto r = OverLimit("registration:address:" + address, rates.registrationsPerAddressPerHour, 3600)) return *r;
    if (auto r = OverLimit("registration:name:" + c.name, rates.registrationsPerNamePerHour, 3600)) return *r;

    // The game registers again after an answer it lost; the same password then succeeds.
    if (auto existing = store_.FindPlayer(c.name)) {
        if (hashing_.Verify(existing->passwordHash, c.password)) return Success();
        return Failure(409, "login already registered");
    }
    // The password is hashed before CreatePlayer is called, so the slow step is over before the
    // store is asked to write.
    NewPlayer player{c.name, NewPublicId(), hashing_.Hash(c.password), config_.defaultUserName, clock_.Now()};
    bool created = false;
    const StoredPlayer stored = store_.CreatePlayer(player, &created);
    // When created is false, another request took the name after FindPlayer found it free, and
    // stored is that request's row. Checking the password against it gives both of two identical
    // registrations a success.
    if (created || hashing_.Verify(stored.passwordHash, c.password)) return Success();
    return Failure(409, "login already registered");
}

Reply GameService::LogIn(const Credentials& c, const std::string& address) {
    const RateLimits& rates = config_.rates;
    if (auto r = OverLimit("login:address:" + address, rates.loginsPerAddressPerMinute, 60)) return *r;
    if (auto r = OverLimit("login:name:" + c.name, rates.loginsPerNamePerMinute, 60)) return *r;

    const std::optional<StoredPlayer> player = store_.FindPlayer(c.name);
    // Verify has to stay on the left of &&: testing player first would skip the hashing for
    // unknown logins and make them answer faster. The trailing player test refuses the decoy
    // whatever Verify returns.
    const bool ok = hashing_.Verify(player ? player->passwordHash : decoyHash_, c.password) && player;
    if (!ok) return Failure(401, "unknown login or wrong password");

    // The plain password is at hand only during a log-in, so this is where an outdated hash can be
    // replaced. A busy pool is swallowed because the password was already right; letting it escape
    // would make Handle answer 503. A storage error still does escape.
    if (hashing_.NeedsRehash(player->passwordHash)) {
        try {
            store_.SetPasswordHash(player->id, hashing_.Hash(c.password));
        } catch (const HashPoolBusy&) {
            // The next log-in upgrades it.
        }
    }
    const std::string token = NewToken();
    const std::int64_t lifetime = std::int64_t(config_.tokenDays) * kSecondsPerDay;
    // The store receives the digest and an absolute expiry, while the client gets the token itself
    // and a relative lifetime. The row is written before the reply is built, so a failed write
    // means no token is handed out.
    store_.AddToken(TokenDigest(token), player->id, clock_.Now() + lifetime);
    return Json(200, json{{"result", true},
                          {"access_token", token},
                          {"token_type", "Bearer"},
                          {"expires_in", std::to_string(lifetime)}});
}

Reply GameService::Date() { return Json(200, json{{"current_date_time", FormatUtc(clock_.Now())}}); }

Reply GameService::GetVariable(std::int64_t player, const VariableRead& r) {
    const auto v = store_.GetVariable(player, r.name, clock_.Now());
    // A missing variable still carries name, value and lifetime, so the reply has the same fields
    // as a success.
    if (!v) {
        return Json(404, json{{"result", false}, {"name", r.name}, {"value", ""}, {"lifetime", 0}, {"error", "no such variable"}},
                    "no such variable");
    }
    return Json(200, json{{"result", true}, {"name", r.name}, {"value", std::to_string(v->value)}, {"lifetime", v->lifetime}});
}

Reply GameService::SetVariable(std::int64_t player, const VariableWrite& w) {
    if (!store_.SetVariable(player, w.name, w.value, w.lifetime, clock_.Now(), config_.maxVariablesPerPlayer)) {
        return Failure(403, "too many variables");
    }
    return Success();
}

Reply GameService::ChangeUser(std::int64_t player, const NicknameChange& c) {
    store_.SetUserName(player, c.userName);
    return Success();
}

Reply GameService::GetList(std::int64_t player, const ListRequest& l) {
    std::vector<RankedPlayer> rows = store_.TopList(l.names, l.order, l.limit, clock_.Now());
    // Highest ranking value first; on a tie the smaller writeSeq wins. Values 50 (seq 7), 80 (seq
    // 9) and 50 (seq 3) come out as 80, 50 (seq 3), 50 (seq 7). The dereference requires that
    // TopList returns only rows holding the ranking variable.
    std::stable_sort(rows.begin(), rows.end(), [&](const RankedPlayer& a, const RankedPlayer& b) {
        if (*a.values[l.order] != *b.values[l.order]) return *a.values[l.order] > *b.values[l.order];
        return a.writeSeq < b.writeSeq;
    });
    json items = json::array();
    for (const RankedPlayer& row : rows) {
        json variables = json::array();
        for (std::size_t i = 0; i < l.names.size(); ++i) {
            // values runs parallel to l.names. A variable the player lacks becomes an empty
            // string, which stays distinct from a stored "0".
            const auto& v = row.values[i];
            variables.push_back(json{{"name", l.names[i]}, {"value", v ? std::to_string(*v) : std::string()}});
        }
        // Only the player's own row carries a login: from another's login anyone could work out
        // that player's password, since the game derives it from the login.
        items.push_back(json{{"user", row.playerId == player ? row.login : row.publicId},
                             {"user_name", row.userName},
                             {"variables", std::move(variables)}});
    }
    return Json(200, json{{"result", true}, {"items", std::move(items)}});
}

// Catches StorageError itself because it does not pass through Handle.
Reply GameService::Health() {
    try {
        store_.Ping();
        return Json(200, json{{"status", "ok"}});
    } catch (const StorageError& e) {
        log_.Line(std::string("health check: ") + e.what());
        Reply r = Json(503, json{{"status", "storage unavailable"}}, "storage unavailable");
        r.retryAfter = 5;
        return r;
    }
}

// A failure is logged and goes no further, so the caller's timer loop need not handle storage
// errors.
void GameService::Purge() {
    const std::int64_t now = clock_.Now();
    try {
        // Rate windows are at most an hour long.
        store_.Purge(now, now - 2 * 3600);
    } catch (const StorageError& e) {
        log_.Line(std::string("purge: ") + e.what());
    }
}

// Gives one spelling per counted address, so that plain string comparison works. "[::1]" loses its
// brackets and becomes "::/64". An IPv6 result does not parse again because of its suffix, so pass
// raw addresses only.
std::string NormaliseAddress(std::string_view address) {
    std::string text(address);
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        char out[INET_ADDRSTRLEN];
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1) return "";
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // An IPv4-mapped IPv6 address is reduced to its IPv4 form, so a client counts the same over
    // either kind of socket. This must precede the /64 step: mapped addresses share their first
    // eight bytes and would all collapse into one key.
    if (std::equal(mapped, mapped + 12, v6.s6_addr)) {
        std::memcpy(&v4, v6.s6_addr + 12, 4);
        char out[INET_ADDRSTRLEN];
        return inet_ntop(AF_INET, &v4, out, sizeof out) ? out : "";
    }
    std::fill(v6.s6_addr + 8, v6.s6_addr + 16, 0);
    char out[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, &v6, out, sizeof out) ? std::string(out) + "/64" : "";
}

// The forwarded list counts only when the peer is a trusted proxy, since any other peer could
// write what it likes there. With trusted P and Q, peer P and the list "X, A, Q", the walk passes
// Q, stops at A and never reads X.
std::string ClientAddress(std::string_view peer, std::string_view forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    std::string address = NormaliseAddress(peer);
    const auto trusted = [&](const std::string& a) {
        return std::find(trustedProxies.begin(), trustedProxies.end(), a) != trustedProxies.end();
    };
    if (!trusted(address)) return address;
    // Walk the proxies' list from the right; the first address no trusted proxy wrote is the client.
    while (!forwardedFor.empty()) {
        const std::size_t comma = forwardedFor.rfind(',');
        std::string_view entry = comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
        forwardedFor = comma == std::string_view::npos ? std::string_view{} : forwardedFor.substr(0, comma);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        const std::string hop = NormaliseAddress(entry);
        // An entry that does not parse ends the walk, leaving the last good hop, or the peer if
        // there was none. Entries further left are not consulted.
        if (hop.empty()) break;
        address = hop;
        if (!trusted(hop)) break;
    }
    return address;
}

}  // namespace gameserver
