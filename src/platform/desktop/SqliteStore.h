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
//
// A store that could only be read without its WAL (another program holds it in exclusive locking
// mode) is read-only for the run, as is every store opened with StoreAccess::ReadOnly: it reads
// the file, never writes a value nor moves the file aside, and reports SaveFailing() throughout.
// A path that is not a regular file (a FIFO, a device) is never opened: the run is read-only, on
// defaults.
enum class StoreAccess { ReadWrite, ReadOnly };
std::unique_ptr<KeyValueStore> OpenStoreFile(const std::string& path, StoreAccess access = StoreAccess::ReadWrite);
// The same store on an in-memory database (tests, and runs that must not touch saved data).
std::unique_ptr<KeyValueStore> OpenStoreInMemory();

}  // namespace engine
