#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace engine {

// Persistent int, float and string values by key, kept in SQLite (WAL).
//
// Reads come from a map loaded at open. Writes change the map and are queued; CommitFrame(), which
// the engine calls at the end of every frame, writes everything queued in one transaction, so a
// process killed after the frame keeps what the frame wrote. The WAL is checkpointed on a
// background thread so a commit never waits for one. Main thread only.
class KeyValueStore {
public:
    // Opens (creating) the store file. A corrupt or unreadable file is moved aside and the store
    // starts empty; if even that fails it runs in memory. Never returns null.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path);
    static std::unique_ptr<KeyValueStore> OpenInMemory();

    // The store game code uses. Until one is set, a process-wide in-memory store.
    static KeyValueStore& Current();
    static void SetCurrent(KeyValueStore* store);

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A value has one type; reading it as another returns the default.
    int GetInt(const std::string& key, int def = 0) const;
    void SetInt(const std::string& key, int value);
    float GetFloat(const std::string& key, float def = 0) const;
    void SetFloat(const std::string& key, float value);
    std::string GetString(const std::string& key, const std::string& def = "") const;
    void SetString(const std::string& key, const std::string& value);

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes every queued change now.
    void Save();
    // End of frame: the same, and a no-op when nothing changed.
    void CommitFrame();

    bool HasPendingChanges() const { return deleteAllPending_ || !pending_.empty(); }
    // Where the store lives; empty in memory.
    const std::string& Path() const { return path_; }
    // Set when the file was found corrupt at open: where the old file went.
    const std::string& MovedAsidePath() const { return movedAside_; }

private:
    using Value = std::variant<int, float, std::string>;
    struct Db;
    class Checkpointer;

    KeyValueStore();
    // Each returns an SQLite result code and, on failure, the reason in error.
    int OpenDatabase(const std::string& path, std::string* error);
    int Load(std::string* error);
    int Attach(const std::string& path, std::string* error);
    void Set(const std::string& key, Value v);
    template <class T>
    const T* Find(const std::string& key) const;

    std::string path_;
    std::string movedAside_;
    std::unique_ptr<Db> db_;
    std::unique_ptr<Checkpointer> checkpointer_;
    std::unordered_map<std::string, Value> values_;
    // Key -> new value, or nothing for a deletion. Applied after a pending DeleteAll.
    std::map<std::string, std::optional<Value>> pending_;
    bool deleteAllPending_ = false;
    bool commitFailing_ = false;
};

}  // namespace engine
