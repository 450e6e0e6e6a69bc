#pragma once

#include <memory>
#include <string>

#include "platform/KeyValueStore.h"

namespace engine {

// The desktop's store: an SQLite file in WAL mode. A corrupt or unreadable file is moved aside
// (never deleted) and the store starts empty; if even that fails it runs in memory. Never null.
std::unique_ptr<KeyValueStore> OpenStoreFile(const std::string& path);
// The same store on an in-memory database (tests, and runs that must not touch saved data).
std::unique_ptr<KeyValueStore> OpenStoreInMemory();

}  // namespace engine
