#include "platform/desktop/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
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

// The writer checkpoints once the WAL holds this many 4 KB pages (about 1 MB; a board-sized
// commit adds a few pages, so this comes every hundred or so saving frames).
constexpr int kCheckpointPages = 256;
// A WAL that a checkpoint let start over is cut back to this size.
constexpr const char* kJournalSizeLimit = "PRAGMA journal_size_limit=1048576";
// Opening may wait a little for another process's lock: the game has not started yet.
constexpr int kOpenBusyMs = 1000;
// The writer never waits long on a lock; it comes back later instead.
constexpr int kWriteBusyMs = 100;
// A batch up to this size (the clock's second, a switch) may be committed on the frame's own
// thread once the frame is shown: in WAL mode with synchronous=NORMAL that is a write to the OS,
// no sync, and with no busy time-out it never waits on a lock. A board is larger and goes to the
// writer.
constexpr std::size_t kHereBytes = 1024;
// Retries back off from the first delay to the last.
constexpr std::chrono::milliseconds kFirstRetry{10}, kLastRetry{1000};
// A lock still held after this many tries (about two seconds) counts as saving failing.
constexpr int kBusyTriesBeforeFailing = 8;
// At the end of a run: tries before giving up on a disk that stays full, locked or read-only.
constexpr int kFlushTries = 3;
constexpr std::chrono::seconds kFlushLimit{5};

// A small change that only repeats the keys of the one before (the clock's second) is appended
// to this file beside the store rather than committed: an SQLite commit, cold after a second's
// sleep, was a third of the clock's tick, a write to this file is one system call. The next
// commit of the store takes the file's changes in with it, at the latest after this many records.
constexpr const char* kRecentSuffix = "-recent";
constexpr int kRecentRecords = 60;
constexpr std::uint32_t kRecentMagic = 0x31434552;  // "REC1"
constexpr std::size_t kRecentHeader = 24;           // magic, size, sequence number, hash
constexpr std::size_t kRecentMaxRead = 1 << 20;

enum ValueType { kInt = 0, kFloat = 1, kString = 2 };

std::string SqliteError(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

// Only these prove the file itself is damaged; anything else (full, locked, read-only, I/O) may
// pass and must not cost the player the file.
bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsBusy(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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
            Log::Alert("Cannot move the key-value store " + path + " aside: " + ec.message());
            return {};
        }
    }
    for (const char* side : {"-wal", "-shm", kRecentSuffix}) {
        if (fs::exists(path + side, ec)) {
            fs::rename(path + side, moved + side, ec);
            if (ec) Log::Alert("Cannot move " + path + side + " aside: " + ec.message());
        }
    }
    return moved;
}

// Opens path only when it is a regular file, and never waits: an open or a read of a FIFO at
// the path would wait for a writer forever. Without followLinks a symlink is not opened either.
// -1 otherwise, with errno set.
int OpenRegular(const std::string& path, int flags, bool followLinks) {
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW), 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

enum class FileKind { Database, NotDatabase, NotRegular };

// An empty or missing file is a new store; anything else must be a regular file (a symlink to one
// is the player's own arrangement) carrying SQLite's header.
FileKind Inspect(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return FileKind::Database;  // missing, or unreachable: SQLite says which
    if (!S_ISREG(st.st_mode)) return FileKind::NotRegular;
    int fd = OpenRegular(path, O_RDONLY, true);
    if (fd < 0) return errno == EINVAL ? FileKind::NotRegular : FileKind::Database;  // unreadable: SQLite says why
    char header[16] = {};
    ssize_t n = pread(fd, header, sizeof header, 0);
    close(fd);
    bool database = n == 0 || (n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0);
    return database ? FileKind::Database : FileKind::NotDatabase;
}

using Values = std::unordered_map<std::string, StoreValue>;

// A row as the game reads it, or kept as found when it is not an int, float or string.
StoreValue ReadRow(sqlite3_stmt* s) {
    sqlite3_int64 type = sqlite3_column_int64(s, 1);
    int kind = sqlite3_column_type(s, 2);
    if (type == kInt && kind == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return int(v);
    } else if (type == kFloat && (kind == SQLITE_FLOAT || kind == SQLITE_INTEGER)) {
        double v = sqlite3_column_double(s, 2);
        // A finite double past the float range has no float value.
        if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) return float(v);
    } else if (type == kString && kind == SQLITE_TEXT) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        return std::string(text ? text : "", std::size_t(sqlite3_column_bytes(s, 2)));
    }
    StoreRawValue raw;
    raw.type = type;
    switch (kind) {
        case SQLITE_INTEGER:
            raw.kind = StoreRawValue::Kind::Integer;
            raw.integer = sqlite3_column_int64(s, 2);
            break;
        case SQLITE_FLOAT:
            raw.kind = StoreRawValue::Kind::Real;
            raw.real = sqlite3_column_double(s, 2);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            raw.kind = kind == SQLITE_TEXT ? StoreRawValue::Kind::Text : StoreRawValue::Kind::Blob;
            auto bytes = static_cast<const char*>(kind == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, 2))
                                                                     : sqlite3_column_blob(s, 2));
            raw.bytes.assign(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(s, 2)));
            break;
        }
        default: raw.kind = StoreRawValue::Kind::Null; break;
    }
    return raw;
}

// ---- the recent-changes file ----
// Records follow one another: magic, payload size, sequence number, hash (in the machine's byte
// order), then the payload. The hash covers the store's id, the sequence number
// and the payload, so a torn record, or one written for another store at this path, ends the
// reading there. A record counts only when its number is past the one the store says it took in.

std::uint64_t Fnv(const void* data, std::size_t n, std::uint64_t h = 14695981039346656037ull) {
    auto p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

std::uint64_t RecordHash(std::uint64_t id, std::uint64_t seq, const char* payload, std::size_t n) {
    return Fnv(payload, n, Fnv(&seq, sizeof seq, Fnv(&id, sizeof id)));
}

template <class T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
bool Get(std::string_view& in, T& v) {
    if (in.size() < sizeof v) return false;
    std::memcpy(&v, in.data(), sizeof v);
    in.remove_prefix(sizeof v);
    return true;
}

// False for what only the store itself can hold (rows kept as found, a wipe).
bool EncodeRecent(const StoreBatch& batch, std::string& out) {
    if (batch.deleteAll) return false;
    for (const auto& [key, value] : batch.changes) {
        Put(out, std::uint32_t(key.size()));
        out += key;
        if (!value) {
            Put(out, std::uint8_t(0));
        } else if (auto i = std::get_if<int>(&*value)) {
            Put(out, std::uint8_t(1));
            Put(out, std::int32_t(*i));
        } else if (auto f = std::get_if<float>(&*value)) {
            Put(out, std::uint8_t(2));
            Put(out, *f);
        } else if (auto text = std::get_if<std::string>(&*value)) {
            Put(out, std::uint8_t(3));
            Put(out, std::uint32_t(text->size()));
            out += *text;
        } else {
            return false;
        }
    }
    return true;
}

bool DecodeRecent(std::string_view in, StoreBatch& batch) {
    while (!in.empty()) {
        std::uint32_t n = 0;
        std::uint8_t tag = 0;
        if (!Get(in, n) || in.size() < n) return false;
        std::string key(in.substr(0, n));
        in.remove_prefix(n);
        if (!Get(in, tag)) return false;
        std::optional<StoreValue> value;
        if (tag == 1) {
            std::int32_t i = 0;
            if (!Get(in, i)) return false;
            value = int(i);
        } else if (tag == 2) {
            float f = 0;
            if (!Get(in, f)) return false;
            value = f;
        } else if (tag == 3) {
            if (!Get(in, n) || in.size() < n) return false;
            value = std::string(in.substr(0, n));
            in.remove_prefix(n);
        } else if (tag != 0) {
            return false;
        }
        batch.changes[key] = std::move(value);
    }
    return true;
}

// What a store found in its recent-changes file at open.
struct Recent {
    int fd = -1;                // open and locked: this run appends to it
    off_t size = 0;             // where the next record goes
    std::uint64_t seq = 0;      // the last record's number, or the store's own when higher
    StoreBatch pending;         // in the file, not yet in the store
};

// Reads the records the store has not taken in yet and lays them over `values`. With `append`,
// the file is opened for this run to write, unless another run holds it; what follows the last
// good record (a record torn by a kill) is cut off.
Recent ReadRecent(const std::string& path, std::uint64_t id, std::uint64_t taken, Values& values, bool append) {
    Recent r;
    r.seq = taken;
    if (id == 0) return r;
    std::string name = path + kRecentSuffix;
    // Never through a symlink: what it points at is not the store's to cut or write.
    int fd = append ? OpenRegular(name, O_RDWR | O_CREAT, false) : -1;
    if (append && fd < 0 && (errno == EINVAL || errno == ELOOP))
        Log::Error("Key-value store " + path + ": " + name + " is not a regular file; left alone, and every change is committed");
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        fd = -1;
    }
    int in = fd >= 0 ? fd : OpenRegular(name, O_RDONLY, false);
    std::string bytes;
    struct stat st {};
    if (in >= 0 && fstat(in, &st) == 0 && st.st_size > 0) {
        bytes.resize(std::min<std::size_t>(std::size_t(st.st_size), kRecentMaxRead));
        ssize_t got = pread(in, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? std::size_t(got) : 0);
    }
    if (in >= 0 && in != fd) close(in);
    std::size_t at = 0;
    std::uint64_t last = 0;
    while (bytes.size() - at >= kRecentHeader) {
        std::uint32_t magic = 0, size = 0;
        std::uint64_t seq = 0, hash = 0;
        std::memcpy(&magic, bytes.data() + at, 4);
        std::memcpy(&size, bytes.data() + at + 4, 4);
        std::memcpy(&seq, bytes.data() + at + 8, 8);
        std::memcpy(&hash, bytes.data() + at + 16, 8);
        if (magic != kRecentMagic || size > bytes.size() - at - kRecentHeader || seq <= last) break;
        const char* payload = bytes.data() + at + kRecentHeader;
        if (RecordHash(id, seq, payload, size) != hash) break;
        StoreBatch batch;
        if (!DecodeRecent({payload, size}, batch)) break;
        if (seq > taken) {
            for (auto& [key, value] : batch.changes) {
                if (value) values[key] = *value;
                else values.erase(key);
            }
            r.pending.Merge(std::move(batch));
            r.seq = seq;
        }
        last = seq;
        at += kRecentHeader + size;
    }
    if (fd >= 0) {
        // Records the store already holds are dropped with the rest.
        off_t keep = r.pending.Empty() ? 0 : off_t(at);
        if (ftruncate(fd, keep) == 0) {
            r.size = keep;
            r.fd = fd;
        } else {
            close(fd);
        }
    }
    return r;
}

enum class OpenMode {
    ReadWrite,
    // The same, but never making a new file: the one the values were read from may not be
    // replaced by an empty one.
    ReadWriteExisting,
    ReadOnly,
    // Reads the main file without locks or WAL: for a folder where not even the side files can
    // be made. It proves nothing about damage, as nothing stops a writer meanwhile.
    Immutable,
    Memory,
};

// One SQLite connection and the statements the store runs on it.
class Connection {
public:
    ~Connection() {
        for (sqlite3_stmt* s : {upsert_, erase_, eraseAll_, begin_, commit_, rollback_, setTaken_}) sqlite3_finalize(s);
        sqlite3_close_v2(db_);
    }

    sqlite3* Db() const { return db_; }
    bool Writable() const { return writable_; }

    // Opens the file and, when it may be written, sets it up; an SQLite result code.
    int Open(const std::string& path, OpenMode mode, int busyMs, std::string* error);
    // Checks the file and reads every value.
    int Load(Values& values, std::string* error);
    // One batch as one transaction; with `taken`, the transaction also records that the store
    // holds the recent-changes file's records up to that number.
    int Write(const StoreBatch& batch, const std::uint64_t* taken = nullptr);
    // Which store this is (0: none yet) and the last recent change it took in; set by Load.
    std::uint64_t Id() const { return id_; }
    std::uint64_t Taken() const { return taken_; }

private:
    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    bool HasId() {
        sqlite3_stmt* s = nullptr;
        bool found = sqlite3_prepare_v2(db_, "SELECT 1 FROM meta WHERE name = 'id'", -1, &s, nullptr) == SQLITE_OK &&
                     sqlite3_step(s) == SQLITE_ROW;
        sqlite3_finalize(s);
        return found;
    }
    static int Run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    void Bind(sqlite3_stmt* s, const StoreValue& v);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* eraseAll_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* setTaken_ = nullptr;
    std::uint64_t id_ = 0, taken_ = 0;
    bool writable_ = false;
    bool hasTable_ = false;
};

int Connection::Open(const std::string& path, OpenMode mode, int busyMs, std::string* error) {
    std::string name = path;
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
        case OpenMode::ReadWriteExisting: flags |= SQLITE_OPEN_READWRITE; break;
        case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
        case OpenMode::Immutable: flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI; break;
        case OpenMode::Memory: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; name = ":memory:"; break;
    }
    if (mode == OpenMode::Immutable) {
        // Characters that mean something in a URI are escaped in the path.
        std::string escaped = "file:";
        for (char c : path) {
            if (c == '%' || c == '?' || c == '#') {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
                escaped += buf;
            } else {
                escaped += c;
            }
        }
        name = escaped + "?immutable=1";
    }
    auto fail = [&](int rc) {
        *error = SqliteError(db_, rc);
        return rc;
    };
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyMs);
    // A file opened for writing can still turn out read-only (its permissions, the medium).
    bool file = mode == OpenMode::ReadWrite || mode == OpenMode::ReadWriteExisting;
    writable_ = (file || mode == OpenMode::Memory) && sqlite3_db_readonly(db_, "main") == 0;
    if (writable_ && file) {
        // Closing must not copy the WAL into a file found damaged: it is moved aside as it was.
        // A clean shutdown checkpoints explicitly.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        // synchronous=NORMAL: a commit reaches the OS before it returns (so it survives a killed
        // process) and is fsynced at checkpoints, which the writer runs itself.
        for (const char* sql : {"PRAGMA page_size=4096", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                "PRAGMA wal_autocheckpoint=0", kJournalSizeLimit}) {
            if ((rc = Exec(sql)) != SQLITE_OK) return fail(rc);
        }
    }
    if (writable_) {
        // Beside the values, the store's own bookkeeping: an id its recent-changes file is written
        // for, and how far it has taken that file in. A file that has them is only read here (a
        // lock held elsewhere does not keep it from opening); a new one is made in one commit.
        const char* kv = "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
        if (HasId()) {
            rc = Exec(kv);
        } else {
            rc = Exec((std::string("BEGIN IMMEDIATE;") + kv +
                       ";CREATE TABLE IF NOT EXISTS meta (name TEXT PRIMARY KEY NOT NULL, value);"
                       "INSERT OR IGNORE INTO meta (name, value) VALUES ('id', random());COMMIT")
                          .c_str());
        }
        if (rc != SQLITE_OK) {
            rc = fail(rc);
            if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
            return rc;
        }
        struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&upsert_,
             "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
             "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
            {&erase_, "DELETE FROM kv WHERE key = ?1"},
            {&eraseAll_, "DELETE FROM kv"},
            {&begin_, "BEGIN IMMEDIATE"},
            {&commit_, "COMMIT"},
            {&rollback_, "ROLLBACK"},
            {&setTaken_,
             "INSERT INTO meta (name, value) VALUES ('taken', ?1) ON CONFLICT(name) DO UPDATE SET value = excluded.value"},
        };
        for (auto& s : statements) {
            rc = sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
            if (rc != SQLITE_OK) return fail(rc);
        }
    }
    return SQLITE_OK;
}

int Connection::Load(Values& values, std::string* error) {
    values.clear();
    sqlite3_stmt* s = nullptr;
    auto fail = [&](int rc, std::string text) {
        *error = std::move(text);
        sqlite3_finalize(s);
        values.clear();
        return rc;
    };
    int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &s, nullptr);
    if (rc != SQLITE_OK) return fail(rc, SqliteError(db_, rc));
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!text || std::string_view(text) != "ok") {
            return fail(SQLITE_CORRUPT, std::string("integrity check: ") + (text ? text : "no answer"));
        }
    }
    if (rc != SQLITE_DONE) return fail(rc, SqliteError(db_, rc));
    sqlite3_finalize(s);
    s = nullptr;

    // A read-only connection cannot add the table to a file that has never been written.
    rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'kv'", -1, &s, nullptr);
    if (rc != SQLITE_OK) return fail(rc, SqliteError(db_, rc));
    rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(rc, SqliteError(db_, rc));
    hasTable_ = rc == SQLITE_ROW;
    sqlite3_finalize(s);
    s = nullptr;
    if (!hasTable_) return SQLITE_OK;

    // A file no version with the recent-changes file has written has no meta table.
    if (sqlite3_prepare_v2(db_, "SELECT name, value FROM meta", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            auto name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            auto value = static_cast<std::uint64_t>(sqlite3_column_int64(s, 1));
            if (name && std::string_view(name) == "id") id_ = value;
            else if (name && std::string_view(name) == "taken") taken_ = value;
        }
    }
    sqlite3_finalize(s);
    s = nullptr;

    rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv", -1, &s, nullptr);
    if (rc != SQLITE_OK) return fail(rc, SqliteError(db_, rc));
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (!key) continue;
        values[std::string(key, std::size_t(sqlite3_column_bytes(s, 0)))] = ReadRow(s);
    }
    if (rc != SQLITE_DONE) return fail(rc, SqliteError(db_, rc));
    sqlite3_finalize(s);
    return SQLITE_OK;
}

void Connection::Bind(sqlite3_stmt* s, const StoreValue& v) {
    if (auto i = std::get_if<int>(&v)) {
        sqlite3_bind_int(s, 2, kInt);
        sqlite3_bind_int(s, 3, *i);
    } else if (auto f = std::get_if<float>(&v)) {
        sqlite3_bind_int(s, 2, kFloat);
        sqlite3_bind_double(s, 3, *f);
    } else if (auto text = std::get_if<std::string>(&v)) {
        sqlite3_bind_int(s, 2, kString);
        sqlite3_bind_text(s, 3, text->data(), int(text->size()), SQLITE_STATIC);
    } else {
        const auto& raw = std::get<StoreRawValue>(v);
        sqlite3_bind_int64(s, 2, raw.type);
        switch (raw.kind) {
            case StoreRawValue::Kind::Null: sqlite3_bind_null(s, 3); break;
            case StoreRawValue::Kind::Integer: sqlite3_bind_int64(s, 3, raw.integer); break;
            case StoreRawValue::Kind::Real: sqlite3_bind_double(s, 3, raw.real); break;
            case StoreRawValue::Kind::Text:
                sqlite3_bind_text(s, 3, raw.bytes.data(), int(raw.bytes.size()), SQLITE_STATIC);
                break;
            case StoreRawValue::Kind::Blob:
                sqlite3_bind_blob(s, 3, raw.bytes.data(), int(raw.bytes.size()), SQLITE_STATIC);
                break;
        }
    }
}

int Connection::Write(const StoreBatch& batch, const std::uint64_t* taken) {
    // One change (the clock's second) is its own transaction: the statement alone commits it.
    if (!taken && !batch.deleteAll && batch.changes.size() == 1) {
        const auto& [key, value] = *batch.changes.begin();
        sqlite3_stmt* s = value ? upsert_ : erase_;
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (value) Bind(s, *value);
        return Run(s);
    }
    int rc = Run(begin_);
    if (rc == SQLITE_OK && batch.deleteAll) rc = Run(eraseAll_);
    for (auto it = batch.changes.begin(); rc == SQLITE_OK && it != batch.changes.end(); ++it) {
        const std::string& key = it->first;
        sqlite3_stmt* s = it->second ? upsert_ : erase_;
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (it->second) Bind(s, *it->second);
        rc = Run(s);
    }
    if (rc == SQLITE_OK && taken) {
        sqlite3_bind_int64(setTaken_, 1, static_cast<sqlite3_int64>(*taken));
        rc = Run(setTaken_);
    }
    if (rc == SQLITE_OK) rc = Run(commit_);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) Run(rollback_);
    return rc;
}

// Reads the whole file through one kind of connection; on success conn is left open.
int ReadWith(const std::string& path, OpenMode mode, std::unique_ptr<Connection>& conn, Values& values,
             std::string* error) {
    conn = std::make_unique<Connection>();
    int rc = conn->Open(path, mode, kOpenBusyMs, error);
    if (rc == SQLITE_OK) rc = conn->Load(values, error);
    if (rc != SQLITE_OK) {
        conn.reset();
        values.clear();
    }
    return rc;
}

// Writes the store's batches on a thread of its own (on the caller's thread in memory), so that
// a frame hands its changes over and goes on. A batch that cannot be written stays queued, later
// frames merge into it, and it is tried again with a growing delay. A small batch given after the
// frame is shown is committed on the caller's thread instead when nothing can make it wait, so
// the writer sleeps through a clock's tick.
class SqliteBackend final : public StoreBackend {
public:
    // conn: a writable connection, or null when none could be had at open (the writer keeps
    // trying). mayWrite: false when nothing could be read from the file, which must then never
    // be written over. mayCreate: nothing of the player's is at the path, so the writer may make
    // the file.
    SqliteBackend(std::string path, std::unique_ptr<Connection> conn, bool mayWrite, bool mayCreate, bool threaded,
                  Recent recent = {})
        : path_(std::move(path)), conn_(std::move(conn)), mayWrite_(mayWrite), mayCreate_(mayCreate),
          recentFd_(recent.fd), recentSize_(recent.size), recentSeq_(recent.seq), recent_(std::move(recent.pending)) {
        storeId_ = conn_ ? conn_->Id() : 0;
        if ((!mayWrite_ || storeId_ == 0) && recentFd_ >= 0) {
            close(recentFd_);
            recentFd_ = -1;
        }
        if (conn_) {
            sqlite3_busy_timeout(conn_->Db(), kWriteBusyMs);
            WatchWal();
        }
        failing_ = !mayWrite_ || !conn_;
        if (threaded && mayWrite_) thread_ = std::thread([this] { Run(); });
    }
    ~SqliteBackend() override { Close(); }

    void Submit(StoreBatch batch) override;
    void SubmitHere(StoreBatch batch) override;
    bool Flush() override;
    void Close() override;
    std::string Describe() const override { return path_ == ":memory:" ? std::string("in memory") : path_; }
    bool Failing() const override { return failing_.load(std::memory_order_relaxed); }

private:
    void Run();
    // Writer side: one try at a batch, connecting first when there is no connection yet.
    int Write(const StoreBatch& batch, std::string& error, const std::uint64_t* taken = nullptr);
    // Copies a WAL that has grown past its limit into the database file.
    void CheckpointWhenFull();
    // Writer side, with the mutex held: the outcome of a try.
    void Settle(int rc, const std::string& error);
    void WatchWal();
    // Main thread, the writer at rest: appends a batch to the recent-changes file.
    bool AppendRecent(const StoreBatch& batch);
    // Puts the recent changes under a batch about to be committed (they are older than anything
    // queued); the number to record with it, if there were any. The writer is at rest or is the
    // caller.
    std::optional<std::uint64_t> WithRecent(StoreBatch& batch);
    // With the mutex held: the store now holds the recent changes up to `seq`.
    void TookRecent(std::uint64_t seq);

    const std::string path_;
    std::unique_ptr<Connection> conn_;
    const bool mayWrite_;
    const bool mayCreate_;
    int walPages_ = 0;
    std::string lastError_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    StoreBatch queued_;
    bool inFlight_ = false;
    bool urgent_ = false;
    bool closing_ = false;
    // A commit made on another thread filled the WAL: the writer checkpoints it.
    bool checkpointDue_ = false;
    int failures_ = 0;
    int flushFailures_ = 0;
    std::chrono::steady_clock::time_point retryAt_;
    std::atomic<bool> failing_{false};
    // The recent-changes file: open (and locked) while this run appends to it, else -1.
    int recentFd_ = -1;
    off_t recentSize_ = 0;
    int recentRecords_ = 0;
    std::uint64_t recentSeq_ = 0;  // the last record's number
    std::uint64_t storeId_ = 0;
    StoreBatch recent_;            // in the file, not yet in the store
    std::vector<std::string> lastHereKeys_;
    std::thread thread_;  // last: starts after the fields it uses
};

bool SqliteBackend::AppendRecent(const StoreBatch& batch) {
    std::string record(kRecentHeader, '\0');
    if (!EncodeRecent(batch, record)) return false;
    std::uint32_t magic = kRecentMagic, size = std::uint32_t(record.size() - kRecentHeader);
    std::uint64_t seq = recentSeq_ + 1;
    std::uint64_t hash = RecordHash(storeId_, seq, record.data() + kRecentHeader, size);
    std::memcpy(record.data(), &magic, 4);
    std::memcpy(record.data() + 4, &size, 4);
    std::memcpy(record.data() + 8, &seq, 8);
    std::memcpy(record.data() + 16, &hash, 8);
    ssize_t n = pwrite(recentFd_, record.data(), record.size(), recentSize_);
    if (n != ssize_t(record.size())) {
        // What it holds stays good up to here and goes into the store with its next commit.
        Log::Error("Key-value store " + Describe() + ": cannot write " + path_ + kRecentSuffix + ": " +
                   (n < 0 ? std::strerror(errno) : "short write") + "; committing instead");
        close(recentFd_);
        recentFd_ = -1;
        return false;
    }
    recentSize_ += off_t(n);
    recentSeq_ = seq;
    ++recentRecords_;
    recent_.Merge(batch);
    return true;
}

std::optional<std::uint64_t> SqliteBackend::WithRecent(StoreBatch& batch) {
    if (recent_.Empty()) return std::nullopt;
    StoreBatch all = recent_;
    all.Merge(std::move(batch));
    batch = std::move(all);
    return recentSeq_;
}

void SqliteBackend::TookRecent(std::uint64_t seq) {
    if (seq != recentSeq_) return;
    recent_ = {};
    recentRecords_ = 0;
    // Every record in it is now in the store, which would pass over them anyway.
    if (recentFd_ >= 0 && ftruncate(recentFd_, 0) == 0) recentSize_ = 0;
}

void SqliteBackend::WatchWal() {
    // Setting a WAL hook also replaces SQLite's own automatic checkpoint.
    sqlite3_wal_hook(
        conn_->Db(),
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<SqliteBackend*>(self)->walPages_ = pages;
            return SQLITE_OK;
        },
        this);
}

void SqliteBackend::Submit(StoreBatch batch) {
    if (!mayWrite_) return;
    if (!thread_.joinable()) {
        // In memory: written at once, on the caller's thread.
        queued_.Merge(std::move(batch));
        std::string error;
        int rc = Write(queued_, error);
        if (rc == SQLITE_OK) queued_ = {};
        Settle(rc, error);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queued_.Merge(std::move(batch));
    }
    wake_.notify_one();
}

int SqliteBackend::Write(const StoreBatch& batch, std::string& error, const std::uint64_t* taken) {
    if (!conn_) {
        auto conn = std::make_unique<Connection>();
        int rc = conn->Open(path_, mayCreate_ ? OpenMode::ReadWrite : OpenMode::ReadWriteExisting, kWriteBusyMs, &error);
        if (rc != SQLITE_OK) return rc;
        if (!conn->Writable()) {
            error = "the file is read-only";
            return SQLITE_READONLY;
        }
        conn_ = std::move(conn);
        WatchWal();
    }
    int rc = conn_->Write(batch, taken);
    if (rc != SQLITE_OK) {
        error = SqliteError(conn_->Db(), rc);
        return rc;
    }
    CheckpointWhenFull();
    return SQLITE_OK;
}

void SqliteBackend::CheckpointWhenFull() {
    if (!conn_ || walPages_ < kCheckpointPages) return;
    // This process is the only writer, so a passive checkpoint copies the whole WAL and the next
    // commit starts it over, cut back to the journal size limit.
    int ck = sqlite3_wal_checkpoint_v2(conn_->Db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (ck != SQLITE_OK && !IsBusy(ck))
        Log::Error("Key-value store " + Describe() + ": checkpoint failed: " + SqliteError(conn_->Db(), ck));
    else walPages_ = 0;
}

void SqliteBackend::SubmitHere(StoreBatch batch) {
    std::size_t bytes = 0;
    for (const auto& [key, value] : batch.changes) {
        bytes += key.size() + sizeof(double);
        if (value) {
            if (auto text = std::get_if<std::string>(&*value)) bytes += text->size();
            else if (auto raw = std::get_if<StoreRawValue>(&*value)) bytes += raw->bytes.size();
        }
    }
    if (!thread_.joinable() || batch.deleteAll || bytes > kHereBytes) return Submit(std::move(batch));
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        // Only on a writer at rest and a WAL already under way: a queued or failing batch keeps
        // its place in line, and the first commit into an empty WAL (after opening or a
        // checkpoint) syncs the WAL's header, which is the writer's to wait for.
        if (!lock.owns_lock() || !mayWrite_ || !conn_ || inFlight_ || !queued_.Empty() || failures_ > 0 ||
            checkpointDue_ || walPages_ <= 0 || walPages_ >= kCheckpointPages) {
            if (lock.owns_lock()) lock.unlock();
            return Submit(std::move(batch));
        }
        inFlight_ = true;
    }
    bool repeat = batch.changes.size() == lastHereKeys_.size() &&
                  std::equal(batch.changes.begin(), batch.changes.end(), lastHereKeys_.begin(),
                             [](const auto& change, const std::string& key) { return change.first == key; });
    if (!repeat) {
        lastHereKeys_.clear();
        for (const auto& [key, value] : batch.changes) lastHereKeys_.push_back(key);
    }
    if (repeat && recentFd_ >= 0 && recentRecords_ < kRecentRecords && AppendRecent(batch)) {
        std::lock_guard lock(mutex_);
        inFlight_ = false;
        return;
    }
    // A commit here takes the recent changes in with it.
    std::optional<std::uint64_t> taking = WithRecent(batch);
    // Another process's lock is the writer's to wait out, not this thread's.
    sqlite3_busy_timeout(conn_->Db(), 0);
    int rc = conn_->Write(batch, taking ? &*taking : nullptr);
    sqlite3_busy_timeout(conn_->Db(), kWriteBusyMs);
    bool wake = rc != SQLITE_OK;
    {
        std::lock_guard lock(mutex_);
        inFlight_ = false;
        // A failed batch goes to the writer, which retries it and says why if it fails again.
        if (rc != SQLITE_OK) queued_ = std::move(batch);
        else if (walPages_ >= kCheckpointPages) checkpointDue_ = wake = true;
        if (rc == SQLITE_OK && taking) TookRecent(*taking);
    }
    if (wake) wake_.notify_one();
}

void SqliteBackend::Settle(int rc, const std::string& error) {
    if (rc == SQLITE_OK) {
        failures_ = 0;
        if (!lastError_.empty()) Log::Info("Key-value store " + Describe() + ": saving works again");
        lastError_.clear();
        failing_ = false;
        return;
    }
    ++failures_;
    ++flushFailures_;
    // A lock held for a moment is normal; anything else means progress is not being kept.
    if (!IsBusy(rc) || failures_ >= kBusyTriesBeforeFailing) failing_ = true;
    // Said once per kind of failure; the batch stays queued.
    if (error != lastError_) Log::Alert("Key-value store " + Describe() + ": commit failed: " + error + "; will retry");
    lastError_ = error;
    auto delay = std::min<std::chrono::milliseconds>(kFirstRetry * (1 << std::min(failures_ - 1, 7)), kLastRetry);
    retryAt_ = std::chrono::steady_clock::now() + delay;
}

void SqliteBackend::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return closing_ || urgent_ || checkpointDue_ || !queued_.Empty(); });
        if (checkpointDue_) {
            checkpointDue_ = false;
            inFlight_ = true;
            lock.unlock();
            CheckpointWhenFull();
            lock.lock();
            inFlight_ = false;
            settled_.notify_all();
            continue;
        }
        if (queued_.Empty()) {
            if (closing_) break;
            // A flush with nothing queued.
            settled_.notify_all();
            wake_.wait(lock, [this] { return closing_ || checkpointDue_ || !queued_.Empty(); });
            continue;
        }
        if (failures_ > 0) {
            // After a failure: wait out the delay, unless a flush or the close wants it now. A
            // closing store does not retry a batch its flush already gave up on.
            if (closing_) break;
            wake_.wait_until(lock, retryAt_, [this] { return urgent_ || closing_; });
            if (closing_ && !urgent_) break;
        }
        StoreBatch batch = std::move(queued_);
        queued_ = {};
        std::optional<std::uint64_t> taking = WithRecent(batch);
        inFlight_ = true;
        lock.unlock();
        std::string error;
        int rc = Write(batch, error, taking ? &*taking : nullptr);
        lock.lock();
        inFlight_ = false;
        if (rc == SQLITE_OK && taking) TookRecent(*taking);
        if (rc != SQLITE_OK) {
            // Later frames go on top of the batch that failed.
            batch.Merge(std::move(queued_));
            queued_ = std::move(batch);
        }
        Settle(rc, error);
        settled_.notify_all();
    }
}

bool SqliteBackend::Flush() {
    if (!mayWrite_) return false;
    if (!thread_.joinable()) return queued_.Empty();
    std::unique_lock lock(mutex_);
    // Whoever waits for everything to be written means the store itself.
    if (queued_.Empty() && !recent_.Empty()) queued_ = recent_;
    urgent_ = true;
    flushFailures_ = 0;
    wake_.notify_one();
    settled_.wait_for(lock, kFlushLimit,
                      [this] { return (queued_.Empty() && !inFlight_) || flushFailures_ >= kFlushTries; });
    urgent_ = false;
    return queued_.Empty() && !inFlight_;
}

void SqliteBackend::Close() {
    if (thread_.joinable()) {
        Flush();
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // What the recent-changes file still holds is not lost: the next run reads it back.
    std::size_t lost = queued_.deleteAll ? 1 : 0;
    for (const auto& [key, value] : queued_.changes) {
        auto kept = recent_.changes.find(key);
        if (kept == recent_.changes.end() || kept->second != value) ++lost;
    }
    if (lost > 0) Log::Alert("Key-value store " + Describe() + ": " + std::to_string(lost) + " changes could not be saved");
    queued_ = {};
    if (recentFd_ >= 0) {
        // Everything is in the store: the file goes. Otherwise it keeps what the store lacks.
        if (recent_.Empty()) unlink((path_ + kRecentSuffix).c_str());
        close(recentFd_);
        recentFd_ = -1;
    }
    if (conn_ && path_ != ":memory:") {
        int rc = sqlite3_wal_checkpoint_v2(conn_->Db(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK && !IsBusy(rc))
            Log::Error("Key-value store " + path_ + ": final checkpoint failed: " + SqliteError(conn_->Db(), rc));
    }
    conn_.reset();
}

std::unique_ptr<KeyValueStore> MakeStore(const std::string& path, std::unique_ptr<Connection> conn, Values values,
                                         bool mayWrite, const std::string& movedAside, Recent recent = {}) {
    bool mayCreate = !movedAside.empty();
    auto backend = std::make_unique<SqliteBackend>(path, std::move(conn), mayWrite, mayCreate, true, std::move(recent));
    auto store = std::make_unique<KeyValueStore>(std::move(values), std::move(backend));
    store->SetOrigin(path, movedAside);
    return store;
}

// A damaged file goes aside and a fresh one takes its place.
std::unique_ptr<KeyValueStore> StartAfresh(const std::string& path, const std::string& why) {
    std::string moved = MoveAside(path);
    if (moved.empty()) {
        Log::Alert("Key-value store " + path + " is damaged (" + why +
                   ") and cannot be moved aside; running on defaults without saving");
        return MakeStore(path, nullptr, {}, false, {});
    }
    Log::Alert("Key-value store " + path + " is damaged (" + why + "); moved it to " + moved +
               " and starting on defaults");
    std::unique_ptr<Connection> conn;
    Values values;
    std::string error;
    int rc = ReadWith(path, OpenMode::ReadWrite, conn, values, &error);
    if (rc != SQLITE_OK || !conn->Writable()) {
        // Nothing of the player's is left at this path, so the writer may create it later.
        Log::Alert("Key-value store " + path + " cannot be created (" + error + "); will retry");
        conn.reset();
    }
    return MakeStore(path, std::move(conn), {}, true, moved);
}

// A WAL with frames in it beside the store.
bool HasWal(const std::string& path) {
    struct stat st {};
    return lstat((path + "-wal").c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// A run that must not write: the values are read as they are, nothing is moved aside or made.
std::unique_ptr<KeyValueStore> OpenReadOnly(const std::string& path, FileKind kind) {
    std::unique_ptr<Connection> conn;
    Values values;
    std::string error, why;
    int rc = SQLITE_CANTOPEN;
    if (kind == FileKind::NotDatabase) {
        error = "not an SQLite database";
    } else if ((rc = ReadWith(path, OpenMode::ReadOnly, conn, values, &error)) != SQLITE_OK && !IsDamage(rc)) {
        rc = ReadWith(path, OpenMode::Immutable, conn, values, &why);
    }
    if (rc != SQLITE_OK) {
        Log::Alert("Key-value store " + path + " cannot be read (" + error + (why.empty() ? "" : "; " + why) +
                   "); running on defaults, read-only for this run");
        return MakeStore(path, nullptr, {}, false, {});
    }
    Recent recent = ReadRecent(path, conn->Id(), conn->Taken(), values, false);
    Log::Info("Key-value store " + path + " is read-only for this run");
    return MakeStore(path, nullptr, std::move(values), false, {}, std::move(recent));
}

}  // namespace

std::unique_ptr<KeyValueStore> OpenStoreFile(const std::string& path, StoreAccess access) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && access == StoreAccess::ReadWrite) fs::create_directories(parent, ec);

    FileKind kind = Inspect(path);
    if (kind == FileKind::NotRegular) {
        Log::Alert("Key-value store " + path + " is not a regular file; running on defaults without saving and leaving it untouched");
        return MakeStore(path, nullptr, {}, false, {});
    }
    if (access == StoreAccess::ReadOnly) return OpenReadOnly(path, kind);
    if (kind == FileKind::NotDatabase) return StartAfresh(path, "not an SQLite database");

    std::string error;
    Values values;
    std::unique_ptr<Connection> conn;
    int rc = ReadWith(path, OpenMode::ReadWrite, conn, values, &error);
    if (rc == SQLITE_OK && conn->Writable()) {
        Recent recent = ReadRecent(path, conn->Id(), conn->Taken(), values, true);
        return MakeStore(path, std::move(conn), std::move(values), true, {}, std::move(recent));
    }
    if (IsDamage(rc)) return StartAfresh(path, error);

    // Read without the WAL: a WAL beside the file, or a program holding it locked, may have newer
    // values, which writing later would put the older ones back over.
    bool olderThanItsWal = false;
    if (rc == SQLITE_OK) {
        error = "the file is read-only";
    } else {
        // Not damage (a full disk, a lock, a read-only medium or folder): read what can be read
        // and leave the file exactly where it is.
        std::string why;
        // A lock that kept the first connection out keeps a second one out as well.
        bool locked = IsBusy(rc);
        if (!locked) {
            rc = ReadWith(path, OpenMode::ReadOnly, conn, values, &why);
            if (IsDamage(rc)) return StartAfresh(path, why);
        }
        if (rc != SQLITE_OK) {
            rc = ReadWith(path, OpenMode::Immutable, conn, values, &why);
            olderThanItsWal = locked || HasWal(path);
        }
        if (rc != SQLITE_OK) {
            Log::Alert("Key-value store " + path + " cannot be read (" + error + "; " + why +
                       "); running on defaults and leaving the file untouched");
            return MakeStore(path, nullptr, {}, false, {});
        }
    }
    // The recent changes read here go into the store with its first commit.
    Recent recent = conn ? ReadRecent(path, conn->Id(), conn->Taken(), values, false) : Recent{};
    if (olderThanItsWal) {
        Log::Alert("Key-value store " + path + " cannot be written (" + error +
                   ") and was read without its WAL, which may hold newer values; read-only for this run");
        return MakeStore(path, nullptr, std::move(values), false, {}, std::move(recent));
    }
    Log::Alert("Key-value store " + path + " cannot be written (" + error +
               "); running on the values read from it and retrying");
    return MakeStore(path, nullptr, std::move(values), true, {}, std::move(recent));
}

std::unique_ptr<KeyValueStore> OpenStoreInMemory() {
    std::unique_ptr<Connection> conn;
    Values values;
    std::string error;
    if (ReadWith(":memory:", OpenMode::Memory, conn, values, &error) != SQLITE_OK) {
        Log::Error("In-memory key-value store failed: " + error);
        return std::make_unique<KeyValueStore>();
    }
    auto backend = std::make_unique<SqliteBackend>(":memory:", std::move(conn), true, false, false);
    return std::make_unique<KeyValueStore>(std::move(values), std::move(backend));
}

}  // namespace engine
