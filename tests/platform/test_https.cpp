// An https:// address is only spoken to when its certificate checks out: a local TLS server with a
// self-signed certificate is refused.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/MainThread.h"
#include "platform/desktop/CurlHttpClient.h"

extern char** environ;

using namespace std::chrono_literals;

namespace {

// Lets the kernel choose a port by binding to port 0, then gives it up so that the TLS server can
// take it. The number is free on return but not reserved.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Tries a plain TCP connect and hangs up without a TLS handshake, which is enough to tell that the
// server accepts connections.
bool Listening(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(std::uint16_t(port));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// Starts a program found through PATH and returns its pid without waiting, or -1 if it could not
// be started. The caller has to reap the child with waitpid.
pid_t Spawn(const std::vector<std::string>& args, bool quiet) {
    std::vector<char*> argv;
    // These pointers lead into the caller's strings, which stay alive through the spawn call; the
    // list has to end with a null pointer.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Returns the exit code, or -1 when the program did not start or was ended by a signal, so 0 means
// that it ran and succeeded.
int RunToEnd(const std::vector<std::string>& args) {
    pid_t pid = Spawn(args, true);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Https, ASelfSignedCertificateIsRefused) {
    const auto dir = std::filesystem::temp_directory_path() / ("sudoku-tls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    ASSERT_EQ(RunToEnd({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"}),
              0)
        << "openssl is missing (tools/install-deps.sh installs it)";
    const int port = FreePort();
    // With -www the server answers a GET with a status page, so a client that accepted the
    // certificate would get a real answer and fail the test.
    pid_t server = Spawn({"openssl", "s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                          cert, "-key", key},
                         true);
    ASSERT_GT(server, 0);
    // Allows the server up to 250 tries 20 ms apart, about five seconds, to open its port.
    for (int i = 0; i < 250 && !Listening(port); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(Listening(port));

    engine::CurlHttpClient client(5s);
    std::optional<engine::HttpResponse> got;
    client.Get("https://127.0.0.1:" + std::to_string(port) + "/", {}, [&](engine::HttpResponse r) { got = r; });
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !got && std::chrono::steady_clock::now() < deadline;) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(5ms);
    }
    // The server is stopped and reaped before the assertions, because a failing ASSERT leaves the
    // function at once and would skip this cleanup.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::filesystem::remove_all(dir);

    ASSERT_TRUE(got);
    EXPECT_FALSE(got->answered);
    // Either word will do, as the wording depends on the TLS library behind curl.
    EXPECT_TRUE(got->error.find("certificate") != std::string::npos || got->error.find("SSL") != std::string::npos)
        << got->error;
}
