/*
 * Keeps players, tokens, variables and rate buckets in PostgreSQL through libpq. A store method
 * borrows a Connection from the pool, runs its statements and gives the connection back when the
 * handle goes out of scope. Connection sends with libpq's asynchronous calls and waits in Await,
 * so a silent database costs a caller a bounded time; Check then turns the raw answer into a
 * Result or a StorageError. On the way back to the pool, Tidy rolls back an open transaction or
 * has the connection dropped, so store methods may throw in the middle of a transaction. The
 * schema is brought up to date in the store's constructor, before any other method can run.
 */
#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "Clock.h"
#include "Pool.h"
#include "Sql.h"
#include "Store.h"

namespace gameserver {

namespace {

// Pairs of version and SQL, run in list order, so versions must ascend. An entry is skipped once
// the database has reached its version: editing an old one changes nothing there, and a schema
// change needs a new entry together with a higher kSchemaVersion. The variables_rank index holds
// each name's values from the highest down, equal values by lowest write_seq first, and carries
// expires_at and player_id so that a ranking can be read from the index alone.
const std::vector<std::pair<int, const char*>> kMigrations = {
    {1, R"(
CREATE TABLE players (
  id BIGSERIAL PRIMARY KEY,
  login TEXT NOT NULL UNIQUE,
  public_id TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  user_name TEXT NOT NULL,
  created_at BIGINT NOT NULL);
CREATE TABLE tokens (
  token_hash TEXT PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL);
CREATE INDEX tokens_expiry ON tokens (expires_at);
CREATE SEQUENCE variable_writes;
CREATE TABLE variables (
  player_id BIGINT NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  value BIGINT NOT NULL,
  lifetime INTEGER NOT NULL,
  written_at BIGINT NOT NULL,
  write_seq BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, name));
CREATE INDEX variables_rank ON variables (name, value DESC, write_seq) INCLUDE (expires_at, player_id);
CREATE INDEX variables_expiry ON variables (expires_at);
CREATE TABLE rate_buckets (
  bucket TEXT PRIMARY KEY,
  window_start BIGINT NOT NULL,
  hits BIGINT NOT NULL);
)"},
};

// Any number of servers may start at once on one database; this lock lets one migrate at a time.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(727370001)";

using Params = std::vector<std::optional<std::string>>;

// Owns one PGresult. A moved-from Result holds null, which PQclear accepts, so the answer is freed
// exactly once.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int Rows() const { return PQntuples(r_); }
    // Needed because libpq returns an empty string for NULL, which Text and Int can't tell from a
    // real value.
    bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    std::string Text(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col), std::size_t(PQgetlength(r_, row, col)));
    }
    // Values arrive as text. Parsing stops at the first character that isn't a digit, and NULL or
    // text without a number gives 0.
    std::int64_t Int(int row, int col) const {
        const char* text = PQgetvalue(r_, row, col);
        std::int64_t v = 0;
        std::from_chars(text, text + PQgetlength(r_, row, col), v);
        return v;
    }
    long Affected() const {
        const char* n = PQcmdTuples(r_);
        // PQcmdTuples gives an empty string for commands that report no row count; that becomes 0.
        return n && *n ? std::strtol(n, nullptr, 10) : 0;
    }

private:
    PGresult* r_;
};

// One libpq session, used by one caller at a time. A failure to send or to get an answer in time
// sets broken_, which ends the connection's life in the pool. An error reported by the database
// for a statement does not: the session is still in step and can be reused after a rollback.
class Connection {
public:
    Connection(const std::string& conninfo, int timeoutMs) : conn_(Connect(conninfo, timeoutMs)), timeoutMs_(timeoutMs) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message belongs to conn_, so it is copied before PQfinish. A failed connection
            // still has to be finished here, since a constructor that throws gets no destructor
            // call.
            const std::string why = FirstLine(PQerrorMessage(conn_));
            PQfinish(conn_);
            throw StorageError("postgresql: cannot connect: " + why);
        }
        Settings();
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement prepared once per connection and kept by its text.
    Result Run(const std::string& sql, const Params& params) {
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            // Names run s0, s1, s2 and stay unique because entries are never removed from
            // prepared_.
            const std::string name = "s" + std::to_string(prepared_.size());
            Sent(PQsendPrepare(conn_, name.c_str(), sql.c_str(), 0, nullptr));
            Check(Await());
            // Remembered only after the database accepted it, so a failed prepare is tried again
            // on the next call.
            it = prepared_.emplace(sql, name).first;
        }
        const std::vector<const char*> values = Values(params);
        // No lengths or formats are given, so parameters go as NUL-terminated text; the final 0
        // asks for text results, which is what Result parses.
        Sent(PQsendQueryPrepared(conn_, it->second.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0));
        return Check(Await());
    }

    // One-off statements (schema, EXPLAIN) go unprepared.
    Result RunOnce(const std::string& sql, const Params& params = {}) {
        const std::vector<const char*> values = Values(params);
        Sent(PQsendQueryParams(conn_, sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
        return Check(Await());
    }

    // The simple protocol accepts several statements in one string, which a prepared or
    // parameterised query does not. The migrations and Settings rely on that. It takes no
    // parameters, so values have no place here.
    void Simple(const char* sql) {
        Sent(PQsendQuery(conn_, sql));
        Check(Await());
    }

    // Called when the connection goes back to the pool: no transaction may leak into the next use.
    // False for a connection that broke or was left waiting on an answer: the pool drops it and
    // opens a fresh one when it needs one, rather than make this request wait for a reconnect.
    bool Tidy() {
        if (broken_ || PQstatus(conn_) != CONNECTION_OK) return false;
        // The usual case: libpq tracks the transaction state itself, so this costs no round trip.
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return true;
        try {
            Simple("ROLLBACK");
        } catch (const StorageError&) {
            // Must not escape: the pool calls Tidy from the handle's deleter, where an exception
            // would end the process.
            return false;
        }
        return PQtransactionStatus(conn_) == PQTRANS_IDLE;
    }

    // For the schema and the load test's bulk inserts, which may rightly take longer (or wait on
    // another server's migration).
    class Unbounded {
    public:
        // Lifts both limits: the one the database enforces and the one Await keeps, where 0 means
        // wait forever. Declare it after the pool handle, so that it is destroyed first and
        // restores the limits while the connection is still borrowed.
        explicit Unbounded(Connection& c) : c_(c), saved_(c.timeoutMs_) {
            c_.Simple("SET statement_timeout = 0");
            c_.timeoutMs_ = 0;
        }
        ~Unbounded() {
            // Restored first, so the SET below is itself bounded.
            c_.timeoutMs_ = saved_;
            try {
                c_.Simple(("SET statement_timeout = " + std::to_string(saved_)).c_str());
            } catch (const StorageError&) {
                // With the database's limit not restored, the connection must not be lent out
                // again; Tidy sees the flag and the pool drops it. This also happens when the
                // transaction has already failed, because the SET is then refused.
                c_.broken_ = true;
            }
        }

    private:
        Connection& c_;
        int saved_;
    };

private:
    // Defaults first: libpq keeps the last value given for a key, so the --db URI (the dbname
    // entry, expanded) may set any of them otherwise.
    static PGconn* Connect(const std::string& conninfo, int timeoutMs) {
        // libpq counts whole seconds, so milliseconds are rounded up with a floor of two: 2500
        // gives 3, 500 gives 2.
        const std::string connectTimeout = std::to_string(std::max(2, (timeoutMs + 999) / 1000));
        std::vector<const char*> keys = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                                         "keepalives_count"};
        // After 10 idle seconds, 3 probes go out 5 seconds apart, so a dead peer is noticed in
        // about 25 seconds.
        std::vector<const char*> values = {connectTimeout.c_str(), "1", "10", "5", "3"};
        // Without a dbname entry libpq falls back to its environment variables and defaults.
        if (!conninfo.empty()) {
            keys.push_back("dbname");
            values.push_back(conninfo.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        // The last argument makes libpq expand a URI or connection string given as dbname. Both
        // arrays must end in a null pointer.
        return PQconnectdbParams(keys.data(), values.data(), 1);
    }

    // Notices would go to standard error; the queries are small, where compiling one with JIT
    // costs more than running it; and a statement that waits too long (on a lock, say) is
    // cancelled by the database itself.
    void Settings() {
        const std::string sql = "SET client_min_messages = warning; SET jit = off; SET statement_timeout = " +
                                std::to_string(timeoutMs_);
        Simple(sql.c_str());
    }

    // The pointers borrow from params, which must outlive the vector. An empty optional becomes a
    // null pointer, which libpq sends as SQL NULL.
    static std::vector<const char*> Values(const Params& params) {
        std::vector<const char*> values;
        for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
        return values;
    }

    // libpq's send functions return 1 when the command was dispatched and 0 when it was not.
    void Sent(int ok) {
        if (ok) return;
        broken_ = true;
        throw StorageError("postgresql: " + FirstLine(PQerrorMessage(conn_)));
    }

    // The result of what was sent (the first error, or the last result of several statements),
    // waiting at most timeoutMs_ for it. A database that does not answer in time, stopped or cut
    // off, leaves the connection broken: the statement may still be running there.
    PGresult* Await() {
        using Clock = std::chrono::steady_clock;
        // One deadline covers the whole answer, however many polls it takes. With timeoutMs_ at 0
        // it is not consulted.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
        PGresult* kept = nullptr;
        for (;;) {
            // Once PQisBusy says no, PQgetResult below returns without blocking.
            while (PQisBusy(conn_)) {
                int wait = -1;
                if (timeoutMs_ > 0) {
                    wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
                    // poll takes a negative timeout as forever, so a deadline already passed must
                    // become 0.
                    if (wait < 0) wait = 0;
                }
                pollfd p{PQsocket(conn_), POLLIN, 0};
                const int ready = poll(&p, 1, wait);
                // A signal interrupted the wait; going round again recomputes the time left.
                if (ready < 0 && errno == EINTR) continue;
                if (ready == 0) {
                    PQclear(kept);
                    broken_ = true;
                    throw StorageError("postgresql: no answer within " + std::to_string(timeoutMs_) + " ms");
                }
                if (ready < 0 || !PQconsumeInput(conn_)) {
                    PQclear(kept);
                    broken_ = true;
                    throw StorageError("postgresql: " + FirstLine(PQerrorMessage(conn_)));
                }
            }
            // Read until null even after an error: libpq accepts no new command before the
            // previous one is drained.
            PGresult* r = PQgetResult(conn_);
            if (!r) break;
            // Once an error is kept, later results are thrown away; otherwise the newer result
            // replaces the older. The three SETs of Settings thus yield the answer to the last
            // one.
            if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
                PQclear(r);
            } else {
                PQclear(kept);
                kept = r;
            }
        }
        return kept;
    }

    static std::string FirstLine(const char* text) {
        std::string s = text ? text : "";
        const std::size_t nl = s.find('\n');
        return nl == std::string::npos ? s : s.substr(0, nl);
    }

    // Takes ownership of r: it ends up in the Result or is cleared before the throw. A null r,
    // meaning no result came at all, counts as an error.
    Result Check(PGresult* r) {
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Result(r);
        // Only the primary message: the detail line may quote a key's value.
        std::string why;
        if (r) {
            const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
            why = primary ? primary : "";
        }
        // Copied into why before PQclear, because the primary message lives inside r.
        if (why.empty()) why = FirstLine(PQerrorMessage(conn_));
        PQclear(r);
        throw StorageError("postgresql: " + why);
    }

    PGconn* conn_;
    int timeoutMs_;
    bool broken_ = false;
    std::map<std::string, std::string> prepared_;
};

std::string N(std::int64_t v) { return std::to_string(v); }

// Methods hold one pooled connection each and don't call one another while holding it; a nested
// Take could wait for a connection its own caller has. In the one-line methods the temporary
// handle returns the connection at the end of the statement.
class PostgresStore final : public Store {
public:
    // timeoutMs is used twice: as the wait for a free connection and as the limit for each
    // statement, so a call can take longer than timeoutMs in total. The rest migrates the schema
    // in one transaction; a failure at any step leaves the database as it was.
    PostgresStore(const std::string& conninfo, const StoreOptions& options)
        : conninfo_(conninfo),
          pool_(options.connections, [this, t = options.timeoutMs] { return std::make_unique<Connection>(conninfo_, t); },
                [](Connection& c) { return c.Tidy(); }, std::chrono::milliseconds(options.timeoutMs)) {
        auto c = pool_.Take();
        Connection::Unbounded unbounded(*c);
        c->Simple("BEGIN");
        // Taken before the version is read and held until the transaction ends. A second server
        // starting meanwhile waits here, then reads the version the first one committed and skips
        // those migrations.
        c->Simple(kMigrationLock);
        c->Simple("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        Result r = c->RunOnce("SELECT version FROM schema_version");
        int version = 0;
        if (r.Rows() > 0) {
            version = int(r.Int(0, 0));
        } else {
            c->Simple("INSERT INTO schema_version (version) VALUES (0)");
        }
        if (version > kSchemaVersion) {
            throw StorageError("postgresql: the database has schema version " + std::to_string(version) +
                               ", newer than this server's " + std::to_string(kSchemaVersion));
        }
        for (const auto& [v, sql] : kMigrations) {
            // A new database starts at 0 and runs every entry; one at version 1 runs only entries
            // from 2 up.
            if (v > version) c->Simple(sql);
        }
        c->RunOnce("UPDATE schema_version SET version = $1", {N(kSchemaVersion)});
        c->Simple("COMMIT");
    }

    std::string_view Kind() const override { return "postgresql"; }

    int SchemaVersion() override {
        auto c = pool_.Take();
        Result r = c->Run("SELECT version FROM schema_version", {});
        return r.Rows() ? int(r.Int(0, 0)) : 0;
    }

    void Ping() override { pool_.Take()->Run("SELECT 1", {}); }

    std::optional<StoredPlayer> FindPlayer(const std::string& login) override {
        auto c = pool_.Take();
        Result r = c->Run("SELECT id, password_hash FROM players WHERE login = $1", {login});
        if (!r.Rows()) return std::nullopt;
        return StoredPlayer{r.Int(0, 0), r.Text(0, 1)};
    }

    // Lets the unique login decide between two simultaneous registrations: one insert returns an
    // id, the other returns no row and falls through to read the winner's. The caller learns which
    // from *created. Only a login conflict is absorbed; a duplicate public_id still throws.
    StoredPlayer CreatePlayer(const NewPlayer& p, bool* created) override {
        auto c = pool_.Take();
        Result r = c->Run(
            "INSERT INTO players (login, public_id, password_hash, user_name, created_at) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (login) DO NOTHING RETURNING id",
            {p.login, p.publicId, p.passwordHash, p.userName, N(p.now)});
        if (r.Rows()) {
            *created = true;
            return StoredPlayer{r.Int(0, 0), p.passwordHash};
        }
        *created = false;
        Result existing = c->Run("SELECT id, password_hash FROM players WHERE login = $1", {p.login});
        if (!existing.Rows()) throw StorageError("postgresql: player vanished during registration");
        return StoredPlayer{existing.Int(0, 0), existing.Text(0, 1)};
    }

    void SetPasswordHash(std::int64_t playerId, const std::string& hash) override {
        pool_.Take()->Run("UPDATE players SET password_hash = $2 WHERE id = $1", {N(playerId), hash});
    }

    void AddToken(const std::string& tokenHash, std::int64_t playerId, std::int64_t expiresAt) override {
        pool_.Take()->Run("INSERT INTO tokens (token_hash, player_id, expires_at) VALUES ($1, $2, $3)",
                    {tokenHash, N(playerId), N(expiresAt)});
    }

    // An expired token counts as missing even before Purge removes it. One whose expires_at equals
    // now is already expired, matching the <= in Purge.
    std::optional<TokenRow> TokenOwner(const std::string& tokenHash, std::int64_t now) override {
        auto c = pool_.Take();
        Result r = c->Run("SELECT player_id, expires_at FROM tokens WHERE token_hash = $1 AND expires_at > $2",
                          {tokenHash, N(now)});
        if (!r.Rows()) return std::nullopt;
        return TokenRow{r.Int(0, 0), r.Int(0, 1)};
    }

    std::optional<StoredVariable> GetVariable(std::int64_t playerId, const std::string& name,
                                              std::int64_t now) override {
        auto c = pool_.Take();
        Result r = c->Run("SELECT value, lifetime FROM variables WHERE player_id = $1 AND name = $2 AND expires_at > $3",
                          {N(playerId), name, N(now)});
        if (!r.Rows()) return std::nullopt;
        return StoredVariable{r.Int(0, 0), int(r.Int(0, 1))};
    }

    // Returns false only when a new variable would exceed maxVariables; database failures throw.
    // Each write draws a new write_seq, so writes can be ordered even within the same second.
    bool SetVariable(std::int64_t playerId, const std::string& name, std::int64_t value, int lifetimeDays,
                     std::int64_t now, std::size_t maxVariables) override {
        // Shared by the UPDATE and the INSERT, so $1 to $6 must mean the same in both. The cast
        // widens lifetimeDays before multiplying, which keeps the product out of int range limits.
        const Params params = {N(playerId), name, N(value), N(lifetimeDays), N(now),
                               N(now + std::int64_t(lifetimeDays) * kSecondsPerDay)};
        auto c = pool_.Take();
        // Rewriting a variable the player has is the common case and needs one statement.
        Result updated = c->Run(
            "UPDATE variables SET value = $3, lifetime = $4, written_at = $5, write_seq = nextval('variable_writes'), "
            "expires_at = $6 WHERE player_id = $1 AND name = $2",
            params);
        if (updated.Affected() > 0) return true;
        // A new one: the player's row lock makes the count and the insert one step for this player.
        c->Simple("BEGIN");
        // Without this lock two requests adding different names could both count 99 of 100 allowed
        // and both insert, leaving 101. The second now waits here until the first commits.
        c->Run("SELECT 1 FROM players WHERE id = $1 FOR UPDATE", {N(playerId)});
        Result count = c->Run("SELECT count(*) FROM variables WHERE player_id = $1 AND expires_at > $2",
                              {N(playerId), N(now)});
        if (std::size_t(count.Int(0, 0)) >= maxVariables) {
            c->Simple("ROLLBACK");
            return false;
        }
        // Another request may have inserted the same name between the UPDATE above and the lock,
        // so a conflict overwrites the row instead of failing.
        c->Run(
            "INSERT INTO variables (player_id, name, value, lifetime, written_at, write_seq, expires_at) "
            "VALUES ($1, $2, $3, $4, $5, nextval('variable_writes'), $6) "
            "ON CONFLICT (player_id, name) DO UPDATE SET value = excluded.value, lifetime = excluded.lifetime, "
            "written_at = excluded.written_at, write_seq = excluded.write_seq, expires_at = excluded.expires_at",
            params);
        c->Simple("COMMIT");
        return true;
    }

    void SetUserName(std::int64_t playerId, const std::string& userName) override {
        pool_.Take()->Run("UPDATE players SET user_name = $2 WHERE id = $1", {N(playerId), userName});
    }

    // Expects order to be an index into names. The names travel as parameters and the SQL is built
    // from their number and order alone, so lists of the same shape share a prepared statement.
    std::vector<RankedPlayer> TopList(const std::vector<std::string>& names, std::size_t order, int limit,
                                      std::int64_t now) override {
        auto c = pool_.Take();
        Result r = c->Run(TopListSql(Placeholders::Postgres, names.size(), order), TopListParams(names, order, limit, now));
        std::vector<RankedPlayer> rows;
        for (int i = 0; i < r.Rows(); ++i) {
            RankedPlayer row;
            row.playerId = r.Int(i, 0);
            row.login = r.Text(i, 1);
            row.publicId = r.Text(i, 2);
            row.userName = r.Text(i, 3);
            row.writeSeq = r.Int(i, 5);
            // Column 4 holds the value ranked by, and the others follow from column 6 in the order
            // of names. For three names and order 1, values[0] comes from column 6, values[1] from
            // column 4 and values[2] from column 7.
            int col = 6;
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (k == order) {
                    row.values.emplace_back(r.Int(i, 4));
                } else {
                    // A player without this variable gets an empty optional, not a 0 that would
                    // look like a real value.
                    row.values.push_back(r.IsNull(i, col) ? std::nullopt : std::optional<std::int64_t>(r.Int(i, col)));
                    ++col;
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Counts in one statement, so simultaneous hits on a bucket aren't lost. A bucket has a single
    // row, restarted when the window changes: hits with window starts 600, 600 and 660 return 1, 2
    // and 1.
    std::int64_t CountHit(const std::string& bucket, std::int64_t windowStart) override {
        auto c = pool_.Take();
        Result r = c->Run(
            "INSERT INTO rate_buckets (bucket, window_start, hits) VALUES ($1, $2, 1) "
            "ON CONFLICT (bucket) DO UPDATE SET "
            "hits = CASE WHEN rate_buckets.window_start = excluded.window_start THEN rate_buckets.hits + 1 ELSE 1 END, "
            "window_start = excluded.window_start RETURNING hits",
            {bucket, N(windowStart)});
        return r.Int(0, 0);
    }

    // Deletes in batches, since PostgreSQL's DELETE has no LIMIT: the inner SELECT picks up to
    // 5000 row addresses. Each batch commits by itself, which keeps locks short and each statement
    // small against the time limit.
    void Purge(std::int64_t now, std::int64_t bucketsBefore) override {
        const std::pair<const char*, std::int64_t> steps[] = {
            {"DELETE FROM tokens WHERE ctid = ANY (ARRAY(SELECT ctid FROM tokens WHERE expires_at <= $1 LIMIT 5000))",
             now},
            {"DELETE FROM variables WHERE ctid = ANY (ARRAY(SELECT ctid FROM variables WHERE expires_at <= $1 LIMIT 5000))",
             now},
            {"DELETE FROM rate_buckets WHERE ctid = ANY "
             "(ARRAY(SELECT ctid FROM rate_buckets WHERE window_start < $1 LIMIT 5000))",
             bucketsBefore},
        };
        auto c = pool_.Take();
        for (const auto& [sql, bound] : steps) {
            // A full batch means more may remain. 12000 expired rows take three runs: 5000, 5000
            // and 2000. The 5000 here must match the LIMIT in the statements.
            while (c->Run(sql, {N(bound)}).Affected() >= 5000) {
            }
        }
    }

    // ANALYZE really executes the query, so it takes as long as the ranking itself, hence no time
    // limit. The plan comes back as one row per line.
    std::string ExplainTopList(const std::vector<std::string>& names, std::size_t order, int limit,
                               std::int64_t now) override {
        auto c = pool_.Take();
        Connection::Unbounded unbounded(*c);
        Result r = c->RunOnce("EXPLAIN (ANALYZE, BUFFERS) " + TopListSql(Placeholders::Postgres, names.size(), order),
                              TopListParams(names, order, limit, now));
        std::string plan;
        for (int i = 0; i < r.Rows(); ++i) plan += r.Text(i, 0) + "\n";
        return plan;
    }

    void AddSyntheticPlayers(std::int64_t count, const std::vector<std::string>& variables,
                             std::int64_t now) override {
        auto c = pool_.Take();
        Connection::Unbounded unbounded(*c);
        c->Simple("BEGIN");
        Result first = c->RunOnce("SELECT coalesce(max(id), 0) FROM players");
        // The highest id so far marks the boundary: it keeps logins distinct between runs and lets
        // the inserts below pick players with a greater id. With 40 here and a count of 3, the
        // logins end in 41, 42 and 43.
        const std::int64_t before = first.Int(0, 0);
        c->RunOnce(
            "INSERT INTO players (login, public_id, password_hash, user_name, created_at) "
            "SELECT 'synthetic-' || ($1::bigint + g), md5(random()::text || g), '!', 'Player ' || g, $3::bigint "
            "FROM generate_series(1, $2::bigint) AS g",
            {N(before), N(count), N(now)});
        // One INSERT per variable gives every new player a random value from 0 to 99999.
        for (const std::string& variable : variables) {
            c->RunOnce(
                "INSERT INTO variables (player_id, name, value, lifetime, written_at, write_seq, expires_at) "
                "SELECT id, $1, floor(random() * 100000)::bigint, 60, $2::bigint, nextval('variable_writes'), "
                "$3::bigint FROM players WHERE id > $4::bigint",
                {variable, N(now), N(now + 60 * kSecondsPerDay), N(before)});
        }
        c->Simple("COMMIT");
        // Refreshes the planner's statistics after the bulk load, so that query plans reflect the
        // new table sizes.
        c->Simple("ANALYZE players");
        c->Simple("ANALYZE variables");
    }

private:
    // The name ranked by is $1, now is $2, the limit $3, and the other names follow from $4.
    // TopListSql must number its placeholders the same way, and TopList reads the extra columns in
    // this order.
    static Params TopListParams(const std::vector<std::string>& names, std::size_t order, int limit, std::int64_t now) {
        Params p = {names[order], N(now), N(limit)};
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i != order) p.push_back(names[i]);
        }
        return p;
    }

    // Declared before pool_, whose open function reads it for every new connection.
    std::string conninfo_;
    Pool<Connection> pool_;
};

}  // namespace

// Connects and migrates before returning, so an unreachable database or a schema that is too new
// shows up here as a StorageError.
std::unique_ptr<Store> OpenPostgresStore(const std::string& conninfo, const StoreOptions& options) {
    return std::make_unique<PostgresStore>(conninfo, options);
}

}  // namespace gameserver
