/*
 * Keeps the player's level, experience and nickname in the key-value store, with no copy held
 * here. Until something is stored, the player is a Guest at level 0 with 0 experience.
 */
#include "progression/PlayerStats.h"

#include "platform/KeyValueStore.h"

using engine::KeyValueStore;

int PlayerStats::lvl() { return KeyValueStore::Current().GetInt("PlayerLevel", 0); }
void PlayerStats::lvl(int value) { KeyValueStore::Current().SetInt("PlayerLevel", value); }

int PlayerStats::experience() { return KeyValueStore::Current().GetInt("PlayerExperience", 0); }
void PlayerStats::experience(int value) { KeyValueStore::Current().SetInt("PlayerExperience", value); }

std::string PlayerStats::nickname() { return KeyValueStore::Current().GetString("PlayerNickname", "Guest"); }
void PlayerStats::nickname(const std::string& value) { KeyValueStore::Current().SetString("PlayerNickname", value); }
