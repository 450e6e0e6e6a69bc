/*
 * Reads and writes the player's level, experience and nickname in the key-value store, limiting
 * the numbers on reading only.
 */
#include "play/Player.h"

#include <algorithm>

#include "platform/KeyValueStore.h"
#include "platform/Localization.h"

using engine::KeyValueStore;

// Stored values outside the level table or below zero would send the level arithmetic out of range.
int PlayerStats::lvl() { return std::clamp(KeyValueStore::Current().GetInt("PlayerLevel", 0), 0, kTopLevel); }
// Stored as given: after writing 1200 the store holds 1200, while lvl() returns 999.
void PlayerStats::lvl(int value) { KeyValueStore::Current().SetInt("PlayerLevel", value); }

int PlayerStats::experience() { return std::max(0, KeyValueStore::Current().GetInt("PlayerExperience", 0)); }
void PlayerStats::experience(int value) { KeyValueStore::Current().SetInt("PlayerExperience", value); }

std::string PlayerStats::nickname() { return KeyValueStore::Current().GetString("PlayerNickname", "Guest"); }
std::string PlayerStats::ShownNickname() {
    std::string name = nickname();
    // Only the stored text decides, so a player who chose "Guest" also sees the translated word.
    return name == "Guest" ? engine::Localization::Current().Get(engine::Localization::kUiText, "Guest") : name;
}
void PlayerStats::nickname(const std::string& value) { KeyValueStore::Current().SetString("PlayerNickname", value); }
