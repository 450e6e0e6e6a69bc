#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Clock.h"
#include "Pool.h"
#include "Sql.h"
#include "Store.h"

namespace gameserver {

namespace {

// Schema steps by version; a database at version N gets every step above N, in one transaction.
const std::vector<std::pair<int, const char*>> kMigrations = {
    {1, R"(
CREATE TABLE players (
  id INTEGER PRIMARY KEY,
  login TEXT NOT NULL UNIQUE,
  public_id TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  user_name TEXT NOT NULL,
  created_at INTEGER NOT NULL);
CREATE TABLE tokens (
  token_hash TEXT PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX tokens_expiry ON tokens (expires_at);
CREATE TABLE variables (
  player_id INTEGER NOT NULL REFERENCES players(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  value INTEGER NOT NULL,
  lifetime INTEGER NOT NULL,
  written_at INTEGER NOT NULL,
  write_seq INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  PRIMARY KEY (player_id, name)) WITHOUT ROWID;
CREATE INDEX variables_rank ON variables (name, value DESC, write_seq, expires_at);
CREATE INDEX variables_expiry ON variables (expires_at);
CREATE TABLE write_counter (id INTEGER PRIMARY KEY CHECK (id = 1), last INTEGER NOT NULL);
INSERT INTO write_counter (id, last) VALUES (1, 0);
CREATE TABLE rate_buckets (
  bucket TEXT PRIMARY KEY,
  window_start INTEGER NOT NULL,
  hits INTEGER NOT NULL) WITHOUT ROWID;
)"},
};

// Owns one SQLite handle and the statements prepared on it. Errors come out as StorageError with
// SQLite's own message.
class Connection {
public:
    Connection(const std::string& path, int busyTimeoutMs) {
        // NOMUTEX turns off SQLite's own locking of the handle, so a connection may be used by one
        // thread at a time. The writer thread and the reader pool keep to that.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            // SQLite can hand back a handle even when opening fails. The destructor does not run
            // after a throwing constructor, so the handle is closed here, once its message has
            // been copied.
            sqlite3_close_v2(db_);
            throw StorageError("sqlite: cannot open the database: " + why);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        // SQLite applies this setting per connection. Without it the REFERENCES clauses and ON
        // DELETE CASCADE in the schema would have no effect.
        Exec("PRAGMA foreign_keys = ON");
    }
    ~Connection() {
        // Statements go first: sqlite3_close_v2 keeps a handle alive for as long as it has
        // unfinalized statements.
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close_v2(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs SQL that returns nothing of interest, outside the statement cache. It accepts several
    // statements in one string, which the migration steps depend on.
    void Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string why = message ? message : sqlite3_errmsg(db_);
            // The message is allocated by SQLite and has to be released with its own function,
            // after the copy above.
            sqlite3_free(message);
            throw StorageError("sqlite: " + why);
        }
    }

    // Returns the cached statement for this exact SQL text, preparing it on first use. The
    // connection owns it, so callers must not finalize it. Two live Query objects with the same
    // text on one connection would share a single statement and disturb each other.
    sqlite3_stmt* Prepare(const std::string& sql) {
        auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK) {
            Fail("prepare");
        }
        statements_.emplace(sql, stmt);
        return stmt;
    }

    [[noreturn]] void Fail(const char* what) {
        throw StorageError(std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db() { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// One run of a cached statement; binds left to right and resets when it goes out of scope.
class Query {
public:
    Query(Connection& c, const std::string& sql) : c_(c), s_(c.Prepare(sql)) {}
    ~Query() {
        // Resetting ends the statement's hold on its read snapshot or write, so the cached
        // statement does not block a later commit or keep a checkpoint from finishing. Clearing
        // the bindings stops values leaking into the next run.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(std::int64_t v) {
        // SQLite numbers parameters from 1, so the index is raised before use: the first Bind
        // fills ?1, the second ?2. The order of Bind calls must follow the numbers in the SQL.
        if (sqlite3_bind_int64(s_, ++index_, v) != SQLITE_OK) c_.Fail("bind");
        return *this;
    }
    Query& Bind(const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string may go away before the
        // statement runs.
        if (sqlite3_bind_text(s_, ++index_, v.data(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) c_.Fail("bind");
        return *this;
    }
    // Returns true while there is a row to read and false at the end. Anything else, such as a
    // broken constraint or a lock held past the busy timeout, throws.
    bool Step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        c_.Fail("step");
    }
    void Run() {
        while (Step()) {
        }
    }
    // SQLite reads NULL as 0 here, so a column that may be NULL needs IsNull first.
    std::int64_t Int(int col) const { return sqlite3_column_int64(s_, col); }
    bool IsNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    std::string Text(int col) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        // The byte count is asked for after the text, as SQLite advises, so that it refers to the
        // UTF-8 form. Using it keeps embedded zero bytes; NULL becomes an empty string.
        return text ? std::string(text, std::size_t(sqlite3_column_bytes(s_, col))) : std::string();
    }
    // Rows changed by the latest finished INSERT, UPDATE or DELETE on the connection, not by this
    // query in particular, so read it straight after Run.
    int Changes() const { return sqlite3_changes(c_.db()); }

private:
    Connection& c_;
    sqlite3_stmt* s_;
    int index_ = 0;
};

// BEGIN IMMEDIATE takes the write lock at once, so a transaction never fails half-way on an
// upgrade from read to write.
class Transaction {
public:
    explicit Transaction(Connection& c) : c_(c) { c_.Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(c_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        c_.Exec("COMMIT");
        // Set only after COMMIT has succeeded; if COMMIT throws, the destructor still rolls back.
        done_ = true;
    }

private:
    Connection& c_;
    bool done_ = false;
};

class SqliteStore final : public Store {
public:
    SqliteStore(const std::string& path, const StoreOptions& options)
        : path_(path), options_(options), writer_(path, options.busyTimeoutMs) {
        // With a write-ahead log, pooled readers keep reading their snapshot while the writer
        // commits.
        writer_.Exec("PRAGMA journal_mode = WAL");
        // In WAL mode NORMAL loses at most the last transactions on a power cut, never the database.
        writer_.Exec("PRAGMA synchronous = NORMAL");
        // Checkpoints (and their fsync) run on their own thread, not after a commit.
        writer_.Exec("PRAGMA wal_autocheckpoint = 0");
        // Once the log starts over, its file is cut back to this size.
        writer_.Exec("PRAGMA journal_size_limit = 4194304");
        Migrate();
        // A log left by an earlier run (one stopped by a full disk, say) is folded in and emptied.
        sqlite3_wal_checkpoint_v2(writer_.db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_wal_hook(writer_.db(), &SqliteStore::Committed, this);
        // The threads start last because they use the mutexes, the queue and the migrated tables
        // from their first moment.
        writerThread_ = std::thread([this] { WriteLoop(); });
        checkpointer_ = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteStore() override {
        {
            // The flag is set under the mutex so that neither thread can test it, miss the change
            // and then sleep through the notification.
            std::lock_guard lock(queueMutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        checkpointDue_.notify_all();
        // The writer leaves its loop only with an empty queue, so writes queued before this point
        // are still applied. No call may arrive after that, as nothing would complete it.
        writerThread_.join();
        checkpointer_.join();
        // With both threads joined, the writing connection can be used from here. Its result is
        // ignored; what stays in the log is picked up at the next start.
        sqlite3_wal_checkpoint_v2(writer_.db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }

    std::string_view Kind() const override { return "sqlite"; }

    int SchemaVersion() override {
        // The connection is taken before the query is declared, so the query is destroyed first
        // and resets its statement while the connection is still held. The other read methods keep
        // this order too.
        auto r = readers_.Take();
        Query q(*r, "SELECT version FROM schema_version");
        return q.Step() ? int(q.Int(0)) : 0;
    }

    void Ping() override {
        auto r = readers_.Take();
        Query q(*r, "SELECT 1");
        q.Step();
    }

    std::optional<StoredPlayer> FindPlayer(const std::string& login) override {
        auto r = readers_.Take();
        Query q(*r, "SELECT id, password_hash FROM players WHERE login = ?1");
        q.Bind(login);
        if (!q.Step()) return std::nullopt;
        return StoredPlayer{q.Int(0), q.Text(1)};
    }

    // Inserts first and looks up second, so two registrations of one login cannot both create it.
    // On a taken login the stored id and hash come back with *created false, leaving the caller to
    // compare passwords. The conflict clause covers login only; a repeated public_id throws.
    StoredPlayer CreatePlayer(const NewPlayer& p, bool* created) override {
        return Write<StoredPlayer>([&](Connection& w) {
            {
                Query q(w,
                        "INSERT INTO players (login, public_id, password_hash, user_name, created_at) "
                        "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (login) DO NOTHING RETURNING id");
                q.Bind(p.login).Bind(p.publicId).Bind(p.passwordHash).Bind(p.userName).Bind(p.now);
                if (q.Step()) {
                    *created = true;
                    // RETURNING gives a row only if the insert happened; DO NOTHING yields none.
                    return StoredPlayer{q.Int(0), p.passwordHash};
                }
            }
            *created = false;
            Query q(w, "SELECT id, password_hash FROM players WHERE login = ?1");
            q.Bind(p.login);
            // The lookup runs in the same transaction as the insert that hit the conflict, so the
            // row has to be there.
            if (!q.Step()) throw StorageError("sqlite: player vanished during registration");
            return StoredPlayer{q.Int(0), q.Text(1)};
        });
    }

    void SetPasswordHash(std::int64_t playerId, const std::string& hash) override {
        Write<bool>([&](Connection& w) {
            Query(w, "UPDATE players SET password_hash = ?2 WHERE id = ?1").Bind(playerId).Bind(hash).Run();
            return true;
        });
    }

    // Throws when the hash is already stored or the player does not exist, by the primary key and
    // the foreign key.
    void AddToken(const std::string& tokenHash, std::int64_t playerId, std::int64_t expiresAt) override {
        Write<bool>([&](Connection& w) {
            Query(w, "INSERT INTO tokens (token_hash, player_id, expires_at) VALUES (?1, ?2, ?3)")
                .Bind(tokenHash)
                .Bind(playerId)
                .Bind(expiresAt)
                .Run();
            return true;
        });
    }

    std::optional<TokenRow> TokenOwner(const std::string& tokenHash, std::int64_t now) override {
        auto r = readers_.Take();
        // A token counts as expired from the second in expires_at itself: one with 1000 works at
        // 999 and not at 1000. Purge uses the matching <=, so it removes nothing a lookup would
        // still accept.
        Query q(*r, "SELECT player_id, expires_at FROM tokens WHERE token_hash = ?1 AND expires_at > ?2");
        q.Bind(tokenHash).Bind(now);
        if (!q.Step()) return std::nullopt;
        return TokenRow{q.Int(0), q.Int(1)};
    }

    std::optional<StoredVariable> GetVariable(std::int64_t playerId, const std::string& name,
                                              std::int64_t now) override {
        auto r = readers_.Take();
        Query q(*r, "SELECT value, lifetime FROM variables WHERE player_id = ?1 AND name = ?2 AND expires_at > ?3");
        q.Bind(playerId).Bind(name).Bind(now);
        if (!q.Step()) return std::nullopt;
        return StoredVariable{q.Int(0), int(q.Int(1))};
    }

    // Writes a variable and returns false, storing nothing, when a new name would go past
    // maxVariables. Updating comes first and an insert follows only if no row existed, so the
    // limit is tested for names without a row.
    bool SetVariable(std::int64_t playerId, const std::string& name, std::int64_t value, int lifetimeDays,
                     std::int64_t now, std::size_t maxVariables) override {
        const std::int64_t expiresAt = now + std::int64_t(lifetimeDays) * kSecondsPerDay;
        return Write<bool>([&](Connection& w) {
            std::int64_t seq;
            {
                // Gives each write a number higher than the one before, which orders equal values
                // in the ranking. A write refused by the limit still uses up its number, since
                // returning false does not roll back, so gaps are normal.
                Query q(w, "UPDATE write_counter SET last = last + 1 WHERE id = 1 RETURNING last");
                if (!q.Step()) throw StorageError("sqlite: write counter missing");
                seq = q.Int(0);
            }
            {
                // An expired row not yet purged is simply overwritten.
                Query q(w,
                        "UPDATE variables SET value = ?3, lifetime = ?4, written_at = ?5, write_seq = ?6, "
                        "expires_at = ?7 WHERE player_id = ?1 AND name = ?2");
                q.Bind(playerId).Bind(name).Bind(value).Bind(std::int64_t(lifetimeDays)).Bind(now).Bind(seq).Bind(expiresAt);
                q.Run();
                if (q.Changes() > 0) return true;
            }
            {
                Query q(w, "SELECT count(*) FROM variables WHERE player_id = ?1 AND expires_at > ?2");
                q.Bind(playerId).Bind(now);
                q.Step();
                // Only unexpired rows count. At now 100, rows expiring at 50, 150 and 200 count as
                // 2, so a limit of 3 lets the insert through.
                if (std::size_t(q.Int(0)) >= maxVariables) return false;
            }
            Query q(w,
                    "INSERT INTO variables (player_id, name, value, lifetime, written_at, write_seq, expires_at) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
            q.Bind(playerId).Bind(name).Bind(value).Bind(std::int64_t(lifetimeDays)).Bind(now).Bind(seq).Bind(expiresAt);
            q.Run();
            return true;
        });
    }

    void SetUserName(std::int64_t playerId, const std::string& userName) override {
        Write<bool>([&](Connection& w) {
            Query(w, "UPDATE players SET user_name = ?2 WHERE id = ?1").Bind(playerId).Bind(userName).Run();
            return true;
        });
    }

    // Reads the ranking rows and puts the values back in request order. No sorting happens here:
    // rows come in the order SQLite yields them, with writeSeq included for breaking ties. order
    // must be below names.size(), as it is used unchecked.
    std::vector<RankedPlayer> TopList(const std::vector<std::string>& names, std::size_t order, int limit,
                                      std::int64_t now) override {
        auto r = readers_.Take();
        Query q(*r, TopListSql(Placeholders::Sqlite, names.size(), order));
        BindTopList(q, names, order, limit, now);
        std::vector<RankedPlayer> rows;
        while (q.Step()) {
            RankedPlayer row;
            row.playerId = q.Int(0);
            row.login = q.Text(1);
            row.publicId = q.Text(2);
            row.userName = q.Text(3);
            row.writeSeq = q.Int(5);
            int col = 6;
            for (std::size_t i = 0; i < names.size(); ++i) {
                // The ranking value has its own column 4, the others follow from 6 on. For names
                // a, b, c and order 1, a is read from column 6, b from 4 and c from 7.
                if (i == order) {
                    row.values.emplace_back(q.Int(4));
                } else {
                    row.values.push_back(q.IsNull(col) ? std::nullopt : std::optional<std::int64_t>(q.Int(col)));
                    ++col;
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Counts hits in a fixed window, with one row per bucket. Calls with windowStart 600 return 1,
    // 2, 3; the first with 660 starts again at 1 and overwrites the old window.
    std::int64_t CountHit(const std::string& bucket, std::int64_t windowStart) override {
        return Write<std::int64_t>([&](Connection& w) {
            Query q(w,
                    "INSERT INTO rate_buckets (bucket, window_start, hits) VALUES (?1, ?2, 1) "
                    "ON CONFLICT (bucket) DO UPDATE SET "
                    "hits = CASE WHEN rate_buckets.window_start = excluded.window_start "
                    "THEN rate_buckets.hits + 1 ELSE 1 END, "
                    "window_start = excluded.window_start RETURNING hits");
            q.Bind(bucket).Bind(windowStart);
            if (!q.Step()) throw StorageError("sqlite: rate bucket not counted");
            return q.Int(0);
        });
    }

    void Purge(std::int64_t now, std::int64_t bucketsBefore) override {
        // In batches, so that other writes wait at most one batch.
        const std::pair<const char*, std::int64_t> steps[] = {
            {"DELETE FROM tokens WHERE token_hash IN "
             "(SELECT token_hash FROM tokens WHERE expires_at <= ?1 LIMIT 5000)",
             now},
            {"DELETE FROM variables WHERE (player_id, name) IN "
             "(SELECT player_id, name FROM variables WHERE expires_at <= ?1 LIMIT 5000)",
             now},
            {"DELETE FROM rate_buckets WHERE bucket IN "
             "(SELECT bucket FROM rate_buckets WHERE window_start < ?1 LIMIT 5000)",
             bucketsBefore},
        };
        for (const auto& step : steps) {
            // Plain names: lambdas in clang 14 cannot capture structured bindings.
            const char* sql = step.first;
            const std::int64_t bound = step.second;
            // Each batch is a write job of its own, and a full one means there may be more. With
            // 12000 expired rows the batches delete 5000, 5000 and 2000, and the last ends the
            // loop; exactly 5000 rows cost one extra, empty batch.
            while (Write<int>([&](Connection& w) {
                       Query q(w, sql);
                       q.Bind(bound).Run();
                       return q.Changes();
                   }) >= 5000) {
            }
        }
    }

    // Binds the same SQL as TopList and returns the planner's description, one line per step;
    // column 3 of EXPLAIN QUERY PLAN holds the text.
    std::string ExplainTopList(const std::vector<std::string>& names, std::size_t order, int limit,
                               std::int64_t now) override {
        auto r = readers_.Take();
        Query q(*r, "EXPLAIN QUERY PLAN " + TopListSql(Placeholders::Sqlite, names.size(), order));
        BindTopList(q, names, order, limit, now);
        std::string plan;
        while (q.Step()) plan += q.Text(3) + "\n";
        return plan;
    }

    // Fills the database with generated players in a single write job, so ids and write numbers
    // cannot be taken by another write in between. Other writes wait until it is done.
    void AddSyntheticPlayers(std::int64_t count, const std::vector<std::string>& variables,
                             std::int64_t now) override {
        Write<bool>([&](Connection& w) {
            std::int64_t firstId, seqBase;
            {
                // The aggregate yields a row even with no players, and coalesce then makes the
                // first id 1.
                Query q(w, "SELECT coalesce(max(id), 0) + 1, (SELECT last FROM write_counter) FROM players");
                q.Step();
                firstId = q.Int(0);
                seqBase = q.Int(1);
            }
            Query(w,
                  "WITH RECURSIVE n(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM n WHERE i < ?2) "
                  "INSERT INTO players (id, login, public_id, password_hash, user_name, created_at) "
                  "SELECT i, 'synthetic-' || i, lower(hex(randomblob(16))), '!', 'Player ' || i, ?3 FROM n")
                .Bind(firstId)
                .Bind(firstId + count - 1)
                .Bind(now)
                .Run();
            std::int64_t seq = seqBase;
            for (const std::string& variable : variables) {
                Query(w,
                      "INSERT INTO variables (player_id, name, value, lifetime, written_at, write_seq, expires_at) "
                      "SELECT id, ?1, abs(random() % 100000), 60, ?2, ?3 + id, ?4 FROM players WHERE id >= ?5")
                    .Bind(variable)
                    .Bind(now)
                    .Bind(seq)
                    .Bind(now + 60 * kSecondsPerDay)
                    .Bind(firstId)
                    .Run();
                // Moves past the numbers just used, which are seq plus the player id. With firstId
                // 11, count 5 and seq 100, the first variable gets 111 to 115, seq becomes 116 and
                // the next gets 127 to 131. The counter is finally stored as 132, above them all.
                seq += firstId + count;
            }
            Query(w, "UPDATE write_counter SET last = ?1").Bind(seq).Run();
            return true;
        });
        // ANALYZE follows as a second job, so the planner's statistics include the new rows.
        Write<bool>([&](Connection& w) {
            w.Exec("ANALYZE");
            return true;
        });
    }

private:
    // Writes from every request thread go to one thread that applies them many to a transaction,
    // each in a savepoint of its own: SQLite commits one transaction at a time, and the commit
    // costs far more than the few statements of a write.
    struct WriteJob {
        // Runs on the writer thread but refers to the caller's variables, which stay valid because
        // the caller is blocked in Write.
        std::function<void(Connection&)> run;
        std::exception_ptr error;
        std::promise<void> done;
    };

    // Queues f for the writer thread, blocks until its batch is over, then returns its result or
    // rethrows its error. R needs a default value, so it cannot be void; writes without a result
    // use bool. Calling this from inside a job would deadlock, since the writer would wait for
    // itself.
    template <class R, class F>
    R Write(F&& f) {
        R result{};
        WriteJob job;
        job.run = [&](Connection& c) { result = f(c); };
        std::future<void> done = job.done.get_future();
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back(&job);
        }
        queued_.notify_one();
        done.get();
        if (job.error) std::rethrow_exception(job.error);
        return result;
    }

    void WriteLoop() {
        for (;;) {
            std::vector<WriteJob*> batch;
            {
                std::unique_lock lock(queueMutex_);
                queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // Tested after waking, so a stop request ends the loop only when no work is left.
                if (queue_.empty()) return;
                // The cap bounds how long a transaction grows: 300 waiting jobs become a batch of
                // 256 and one of 44. Jobs queued meanwhile wait for the next round.
                while (!queue_.empty() && batch.size() < 256) {
                    batch.push_back(queue_.front());
                    queue_.pop_front();
                }
            }
            std::exception_ptr failed;
            try {
                writer_.Exec("BEGIN IMMEDIATE");
                for (WriteJob* job : batch) {
                    writer_.Exec("SAVEPOINT job");
                    try {
                        job->run(writer_);
                        writer_.Exec("RELEASE job");
                    } catch (...) {
                        job->error = std::current_exception();
                        // Undoes this job alone and drops its savepoint, so the others in the
                        // batch can still commit. ROLLBACK TO leaves the savepoint open, hence the
                        // RELEASE.
                        sqlite3_exec(writer_.db(), "ROLLBACK TO job; RELEASE job", nullptr, nullptr, nullptr);
                    }
                }
                writer_.Exec("COMMIT");
            } catch (...) {
                failed = std::current_exception();
                // Covers a failed BEGIN, SAVEPOINT or COMMIT. Its own result is ignored, because
                // there may be no transaction left to undo.
                sqlite3_exec(writer_.db(), "ROLLBACK", nullptr, nullptr, nullptr);
            }
            for (WriteJob* job : batch) {
                // A failed batch also fails the jobs that had run well, as their changes are gone.
                // A job with an error of its own keeps it.
                if (failed && !job->error) job->error = failed;
                // Wakes the caller only after the commit, so a returned write has been committed.
                // The job lives on the caller's stack and must not be touched after this.
                job->done.set_value();
            }
            // The log only starts over when a checkpoint has caught up with it between two writes,
            // which a steady stream of writes never leaves time for: past this size the writer
            // catches it up itself, and the next write starts the log from its beginning.
            if (walFrames_ >= kRestartFrames) {
                // One checkpoint at a time: SQLite refuses a second outright rather than wait.
                std::lock_guard lock(checkpointMutex_);
                // RESTART waits for readers, within the busy timeout. The callers of the batch
                // have been released already, so only later writes feel the delay.
                sqlite3_wal_checkpoint_v2(writer_.db(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
            }
        }
    }

    // Pages in the log after each commit, from SQLite on the writer thread.
    static int Committed(void* self, sqlite3*, const char*, int frames) {
        auto* store = static_cast<SqliteStore*>(self);
        store->walFrames_ = frames;
        if (frames >= kCheckpointFrames) {
            {
                // COMMIT runs this hook while the writer thread holds no lock on queueMutex_;
                // holding it there would deadlock here.
                std::lock_guard lock(store->queueMutex_);
                store->checkpointWanted_ = true;
            }
            store->checkpointDue_.notify_one();
        }
        // Another value would make COMMIT report an error although the data is committed.
        return SQLITE_OK;
    }

    void CheckpointLoop() {
        // Needs its own connection, because the writer thread is using writer_ at the same time.
        Connection c(path_, options_.busyTimeoutMs);
        // A connection that has read nothing has not opened the log, and its checkpoints do nothing.
        c.Exec("SELECT count(*) FROM sqlite_master");
        std::unique_lock lock(queueMutex_);
        for (;;) {
            // Wakes when enough log has built up, or after half a second anyway, so a small log is
            // copied back even when writes stop.
            checkpointDue_.wait_for(lock, std::chrono::milliseconds(500), [&] { return stopping_ || checkpointWanted_; });
            if (stopping_) return;
            // Cleared before the checkpoint starts, so a commit that asks during it gets another
            // round.
            checkpointWanted_ = false;
            // Released so that writes can be queued during the checkpoint, and so that the two
            // mutexes are not held together.
            lock.unlock();
            {
                std::lock_guard checkpointing(checkpointMutex_);
                // PASSIVE copies what it can without waiting for readers or the writer; the rest
                // is left for a later round.
                sqlite3_wal_checkpoint_v2(c.db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            lock.lock();
        }
    }

    // Follows the parameter order of TopListSql. For names a, b, c and order 1 it binds b, now and
    // limit as 1 to 3, then a and c as 4 and 5.
    template <class Q>
    static void BindTopList(Q& q, const std::vector<std::string>& names, std::size_t order, int limit,
                            std::int64_t now) {
        q.Bind(names[order]).Bind(now).Bind(std::int64_t(limit));
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i != order) q.Bind(names[i]);
        }
    }

    // Runs before the writer thread starts, so it has the writing connection to itself.
    void Migrate() {
        // All steps share one transaction, so a failing step leaves the database at its former
        // version.
        Transaction t(writer_);
        writer_.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        int version = 0;
        {
            Query q(writer_, "SELECT version FROM schema_version");
            if (q.Step()) {
                version = int(q.Int(0));
            } else {
                // Makes sure the table has its one row, which the UPDATE at the end needs.
                writer_.Exec("INSERT INTO schema_version (version) VALUES (0)");
            }
        }
        if (version > kSchemaVersion) {
            throw StorageError("sqlite: the database has schema version " + std::to_string(version) +
                               ", newer than this server's " + std::to_string(kSchemaVersion));
        }
        for (const auto& [v, sql] : kMigrations) {
            if (v > version) writer_.Exec(sql);
        }
        // Stores kSchemaVersion whichever steps ran, so it has to equal the highest version in
        // kMigrations. A step above it would run again at the next start.
        Query(writer_, "UPDATE schema_version SET version = ?1").Bind(std::int64_t(kSchemaVersion)).Run();
        t.Commit();
    }

    // path_ and options_ stay ahead of readers_, whose initializer uses them; members are built in
    // declaration order.
    std::string path_;
    StoreOptions options_;
    Connection writer_;  // used by the writer thread only, once Migrate is done

    // With 4 KiB pages: a checkpoint is started at 1 MiB of log, the writer catches up at 4 MiB.
    static constexpr int kCheckpointFrames = 256;
    static constexpr int kRestartFrames = 1024;

    std::mutex queueMutex_;
    std::condition_variable queued_;         // wakes the writer thread only
    std::condition_variable checkpointDue_;  // wakes the checkpointer only
    // Points to jobs on the stacks of waiting callers and owns none of them. Guarded by
    // queueMutex_, as are the two flags below.
    std::deque<WriteJob*> queue_;
    bool stopping_ = false;
    bool checkpointWanted_ = false;
    std::atomic<int> walFrames_{0};
    std::mutex checkpointMutex_;
    std::thread writerThread_;
    std::thread checkpointer_;

    Pool<Connection> readers_{options_.connections, [this] {
        auto c = std::make_unique<Connection>(path_, options_.busyTimeoutMs);
        // Makes SQLite refuse changes through a pooled connection, so that writes have to go
        // through the queue.
        c->Exec("PRAGMA query_only = ON");
        return c;
    }};
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, const StoreOptions& options) {
    return std::make_unique<SqliteStore>(path, options);
}

}  // namespace gameserver
