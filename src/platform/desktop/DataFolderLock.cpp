#include "platform/desktop/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) close(fd_);
}

DataFolderLock::Result DataFolderLock::Acquire(const std::string& folder, std::string* error) {
    std::string path = (std::filesystem::path(folder) / "sudoku.lock").string();
    // Never waiting to open: a FIFO at the path would hold a read-only open until a writer comes.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    // A lock file that exists can still be locked in a folder that has become read-only.
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int why = errno;
        close(fd);
        if (why == EWOULDBLOCK) return Result::HeldElsewhere;
        if (error) *error = path + ": " + std::strerror(why);
        return Result::Unavailable;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return Result::Taken;
}

}  // namespace engine
