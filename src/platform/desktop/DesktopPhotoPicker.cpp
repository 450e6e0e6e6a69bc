/*
 * Lets the player choose a picture by running an outside file chooser and reading the path it
 * prints. PickImage claims the busy flag, then a detached thread tries the argument lists from
 * Choosers in turn through Run until one has run. The result goes back to the main thread as a
 * posted task. The thread shares ownership of the flag, so it does not depend on the picker still
 * existing.
 */
#include "platform/desktop/DesktopPhotoPicker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/Log.h"
#include "platform/MainThread.h"

extern char** environ;

namespace engine {

std::vector<std::vector<std::string>> DesktopPhotoPicker::Choosers(const std::string& title) {
    const std::string patterns = "*.png *.jpg *.jpeg *.bmp *.gif *.tga";
    return {
        {"zenity", "--file-selection", "--title=" + title, "--file-filter=Images | " + patterns},
        {"kdialog", "--getopenfilename", ".", "Images (" + patterns + ")"},
    };
}

std::optional<std::string> DesktopPhotoPicker::Run(const std::vector<std::string>& args, bool& ran) {
    ran = false;
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output; both original descriptors are
    // then closed there.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read() would never report end of file after the
    // chooser exits.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Output past 64 KiB is still read but dropped, so the chooser cannot get stuck writing to
        // a full pipe.
        if (text.size() < 65536) text.append(buf, std::size_t(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 127: the program was not found after all.
    ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // One line is expected: "/tmp/a.png\n" has become "/tmp/a.png" by now, and a newline still
    // inside means the output is not a single path.
    if (text.empty() || text.find('\n') != std::string::npos) return std::nullopt;
    return text;
}

void DesktopPhotoPicker::PickImage(const std::string& mimeType, const std::string& title, Done done) {
    // exchange tests and claims the flag in one step, so two picks cannot both get through.
    if (busy_->exchange(true)) {
        MainThread::Post([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    std::thread([title, done = std::move(done), busy = busy_]() mutable {
        std::optional<std::string> path;
        bool anyRan = false;
        for (const auto& argv : Choosers(title)) {
            bool ran = false;
            path = Run(argv, ran);
            // A cancelled chooser has run too, so cancelling does not bring up the next one.
            if (ran) {
                anyRan = true;
                break;
            }
        }
        if (!anyRan) Log::Error("No file chooser found (zenity or kdialog); drop a picture onto the window instead");
        // Cleared before the answer is posted, so the callback can start another pick straight
        // away.
        busy->store(false);
        MainThread::Post([done = std::move(done), path = std::move(path)] { done(path); });
    }).detach();
}

}  // namespace engine
