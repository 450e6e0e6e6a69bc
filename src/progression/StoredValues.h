#pragma once

#include <string>

// Reads of the rewards' stored flags and counters that never strand the player: a value that
// cannot be read is logged with its key, and what the caller holds stays as it is.
namespace stored {

// A "True"/"False" flag (letter case ignored). False when the key is absent or unreadable.
bool ReadFlag(const std::string& key, bool& out);
// A count, read only when its key is present; a negative one counts as 0.
void ReadCount(const std::string& key, int& counter);

}  // namespace stored
