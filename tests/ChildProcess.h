#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

// Kills and reaps a child process when it goes out of scope, so that a failed check does not leave
// a game running; Release() once the test has ended the child itself.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    void Release() { pid_ = 0; }

private:
    pid_t pid_;
};
