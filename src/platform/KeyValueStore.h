#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

namespace engine {

// A stored value this version cannot read as an int, float or string (a type tag it does not
// know, or a value of another kind than its tag says). Kept exactly as found, so that a backup
// copies it and a later version can still read it.
struct StoreRawValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    std::int64_t type = 0;
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    // Text or blob bytes.
    std::string bytes;
    friend bool operator==(const StoreRawValue&, const StoreRawValue&) = default;
};

using StoreValue = std::variant<int, float, std::string, StoreRawValue>;

// What one commit writes: everything is deleted first when deleteAll is set, then each key takes
// its new value, or is deleted when it has none.
struct StoreBatch {
    bool deleteAll = false;
    std::map<std::string, std::optional<StoreValue>> changes;
    bool Empty() const { return !deleteAll && changes.empty(); }
    // Adds a later batch on top of this one, as if both were written in turn.
    void Merge(StoreBatch later);
};

// Where a store's values are kept between runs (an SQLite file on the desktop).
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Takes one frame's changes and returns without waiting on the disk. Changes that cannot be
    // written yet stay with the backend, which tries again on its own.
    virtual void Submit(StoreBatch batch) = 0;
    // The same, except that a small batch may be written at once on the caller's thread, when
    // that can wait on neither a lock nor the disk; any other goes to Submit.
    virtual void SubmitHere(StoreBatch batch) { Submit(std::move(batch)); }
    // Waits until everything submitted is written, or until the backend gives up on a disk that
    // stays full, locked or read-only; true when everything was written.
    virtual bool Flush() { return true; }
    // The store is closing: everything submitted must be made durable now, as far as it can be.
    virtual void Close() {}
    // Where the values live, for log lines; empty in memory.
    virtual std::string Describe() const { return {}; }
    // Whether changes are not reaching the disk now (read-only, full, locked, unreadable).
    virtual bool Failing() const { return false; }
};

// Persistent int, float and string values by key.
//
// Reads come from a map loaded at open. Writes change the map and are queued; CommitFrame(), which
// the engine calls at the end of every frame, hands everything queued to the backend in one batch,
// so the disk only ever holds the values of a frame boundary. Main thread only.
class KeyValueStore {
public:
    // Values in memory only: nothing outlives the store (the store game code sees until one is set).
    KeyValueStore();
    // Starts from the values a backend loaded and writes every change back to it.
    KeyValueStore(std::unordered_map<std::string, StoreValue> values, std::unique_ptr<StoreBackend> backend);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // The store game code uses. Until one is set, a process-wide store in memory.
    static KeyValueStore& Current();
    static void SetCurrent(KeyValueStore* store);

    // A value has one type; reading it as another returns the default.
    int GetInt(const std::string& key, int def = 0) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float def = 0) const;
    void SetFloat(const std::string& key, float value);
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetString(const std::string& key, const std::string& value);
    // The value as stored, whatever its type; nothing when the key is absent.
    std::optional<StoreValue> GetValue(const std::string& key) const;
    void SetValue(const std::string& key, StoreValue value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Copies the value of key, type and all, to "<backupBase>-<yyyyMMdd-HHmmss>" by the current
    // calendar (with "-2", "-3" ... when that key is taken), so no backup replaces another.
    // Returns the key written, or empty when key is absent.
    std::string BackUp(const std::string& key, const std::string& backupBase);

    // Hands every queued change to the backend now (it writes them on its own time).
    void Save();
    // End of frame: the same, and a no-op when nothing changed.
    void CommitFrame() { Commit(false); }
    // The same once the frame is on screen: a small batch is written on this thread rather than
    // waking the writer, where that waits on neither a lock nor the disk.
    void CommitHere() { Commit(true); }
    // Save(), then waits until the backend has written everything or given up (tests, tools and
    // the end of a run; never a frame). True when everything is on disk.
    bool Flush();
    bool HasPendingChanges() const { return !pending_.Empty(); }

    // Whether changes are not reaching the disk now.
    bool SaveFailing() const { return backend_ && backend_->Failing(); }
    // True once per store, the first time it is asked while saving fails: the player is told once.
    bool TakeSaveWarning();

    // Where the store lives; empty in memory.
    const std::string& Path() const { return path_; }
    // Set when the file was found damaged at open: where the old file went.
    const std::string& MovedAsidePath() const { return movedAside_; }
    void SetOrigin(std::string path, std::string movedAside) {
        path_ = std::move(path);
        movedAside_ = std::move(movedAside);
    }

private:
    void Commit(bool here);
    void Set(const std::string& key, StoreValue v);
    template <class T>
    const T* Find(const std::string& key) const;

    std::unordered_map<std::string, StoreValue> values_;
    StoreBatch pending_;
    std::unique_ptr<StoreBackend> backend_;
    std::string path_;
    std::string movedAside_;
    bool warned_ = false;
};

}  // namespace engine
