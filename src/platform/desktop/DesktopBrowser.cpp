#include "platform/desktop/DesktopBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "platform/Log.h"

extern char** environ;

namespace engine {

bool DesktopBrowser::Open(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        Log::Error("Browser: refused to open \"" + url + "\"");
        return false;
    }
    std::vector<char> program(program_.begin(), program_.end());
    program.push_back('\0');
    std::vector<char> address(url.begin(), url.end());
    address.push_back('\0');
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Alert("Browser: could not start " + program_ + ": " + std::strerror(rc));
        return false;
    }
    // The opener returns at once on most desktops; reap it off the main thread so it never waits.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace engine
