#pragma once

#include <memory>
#include <string>

#include "platform/KeyValueStore.h"

namespace engine {

// The desktop's store: an SQLite file in WAL mode, written by a thread of its own so that a frame
// never waits on the disk. Only a file proven damaged (not a database, or failing its integrity
// check) is moved aside, never deleted; a file that is read-only, locked, on a full disk or in an
// unwritable folder stays where it is, the store runs on what could be read from it, and reports
// SaveFailing() until writing works again. Never null.
std::unique_ptr<KeyValueStore> OpenStoreFile(const std::string& path);
// The same store on an in-memory database (tests, and runs that must not touch saved data).
std::unique_ptr<KeyValueStore> OpenStoreInMemory();

}  // namespace engine
