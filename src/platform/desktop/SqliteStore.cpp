#include "platform/desktop/SqliteStore.h"

#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// WAL pages (4 KB each) after which the background thread checkpoints, as SQLite's own default.
// A board-sized commit adds about five pages, so this is a couple of hundred saving frames.
constexpr int kCheckpointPages = 1000;

enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

std::string SqliteError(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

// "<path>.corrupt-YYYYmmdd-HHMMSS", with a counter when that name is taken.
std::string MovedAsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

// Renames the store file and its WAL and shared-memory side files; never deletes anything.
// Returns the new name of the main file, or empty when it could not be moved.
std::string MoveAside(const std::string& path) {
    std::string moved = MovedAsideName(path);
    std::error_code ec;
    if (fs::exists(path, ec)) {
        fs::rename(path, moved, ec);
        if (ec) {
            Log::Error("Cannot move the key-value store " + path + " aside: " + ec.message());
            return {};
        }
    }
    for (const char* side : {"-wal", "-shm"}) {
        if (fs::exists(path + side, ec)) {
            fs::rename(path + side, moved + side, ec);
            if (ec) Log::Error("Cannot move " + path + side + " aside: " + ec.message());
        }
    }
    return moved;
}

// An empty or missing file is a new store; anything else must carry SQLite's header.
bool LooksLikeDatabase(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return true;  // missing, or unreadable: SQLite says which
    char header[16] = {};
    std::size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return n == 0 || (n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0);
}

struct Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    ~Db() {
        for (sqlite3_stmt* s : {upsert, erase, eraseAll, begin, commit, rollback}) sqlite3_finalize(s);
        sqlite3_close_v2(db);
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    // Runs a prepared statement that returns no rows.
    static int Run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

// Checkpoints the WAL on its own connection and thread when the main connection asks, so the
// frame that crosses the threshold does not pay for copying pages and syncing.
class Checkpointer {
public:
    explicit Checkpointer(const std::string& path) : path_(path), thread_([this] { Run(); }) {}

    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Request() {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        wake_.notify_one();
    }

private:
    void Run() {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            Log::Error("Key-value store " + path_ + ": checkpoint connection failed: " + SqliteError(db, rc));
            sqlite3_close_v2(db);
            db = nullptr;
        } else {
            sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
        }
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || requested_; });
            if (stop_) break;
            requested_ = false;
            lock.unlock();
            if (db) {
                // Passive: never waits for the main connection and never makes it wait.
                rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
                    Log::Error("Key-value store " + path_ + ": checkpoint failed: " + SqliteError(db, rc));
                }
            }
            lock.lock();
        }
        sqlite3_close_v2(db);
    }

    std::string path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts after the fields it uses
};

using Values = std::unordered_map<std::string, StoreValue>;

class SqliteBackend : public StoreBackend {
public:
    explicit SqliteBackend(std::string path) : path_(std::move(path)) {}
    ~SqliteBackend() override { Close(); }

    // Opens the file (or ":memory:") and reads every value; an SQLite result code, with the
    // reason in error on failure.
    int Attach(Values& values, std::string* error);
    bool Commit(const StoreBatch& batch) override;
    void Close() override;
    std::string Describe() const override { return path_ == ":memory:" ? std::string("in memory") : path_; }

private:
    int OpenDatabase(std::string* error);
    int Load(Values& values, std::string* error);

    std::string path_;
    std::unique_ptr<Db> db_;
    std::unique_ptr<Checkpointer> checkpointer_;
    std::string lastError_;
};

void SqliteBackend::Close() {
    checkpointer_.reset();
    if (db_ && path_ != ":memory:") {
        int rc = sqlite3_wal_checkpoint_v2(db_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK) Log::Error("Key-value store " + path_ + ": final checkpoint failed: " + SqliteError(db_->db, rc));
    }
    db_.reset();
}

int SqliteBackend::OpenDatabase(std::string* error) {
    const std::string& path = path_;
    // Something that is not a database at all is refused before SQLite touches its side files.
    if (path != ":memory:" && !LooksLikeDatabase(path)) {
        *error = "not an SQLite database";
        return SQLITE_NOTADB;
    }
    db_ = std::make_unique<Db>();
    int rc = sqlite3_open_v2(path.c_str(), &db_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    auto fail = [&](int code) {
        *error = SqliteError(db_->db, code);
        db_.reset();
        return code;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(db_->db, 1000);
    if (path != ":memory:") {
        // Closing must not copy the WAL into a file found damaged: it is moved aside as it was.
        // A clean shutdown checkpoints explicitly.
        sqlite3_db_config(db_->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // synchronous=NORMAL: a commit reaches the OS before it returns (so it survives a killed
        // process) and is fsynced at checkpoints.
        for (const char* sql : {"PRAGMA page_size=4096", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA wal_autocheckpoint=0"}) {
            if ((rc = db_->Exec(sql)) != SQLITE_OK) return fail(rc);
        }
    }
    rc = db_->Exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)");
    if (rc != SQLITE_OK) return fail(rc);
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&db_->upsert,
         "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&db_->erase, "DELETE FROM kv WHERE key = ?1"},
        {&db_->eraseAll, "DELETE FROM kv"},
        {&db_->begin, "BEGIN IMMEDIATE"},
        {&db_->commit, "COMMIT"},
        {&db_->rollback, "ROLLBACK"},
    };
    for (auto& s : statements) {
        rc = sqlite3_prepare_v3(db_->db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    return SQLITE_OK;
}

int SqliteBackend::Load(Values& values, std::string* error) {
    values.clear();
    sqlite3_stmt* s = nullptr;
    auto fail = [&](int rc, std::string text) {
        *error = std::move(text);
        sqlite3_finalize(s);
        db_.reset();
        values.clear();
        return rc;
    };
    int rc = sqlite3_prepare_v2(db_->db, "PRAGMA quick_check", -1, &s, nullptr);
    if (rc != SQLITE_OK) return fail(rc, SqliteError(db_->db, rc));
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!text || std::string_view(text) != "ok") {
            return fail(SQLITE_CORRUPT, std::string("integrity check: ") + (text ? text : "no answer"));
        }
    }
    if (rc != SQLITE_DONE) return fail(rc, SqliteError(db_->db, rc));
    sqlite3_finalize(s);
    s = nullptr;

    rc = sqlite3_prepare_v2(db_->db, "SELECT key, type, value FROM kv", -1, &s, nullptr);
    if (rc != SQLITE_OK) return fail(rc, SqliteError(db_->db, rc));
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!key) continue;
        switch (sqlite3_column_int(s, 1)) {
            case kInt: {
                sqlite3_int64 v = sqlite3_column_int64(s, 2);
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) continue;
                values[key] = int(v);
                break;
            }
            case kFloat: values[key] = float(sqlite3_column_double(s, 2)); break;
            case kString: {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
                values[key] = std::string(text ? text : "", std::size_t(sqlite3_column_bytes(s, 2)));
                break;
            }
            default: break;  // a type this version does not know: the key reads as its default
        }
    }
    if (rc != SQLITE_DONE) return fail(rc, SqliteError(db_->db, rc));
    sqlite3_finalize(s);
    return SQLITE_OK;
}

int SqliteBackend::Attach(Values& values, std::string* error) {
    int rc = OpenDatabase(error);
    if (rc == SQLITE_OK) rc = Load(values, error);
    if (rc != SQLITE_OK || path_ == ":memory:") return rc;
    checkpointer_ = std::make_unique<Checkpointer>(path_);
    // Setting a WAL hook also replaces SQLite's own automatic checkpoint.
    sqlite3_wal_hook(
        db_->db,
        [](void* self, sqlite3*, const char*, int pages) {
            if (pages >= kCheckpointPages) static_cast<SqliteBackend*>(self)->checkpointer_->Request();
            return SQLITE_OK;
        },
        this);
    return SQLITE_OK;
}

bool SqliteBackend::Commit(const StoreBatch& batch) {
    if (!db_) return false;
    int rc = Db::Run(db_->begin);
    if (rc == SQLITE_OK && batch.deleteAll) rc = Db::Run(db_->eraseAll);
    for (auto it = batch.changes.begin(); rc == SQLITE_OK && it != batch.changes.end(); ++it) {
        const std::string& key = it->first;
        if (!it->second) {
            sqlite3_bind_text(db_->erase, 1, key.data(), int(key.size()), SQLITE_STATIC);
            rc = Db::Run(db_->erase);
            continue;
        }
        sqlite3_stmt* s = db_->upsert;
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
        const StoreValue& v = *it->second;
        if (auto i = std::get_if<int>(&v)) {
            sqlite3_bind_int(s, 2, kInt);
            sqlite3_bind_int(s, 3, *i);
        } else if (auto f = std::get_if<float>(&v)) {
            sqlite3_bind_int(s, 2, kFloat);
            sqlite3_bind_double(s, 3, *f);
        } else {
            const std::string& text = std::get<std::string>(v);
            sqlite3_bind_int(s, 2, kString);
            sqlite3_bind_text(s, 3, text.data(), int(text.size()), SQLITE_STATIC);
        }
        rc = Db::Run(s);
    }
    if (rc == SQLITE_OK) rc = Db::Run(db_->commit);
    if (rc != SQLITE_OK) {
        std::string error = SqliteError(db_->db, rc);
        if (!sqlite3_get_autocommit(db_->db)) Db::Run(db_->rollback);
        // Said once per kind of failure; the store retries the batch next frame.
        if (error != lastError_) Log::Error("Key-value store " + Describe() + ": commit failed: " + error);
        lastError_ = error;
        return false;
    }
    lastError_.clear();
    return true;
}

std::unique_ptr<KeyValueStore> Attached(std::unique_ptr<SqliteBackend> backend, Values values) {
    return std::make_unique<KeyValueStore>(std::move(values), std::move(backend));
}

}  // namespace

std::unique_ptr<KeyValueStore> OpenStoreFile(const std::string& path) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    std::string error;
    Values values;
    auto backend = std::make_unique<SqliteBackend>(path);
    int rc = backend->Attach(values, &error);
    if (rc == SQLITE_OK) {
        auto store = Attached(std::move(backend), std::move(values));
        store->SetOrigin(path, {});
        return store;
    }

    // Another process holding the file is not damage: leave the file alone then.
    const int primary = rc & 0xff;
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_NOMEM) {
        backend.reset();
        std::string moved = MoveAside(path);
        if (!moved.empty()) {
            Log::Error("Key-value store " + path + " is unreadable (" + error + "); moved it to " + moved +
                       " and starting on defaults");
            backend = std::make_unique<SqliteBackend>(path);
            if (backend->Attach(values, &error) == SQLITE_OK) {
                auto store = Attached(std::move(backend), std::move(values));
                store->SetOrigin(path, moved);
                return store;
            }
        }
    }
    Log::Error("Key-value store " + path + " cannot be opened (" + error + "); keeping values in memory only");
    return OpenStoreInMemory();
}

std::unique_ptr<KeyValueStore> OpenStoreInMemory() {
    auto backend = std::make_unique<SqliteBackend>(":memory:");
    Values values;
    std::string error;
    if (backend->Attach(values, &error) != SQLITE_OK) {
        Log::Error("In-memory key-value store failed: " + error);
        return std::make_unique<KeyValueStore>();
    }
    return Attached(std::move(backend), std::move(values));
}

}  // namespace engine
