/*
 * Answers reads from an in-memory map and records each effective write twice: in that map, so it
 * is visible at once, and in a pending batch. A commit moves the batch to the backend and starts
 * an empty one, so several writes to one key between commits reach the backend as the last of
 * them. Without a backend the batch is dropped and the map is all there is.
 */
#include "platform/KeyValueStore.h"

#include <cstdio>

#include "platform/Calendar.h"

namespace engine {

namespace {
KeyValueStore* g_current = nullptr;
}  // namespace

// A later batch that deletes everything makes the earlier one irrelevant, so it replaces it whole.
// Otherwise later entries win key by key and an earlier deleteAll stays set: {a=1, b=2} merged
// with {b deleted, c=3} gives {a=1, b deleted, c=3}.
void StoreBatch::Merge(StoreBatch later) {
    if (later.deleteAll || Empty()) {
        *this = std::move(later);
        return;
    }
    for (auto& [key, value] : later.changes) changes[key] = std::move(value);
}

KeyValueStore::KeyValueStore() = default;

KeyValueStore::KeyValueStore(std::unordered_map<std::string, StoreValue> values, std::unique_ptr<StoreBackend> backend)
    : values_(std::move(values)), backend_(std::move(backend)) {}

KeyValueStore::~KeyValueStore() {
    if (g_current == this) g_current = nullptr;
    // Must come before Close(), which can only make durable what has been submitted.
    CommitFrame();
    if (backend_) backend_->Close();
}

KeyValueStore& KeyValueStore::Current() {
    if (g_current) return *g_current;
    // Game code may run before start-up wiring, or in a test that needs no store.
    static KeyValueStore fallback;
    return fallback;
}

void KeyValueStore::SetCurrent(KeyValueStore* store) { g_current = store; }

template <class T>
const T* KeyValueStore::Find(const std::string& key) const {
    auto it = values_.find(key);
    // get_if gives null when the variant holds another type, so a mismatch looks like an absent
    // key to the getters.
    return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
    const int* v = Find<int>(key);
    return v ? *v : def;
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
    const float* v = Find<float>(key);
    return v ? *v : def;
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& def) const {
    const std::string* v = Find<std::string>(key);
    return v ? *v : def;
}

std::optional<StoreValue> KeyValueStore::GetValue(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void KeyValueStore::Set(const std::string& key, StoreValue v) {
    auto it = values_.find(key);
    // Equality includes the type, so int 1 over float 1.0 is still a change.
    if (it != values_.end() && it->second == v) return;
    values_[key] = v;
    pending_.changes[key] = std::move(v);
}

void KeyValueStore::SetInt(const std::string& key, int value) { Set(key, value); }
void KeyValueStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void KeyValueStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }
void KeyValueStore::SetValue(const std::string& key, StoreValue value) { Set(key, std::move(value)); }

bool KeyValueStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void KeyValueStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return;
    // Queued even if the key was first set since the last commit, as the backend may hold an older
    // value.
    pending_.changes[key] = std::nullopt;
}

void KeyValueStore::DeleteAll() {
    values_.clear();
    // Earlier changes are moot once everything goes; those made after this call are kept and apply
    // after the deletion.
    pending_.changes.clear();
    pending_.deleteAll = true;
}

std::string KeyValueStore::BackUp(const std::string& key, const std::string& backupBase) {
    auto value = GetValue(key);
    if (!value) return {};
    DateTime now = Calendar::Current().Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    std::string base = backupBase + "-" + stamp;
    std::string name = base;
    // A second backup within the same second gets "-2", a third "-3".
    for (int n = 2; HasKey(name); ++n) name = base + "-" + std::to_string(n);
    Set(name, std::move(*value));
    return name;
}

void KeyValueStore::Save() { CommitFrame(); }

void KeyValueStore::Commit(bool here) {
    if (pending_.Empty()) return;
    StoreBatch batch = std::move(pending_);
    // Moving leaves the deleteAll flag as it was, so without this reset the next commit would
    // delete everything again.
    pending_ = {};
    if (!backend_) return;
    if (here) backend_->SubmitHere(std::move(batch));
    else backend_->Submit(std::move(batch));
}

bool KeyValueStore::Flush() {
    CommitFrame();
    return !backend_ || backend_->Flush();
}

bool KeyValueStore::TakeSaveWarning() {
    // A call while saving works does not use up the one warning.
    if (warned_ || !SaveFailing()) return false;
    warned_ = true;
    return true;
}

}  // namespace engine
