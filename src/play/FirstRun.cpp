/*
 * Keeps two flags as text in the key-value store and reads them afresh on every call.
 */
#include "play/FirstRun.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/KeyValueStore.h"

namespace {

// Only a stored "False" turns a flag off: anything unreadable keeps the first-run help.
bool ReadFlag(const char* key) {
    std::string v = engine::KeyValueStore::Current().GetString(key, "True");
    // Lower case lets "FALSE" match the "False" that WriteFlag stores; unsigned char keeps tolower
    // defined for bytes above 127.
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return std::tolower(c); });
    return v != "false";
}

void WriteFlag(const char* key, bool v) { engine::KeyValueStore::Current().SetString(key, v ? "True" : "False"); }

}  // namespace

bool FirstRun::isFirstGame() { return ReadFlag("isFirstGame"); }
void FirstRun::SetisFirstGame(bool v) { WriteFlag("isFirstGame", v); }
bool FirstRun::isEnterFirst() { return ReadFlag("isEnterFirst"); }
void FirstRun::SetisEnterFirst(bool v) { WriteFlag("isEnterFirst", v); }
