/*
 * Turns the command line into an Options value, or into one message saying why it cannot.
 * ParseOptions walks the arguments once, writing each accepted value over a default, and then
 * applies the rules that involve several options, so the order of the arguments does not affect
 * those rules. Numeric options share a table of ranges and setters; the rest have their own
 * branches. The environment is read through a passed-in function, and only to place the default
 * database.
 */
#include "Options.h"

#include <algorithm>
#include <thread>

#include "Text.h"

namespace gameserver {

namespace {

// Splits HOST:PORT and changes server only when both halves are good. For "[::1]:8080" the "]:" is
// at index 4, so host is the three characters "::1" and port starts at index 6. The host is not
// resolved or checked beyond being non-empty.
bool ParseListen(const std::string& text, ServerConfig& server) {
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos) return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        // An IPv6 address needs brackets: in "::1:8080" the last colon could belong to the address
        // or introduce the port.
        if (host.find(':') != std::string::npos) return false;
    }
    const auto n = ParseDecimal(port, 0, 65535);
    // The minus sign has its own test because "-0" is a number inside the range.
    if (host.empty() || !n || port.front() == '-') return false;
    server.host = host;
    server.port = int(*n);
    return true;
}

}  // namespace

// A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask. With HOME=/home/u the
// result is sqlite:/home/u/.local/share/sudoku-server/server.db; with HOME unset or empty the path
// starts at the working directory.
std::string DefaultDatabaseUrl(const Environment& env) {
    const char* xdg = env("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = env("HOME");
        base = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return "sqlite:" + base + "/sudoku-server/server.db";
}

// The defaults and limits in this text are typed by hand, so a changed default in the config
// structs or in ParseOptions has to be changed here too.
std::string Usage() {
    return R"(Usage: sudoku-server [OPTIONS]

The Sudoku game server: accounts, tournament variables and ranked lists for the game.

  --listen HOST:PORT        address to listen on (default 127.0.0.1:8080; [::1]:8080 for IPv6;
                            port 0 picks a free port)
  --db sqlite:PATH          SQLite database file (default sqlite:$XDG_DATA_HOME/sudoku-server/server.db)
  --db postgresql://...     PostgreSQL (libpq URI; "postgresql:" alone uses the PG* variables)
  --db-connections N        PostgreSQL connections, or SQLite reading connections (default 16)
  --tls-cert FILE           serve HTTPS with this PEM certificate (chain)...
  --tls-key FILE            ...and this PEM private key
  --threads N               request threads (default 64); sockets are served apart
  --request-timeout SECONDS a request, headers and body, must arrive within this (default 10)
  --max-header-bytes N      request line and headers together (default 16384)
  --max-connections N       open connections in all (default 10000)
  --max-connections-per-address N
                            open connections from one address or IPv6 /64 (default 32;
                            trusted proxies are not counted; 0 = no limit)
  --db-timeout SECONDS      PostgreSQL: longest wait to connect or for an answer before
                            requests get 503 (default 2)
  --hash-threads N          Argon2id threads (default: cores - 1, at least 1)
  --hash-queue N            log-ins and registrations hashing at once before "busy" (503)
                            answers (default: half the request threads)
  --argon2-passes N         Argon2id passes (default 2, at least 2)
  --argon2-memory KIB       Argon2id memory in KiB (default 19456 = 19 MiB, at least that)
  --weak-hashing-for-tests  allow Argon2id settings below that floor; never in production
  --token-days N            days a log-in token lasts (default 30)
  --max-logins-per-address N        per minute (default 30; 0 = no limit)
  --max-logins-per-name N           per minute (default 10)
  --max-registrations-per-address N per hour (default 60)
  --max-registrations-per-name N    per hour (default 10)
  --trusted-proxy ADDRESS   a reverse proxy whose X-Forwarded-For names the client (repeatable)
  --no-access-log           do not log one line per request
  --help                    show this text

SIGTERM or SIGINT stop the server once the requests in flight are answered (a request
still arriving gets at most 3 seconds more).
)";
}

// Stops at the first problem and returns nothing, with the reason in error unless that is null.
// When a single-valued option is repeated, the last one wins; --trusted-proxy adds up instead.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, const Environment& env, std::string* error) {
    Options o;
    // hardware_concurrency may return 0 when the count is unknown, and subtracting from that would
    // wrap round to a huge unsigned number. Raising it to 1 first gives 0 here, which the next
    // line lifts to 1; eight cores give 7.
    o.hashThreads = std::max(1u, std::thread::hardware_concurrency()) - 1;
    o.hashThreads = std::max<std::size_t>(1, o.hashThreads);
    bool weakHashing = false;
    bool hashQueueSet = false;
    const auto fail = [&](std::string why) -> std::optional<Options> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not take it for an option. Call it once per
        // option, since a second call would consume another argument. Null means the command line
        // ended.
        const auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) return nullptr;
            return &args[++i];
        };
        // A missing value and one that is malformed or out of range both come back empty, which is
        // why the caller's message states the whole range.
        const auto number = [&](std::int64_t min, std::int64_t max) -> std::optional<std::int64_t> {
            const std::string* v = value();
            if (!v) return std::nullopt;
            return ParseDecimal(*v, min, max);
        };
        const auto bad = [&]() { return fail(a + " needs a value (see --help)"); };

        if (a == "--help" || a == "-h") {
            // Only sets a flag; the remaining arguments are still parsed and can still fail.
            o.help = true;
        } else if (a == "--listen") {
            const std::string* v = value();
            if (!v || !ParseListen(*v, o.server)) return fail("--listen needs HOST:PORT");
        } else if (a == "--db") {
            const std::string* v = value();
            if (!v) return bad();
            o.db = *v;
        } else if (a == "--tls-cert" || a == "--tls-key") {
            const std::string* v = value();
            // An empty file name is refused here because the pair check after the loop reads an
            // empty string as "not given".
            if (!v || v->empty()) return bad();
            (a == "--tls-cert" ? o.server.tlsCert : o.server.tlsKey) = *v;
        } else if (a == "--trusted-proxy") {
            const std::string* v = value();
            // Stored in the same normalised form that ClientAddress compares against, so different
            // spellings of one address match. An IPv6 proxy is therefore held as its /64. Host
            // names do not parse and are refused.
            const std::string address = v ? NormaliseAddress(*v) : "";
            if (address.empty()) return fail("--trusted-proxy needs an IP address");
            o.server.trustedProxies.push_back(address);
        } else if (a == "--no-access-log") {
            o.server.accessLog = false;
        } else if (a == "--weak-hashing-for-tests") {
            weakHashing = true;
        } else {
            // One row per numeric option. The setters run only after the range check, so the
            // bounds are what keep the narrowing casts from losing digits; keep any new maximum
            // within the target type.
            struct NumberOption {
                const char* name;
                std::int64_t min;
                std::int64_t max;
                std::function<void(std::int64_t)> set;
            };
            // The Argon2id rows accept values below the production floor, because
            // --weak-hashing-for-tests may come later on the command line; the floor is enforced
            // after the loop. The setters capture o by reference, so the table must not outlive
            // this call.
            const NumberOption numbers[] = {
                {"--threads", 2, 4096, [&](std::int64_t n) { o.server.threads = std::size_t(n); }},
                {"--request-timeout", 1, 3600, [&](std::int64_t n) { o.server.requestTimeoutSeconds = int(n); }},
                {"--max-header-bytes", 1024, 1 << 20, [&](std::int64_t n) { o.server.maxHeaderBytes = std::size_t(n); }},
                {"--max-connections", 1, 1000000, [&](std::int64_t n) { o.server.maxConnections = std::size_t(n); }},
                {"--max-connections-per-address", 0, 1000000,
                 [&](std::int64_t n) { o.server.maxConnectionsPerAddress = std::size_t(n); }},
                {"--db-timeout", 1, 3600, [&](std::int64_t n) { o.dbTimeoutSeconds = int(n); }},
                {"--hash-threads", 1, 256, [&](std::int64_t n) { o.hashThreads = std::size_t(n); }},
                {"--hash-queue", 1, 4096,
                 [&](std::int64_t n) {
                     o.hashQueue = std::size_t(n);
                     // Remembers that the value was given, so that the default can be worked out
                     // from the final thread count.
                     hashQueueSet = true;
                 }},
                {"--db-connections", 1, 1024, [&](std::int64_t n) { o.dbConnections = std::size_t(n); }},
                {"--argon2-passes", 1, 64, [&](std::int64_t n) { o.argon2.passes = std::uint64_t(n); }},
                {"--argon2-memory", 8, 4 * 1024 * 1024, [&](std::int64_t n) { o.argon2.memoryKiB = std::size_t(n); }},
                {"--token-days", 1, 365, [&](std::int64_t n) { o.service.tokenDays = int(n); }},
                {"--max-logins-per-address", 0, 1000000,
                 [&](std::int64_t n) { o.service.rates.loginsPerAddressPerMinute = int(n); }},
                {"--max-logins-per-name", 0, 1000000,
                 [&](std::int64_t n) { o.service.rates.loginsPerNamePerMinute = int(n); }},
                {"--max-registrations-per-address", 0, 1000000,
                 [&](std::int64_t n) { o.service.rates.registrationsPerAddressPerHour = int(n); }},
                {"--max-registrations-per-name", 0, 1000000,
                 [&](std::int64_t n) { o.service.rates.registrationsPerNamePerHour = int(n); }},
            };
            // Names must match in full, so "--threads=8" is reported as an unknown option; the
            // value has to be a separate argument.
            const auto it = std::find_if(std::begin(numbers), std::end(numbers),
                                         [&](const NumberOption& n) { return a == n.name; });
            if (it == std::end(numbers)) return fail("unknown option " + a + " (see --help)");
            const auto n = number(it->min, it->max);
            if (!n) {
                return fail(a + " needs a whole number from " + std::to_string(it->min) + " to " +
                            std::to_string(it->max));
            }
            it->set(*n);
        }
    }
    // True when exactly one of the two is set; neither means plain HTTP.
    if (o.server.tlsCert.empty() != o.server.tlsKey.empty()) return fail("--tls-cert and --tls-key go together");
    if (!weakHashing && (o.argon2.passes < kMinimumArgon2.passes || o.argon2.memoryKiB < kMinimumArgon2.memoryKiB)) {
        return fail("Argon2id below 2 passes and 19456 KiB is refused (--weak-hashing-for-tests allows it)");
    }
    // Has to wait until the loop is done, since --threads may come last. 64 threads give 32, and
    // the minimum of 2 gives 1, so the derived value passes the check below.
    if (!hashQueueSet) o.hashQueue = std::max<std::size_t>(1, o.server.threads / 2);
    // Equality is refused too: with 8 threads and a queue of 8, hashing requests could occupy all
    // 8, while a queue of 7 leaves one for other work.
    if (o.hashQueue >= o.server.threads) {
        return fail("--hash-queue must be below --threads, or log-ins could hold every request thread");
    }
    // An explicit but empty --db value ends up here as well. defaultDb tells the caller that the
    // path was derived and not chosen by the user.
    if (o.db.empty()) {
        o.db = DefaultDatabaseUrl(env);
        o.defaultDb = true;
    }
    return o;
}

}  // namespace gameserver
