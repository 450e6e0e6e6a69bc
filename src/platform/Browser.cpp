#include "platform/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>

#include "platform/Log.h"

extern char** environ;

namespace engine {

namespace {
DesktopBrowser g_desktop;
Browser* g_current = nullptr;
}  // namespace

Browser& Browser::Current() { return g_current ? *g_current : g_desktop; }
void Browser::SetCurrent(Browser* b) { g_current = b; }

bool Browser::IsOpenableUrl(std::string_view url) {
    auto sep = url.find("://");
    if (sep == std::string_view::npos || sep == 0 || url.size() > 2048) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (std::size_t i = 0; i < sep; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return sep + 3 < url.size();
}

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
        Log::Error("Browser: could not start " + program_ + ": " + std::strerror(rc));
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
