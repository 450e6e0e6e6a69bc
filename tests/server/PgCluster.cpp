/*
 * Creates, shares and removes throwaway PostgreSQL clusters for the tests. A cluster is known by
 * its folder alone: the data, the logs and the socket lie in it, and the state file passes its
 * path between processes. StartCluster goes from finding the programs through initdb to a running
 * server, and removes the folder when a later step fails. SharedCluster takes the cluster named in
 * the state file, or starts one of its own, and stops only its own when the process exits.
 */
#include "PgCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace servertest {

namespace fs = std::filesystem;

namespace {

// Returns an empty string when no version is installed; with the error code, a missing folder is
// simply an empty listing instead of an exception.
std::string BinDir() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        if (fs::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
    }
    if (found.empty()) return {};
    // Highest major version first.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        // The version is the folder above "bin", compared as a number: as text, "9.6" would come
        // before "16".
        return std::atoi(a.parent_path().filename().c_str()) > std::atoi(b.parent_path().filename().c_str());
    });
    return found.front().string();
}

// Joins the last four lines with " | ", so that the reason stays on one line; SharedCluster reads
// only the first line of the state file. With 10 lines it starts at index 6, and a missing file
// gives an empty string.
std::string Tail(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::string out;
    for (std::size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i) out += lines[i] + " | ";
    return out;
}

// Runs a program with output to logFile, as uid/gid when given; returns its exit status.
int Run(const std::vector<std::string>& argv, const std::string& logFile, const passwd* as) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (as) {
            // The groups must change before the user, because after setuid the process no longer
            // has the right to change them.
            if (setgroups(0, nullptr) != 0 || setgid(as->pw_gid) != 0 || setuid(as->pw_uid) != 0) _exit(126);
        }
        execv(args[0], args.data());
        // The child must leave with _exit: a plain exit would run the exit handlers copied from
        // the parent, and one of those can stop a cluster.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Null means either "no switch needed" or "root, but no such user"; StartCluster tells them apart
// by asking for the user id again.
const passwd* RunAs() {
    if (geteuid() != 0) return nullptr;
    return getpwnam("postgres");
}

}  // namespace

// With no host before the database name and a folder as the host parameter, libpq connects through
// the Unix socket in that folder.
std::string PgCluster::Url(const std::string& database) const {
    return "postgresql:///" + database + "?host=" + dir + "&user=postgres";
}

std::optional<PgCluster> StartCluster(const std::string& tag, std::string* why) {
    const std::string bin = BinDir();
    if (bin.empty()) {
        *why = "no PostgreSQL server under /usr/lib/postgresql (tools/install-deps.sh installs it)";
        return std::nullopt;
    }
    const passwd* as = RunAs();
    if (geteuid() == 0 && !as) {
        *why = "running as root and there is no 'postgres' user to run the cluster";
        return std::nullopt;
    }
    // mkdtemp writes the final name over the X's in this string, so from then on pattern holds the
    // real path.
    std::string templ = "/tmp/sudoku-pg-" + tag + "-XXXXXX";
    char* pattern = templ.data();
    if (!mkdtemp(pattern)) {
        *why = "cannot make a temporary folder";
        return std::nullopt;
    }
    PgCluster cluster{pattern};
    // mkdtemp opens the folder to its owner only, so without this the postgres user could not
    // create anything in it.
    if (as && chown(pattern, as->pw_uid, as->pw_gid) != 0) {
        *why = "cannot hand the temporary folder to the postgres user";
        fs::remove_all(pattern);
        return std::nullopt;
    }
    const std::string data = cluster.dir + "/data";
    const std::string log = cluster.dir + "/setup.log";
    if (Run({bin + "/initdb", "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8", "--locale=C", "--no-sync"},
            log, as) != 0) {
        *why = "initdb failed: " + Tail(log);
        fs::remove_all(cluster.dir);
        return std::nullopt;
    }
    const std::string settings = "-k " + cluster.dir +
                                 " -c listen_addresses= -c fsync=off -c synchronous_commit=off"
                                 " -c full_page_writes=off -c max_connections=500 -c shared_buffers=64MB";
    // With -w, pg_ctl returns once the server accepts connections or the 60 seconds are over, so
    // callers can connect straight away.
    if (Run({bin + "/pg_ctl", "-D", data, "-l", cluster.dir + "/server.log", "-w", "-t", "60", "-o", settings, "start"},
            log, as) != 0) {
        *why = "pg_ctl start failed: " + Tail(cluster.dir + "/server.log") + Tail(log);
        fs::remove_all(cluster.dir);
        return std::nullopt;
    }
    return cluster;
}

// Immediate mode skips the orderly shutdown, which is no loss as the data is deleted next. The
// result of the stop is ignored, so the folder of a server that is already gone is removed too.
void StopCluster(const PgCluster& cluster) {
    const std::string bin = BinDir();
    if (!bin.empty()) {
        Run({bin + "/pg_ctl", "-D", cluster.dir + "/data", "-m", "immediate", "-w", "stop"}, cluster.dir + "/setup.log",
            RunAs());
    }
    std::error_code ec;
    fs::remove_all(cluster.dir, ec);
}

bool WriteState(const std::string& file, const std::optional<PgCluster>& cluster, const std::string& why) {
    std::ofstream out(file, std::ios::trunc);
    out << (cluster ? cluster->dir : "unavailable: " + why) << "\n";
    return bool(out);
}

const PgCluster* SharedCluster(std::string* why) {
    static std::once_flag once;
    static std::optional<PgCluster> cluster;
    static std::string reason;
    static bool owned = false;
    // The outcome is settled once per process; a failed start is remembered and its reason is
    // given again on each call.
    std::call_once(once, [] {
        if (const char* state = std::getenv("SUDOKU_TEST_PG_STATE")) {
            std::ifstream in(state);
            std::string line;
            // A state file that is missing or empty falls through to a cluster of this process's
            // own.
            if (std::getline(in, line)) {
                if (line.rfind("unavailable: ", 0) == 0) {
                    reason = line.substr(13);
                } else {
                    cluster = PgCluster{line};
                }
                return;
            }
        }
        // A test process that crashed left its cluster running; its folder names the dead owner.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/tmp", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("sudoku-pg-pid", 0) != 0) continue;
            // The prefix has 13 characters, and atoi stops at the next dash:
            // "sudoku-pg-pid4711-Ab12Cd" gives 4711. Only ESRCH proves that the owner is gone;
            // EPERM would mean it lives under another user.
            const int pid = std::atoi(name.c_str() + 13);
            if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) StopCluster(PgCluster{entry.path().string()});
        }
        cluster = StartCluster("pid" + std::to_string(getpid()), &reason);
        owned = cluster.has_value();
        // Registered only for a cluster started here, since one from the state file is still in
        // use by other processes.
        if (owned) std::atexit([] { StopCluster(*cluster); });
    });
    if (!cluster) *why = reason;
    return cluster ? &*cluster : nullptr;
}

}  // namespace servertest
