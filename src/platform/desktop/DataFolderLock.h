#pragma once

#include <string>

namespace engine {

// One running game per data folder: two games writing the same store mix their records. The lock
// is an advisory lock on "<folder>/sudoku.lock", held for as long as the object lives and let go
// by the system when the process ends, however it ends.
class DataFolderLock {
public:
    enum class Result { Taken, HeldElsewhere, Unavailable };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Unavailable: the lock file can be neither made nor opened (an unwritable folder); error
    // says why, and the game goes on without the lock, read-only.
    Result Acquire(const std::string& folder, std::string* error = nullptr);

private:
    int fd_ = -1;
};

}  // namespace engine
