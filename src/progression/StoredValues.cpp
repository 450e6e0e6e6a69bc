/*
 * Reads flags and counts from the key-value store. An absent key is passed over silently, while a
 * present but unusable value is logged. The output argument is written only once there is a usable
 * value, so a caller can fill it with its own default beforehand.
 */
#include "progression/StoredValues.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/KeyValueStore.h"
#include "platform/Log.h"

namespace stored {

bool ReadFlag(const std::string& key, bool& out) {
    auto& store = engine::KeyValueStore::Current();
    if (!store.HasKey(key)) return false;
    // A value of another type reads as the marker, which no flag text can be.
    std::string v = store.GetString(key, "\x01");
    // Only this copy is lowered, so the log can quote the text as it was stored.
    std::string lower = v;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "true" || lower == "false") {
        out = lower == "true";
        return true;
    }
    engine::Log::Error("Stored value of \"" + key + "\" is not True or False" + (v == "\x01" ? "" : ": \"" + v + "\"") +
                       "; read as False");
    return false;
}

void ReadCount(const std::string& key, int& counter) {
    auto& store = engine::KeyValueStore::Current();
    if (!store.HasKey(key)) return;
    // INT_MIN doubles as the mark of an unreadable value, so a stored INT_MIN is refused too; -5
    // is logged and becomes 0.
    int v = store.GetInt(key, INT_MIN);
    if (v == INT_MIN) {
        engine::Log::Error("Stored value of \"" + key + "\" is not a whole number; kept " + std::to_string(counter));
        return;
    }
    if (v < 0) {
        engine::Log::Error("Stored value of \"" + key + "\" is negative (" + std::to_string(v) + "); read as 0");
        v = 0;
    }
    counter = v;
}

}  // namespace stored
