#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

namespace engine {

using StoreValue = std::variant<int, float, std::string>;

// What one commit writes: everything is deleted first when deleteAll is set, then each key takes
// its new value, or is deleted when it has none.
struct StoreBatch {
    bool deleteAll = false;
    std::map<std::string, std::optional<StoreValue>> changes;
    bool Empty() const { return !deleteAll && changes.empty(); }
};

// Where a store's values are kept between runs (an SQLite file on the desktop).
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Writes the batch as one transaction; false when nothing was written (the store keeps the
    // batch and tries again at the next commit).
    virtual bool Commit(const StoreBatch& batch) = 0;
    // The store is closing: everything committed must be made durable now.
    virtual void Close() {}
    // Where the values live, for log lines; empty in memory.
    virtual std::string Describe() const { return {}; }
};

// Persistent int, float and string values by key.
//
// Reads come from a map loaded at open. Writes change the map and are queued; CommitFrame(), which
// the engine calls at the end of every frame, hands everything queued to the backend in one batch,
// so a process killed after the frame keeps what the frame wrote. Main thread only.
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
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes every queued change now.
    void Save();
    // End of frame: the same, and a no-op when nothing changed.
    void CommitFrame();
    bool HasPendingChanges() const { return !pending_.Empty(); }

    // Where the store lives; empty in memory.
    const std::string& Path() const { return path_; }
    // Set when the file was found corrupt at open: where the old file went.
    const std::string& MovedAsidePath() const { return movedAside_; }
    void SetOrigin(std::string path, std::string movedAside) {
        path_ = std::move(path);
        movedAside_ = std::move(movedAside);
    }

private:
    void Set(const std::string& key, StoreValue v);
    template <class T>
    const T* Find(const std::string& key) const;

    std::unordered_map<std::string, StoreValue> values_;
    StoreBatch pending_;
    std::unique_ptr<StoreBackend> backend_;
    std::string path_;
    std::string movedAside_;
    bool commitFailing_ = false;
};

}  // namespace engine
