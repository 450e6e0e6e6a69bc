// The sudoku-server program itself: options, the default database, SIGTERM, and HTTPS.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "ServerTestSupport.h"

extern char** environ;

namespace servertest {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/sudoku-server-proc-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The server as a child process, its standard output and error read through one pipe.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> argv{SUDOKU_SERVER_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_DATA_HOME=", 0) != 0) env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, cargs[0], &actions, nullptr, cargs.data(), cenv.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
    }

    // Output until a line matches, or 30 s pass.
    std::optional<std::smatch> WaitFor(const std::regex& pattern) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            std::size_t start = 0;
            for (std::size_t nl; (nl = text_.find('\n', start)) != std::string::npos; start = nl + 1) {
                lines_.push_back(text_.substr(start, nl - start));
            }
            text_.erase(0, start);
            for (; checked_ < lines_.size(); ++checked_) {
                std::smatch m;
                if (std::regex_search(lines_[checked_], m, pattern)) {
                    matched_ = lines_[checked_++];
                    std::smatch again;
                    std::regex_search(matched_, again, pattern);
                    return again;
                }
            }
            if (std::chrono::steady_clock::now() > deadline || !ReadSome(deadline)) return std::nullopt;
        }
    }

    // Exit status once it ends (within 30 s), -1 otherwise.
    int Wait() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            ReadSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                while (ReadSome(std::chrono::steady_clock::now() + std::chrono::milliseconds(50))) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

    std::string Output() const {
        std::string all;
        for (const auto& l : lines_) all += l + "\n";
        return all + text_;
    }
    pid_t pid() const { return pid_; }

private:
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, int(std::max<long long>(0, left.count()))) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        text_.append(buffer, std::size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    std::string text_;
    std::vector<std::string> lines_;
    std::size_t checked_ = 0;
    std::string matched_;
};

const std::vector<std::string> kFastHashing = {"--weak-hashing-for-tests", "--argon2-passes", "1", "--argon2-memory",
                                               "8", "--hash-threads", "1"};

TEST(Program, HelpAndBadOptions) {
    Child help({"--help"});
    EXPECT_EQ(help.Wait(), 0);
    for (const char* option : {"--listen", "--db sqlite:", "--db postgresql://", "--tls-cert", "--tls-key", "--help"}) {
        EXPECT_NE(help.Output().find(option), std::string::npos) << option;
    }
    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--listen", "nowhere"}, "--listen"},
        {{"--listen", "127.0.0.1:70000"}, "--listen"},
        {{"--argon2-passes", "1"}, "refused"},
        {{"--tls-cert", "/x.pem"}, "go together"},
        {{"--threads"}, "--threads"},
    };
    for (const auto& [args, message] : bad) {
        Child c(args);
        EXPECT_EQ(c.Wait(), 2) << args[0];
        EXPECT_NE(c.Output().find(message), std::string::npos) << c.Output();
    }
    Child unknownDb({"--db", "mysql://db", "--listen", "127.0.0.1:0"});
    EXPECT_EQ(unknownDb.Wait(), 1);
    EXPECT_NE(unknownDb.Output().find("--db must be"), std::string::npos) << unknownDb.Output();
}

int Connect(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(Program, SigtermAnswersTheRequestInFlightThenExits) {
    TempDir home;
    std::vector<std::string> args = {"--listen", "127.0.0.1:0"};
    args.insert(args.end(), kFastHashing.begin(), kFastHashing.end());
    Child server(args, {"XDG_DATA_HOME=" + home.path()});
    const auto listening = server.WaitFor(std::regex("listening on http://127\\.0\\.0\\.1:(\\d+), storage sqlite:(\\S+),"));
    ASSERT_TRUE(listening) << server.Output();
    const int port = std::stoi((*listening)[1]);
    // With no --db the database is in the XDG data folder.
    EXPECT_EQ((*listening)[2], home.path() + "/sudoku-server/server.db");
    EXPECT_TRUE(fs::exists(home.path() + "/sudoku-server/server.db"));

    // A registration whose body is only half sent when the signal comes. It goes on a connection
    // that has already been served once, so the server is holding it, not its accept queue.
    const int fd = Connect(port);
    ASSERT_GE(fd, 0);
    const std::string health = "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(send(fd, health.data(), health.size(), MSG_NOSIGNAL), ssize_t(health.size()));
    std::string healthAnswer;
    char buffer[4096];
    while (healthAnswer.find("{\"status\":\"ok\"}") == std::string::npos) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        ASSERT_GT(n, 0);
        healthAnswer.append(buffer, std::size_t(n));
    }
    const std::string body = "name=g-late&password=12345";
    const std::string head = "POST /api/auth/registration HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    const std::string first = head + body.substr(0, 10);
    ASSERT_EQ(send(fd, first.data(), first.size(), MSG_NOSIGNAL), ssize_t(first.size()));
    // Margin for the server thread to take the request up after its previous answer.
    usleep(100000);
    kill(server.pid(), SIGTERM);
    ASSERT_TRUE(server.WaitFor(std::regex("stopping, finishing requests in flight"))) << server.Output();
    // New connections are no longer taken.
    int late = -1;
    for (int i = 0; i < 100; ++i) {
        late = Connect(port);
        if (late < 0) break;
        close(late);
        usleep(10000);
    }
    EXPECT_LT(late, 0);

    const std::string rest = body.substr(10);
    ASSERT_EQ(send(fd, rest.data(), rest.size(), MSG_NOSIGNAL), ssize_t(rest.size()));
    std::string response;
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, std::size_t(n));
    close(fd);
    EXPECT_EQ(StatusOf(response), 200) << response;
    EXPECT_NE(response.find("{\"result\":true}"), std::string::npos);

    EXPECT_EQ(server.Wait(), 0) << server.Output();
    EXPECT_NE(server.Output().find("sudoku-server: stopped"), std::string::npos);
    EXPECT_EQ(server.Output().find("12345"), std::string::npos);

    // The account it registered is there for the next start.
    Child again(args, {"XDG_DATA_HOME=" + home.path()});
    const auto next = again.WaitFor(std::regex("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    ASSERT_TRUE(next);
    EXPECT_EQ(Post(std::stoi((*next)[1]), kLogin, body).status, 200);
    kill(again.pid(), SIGTERM);
    EXPECT_EQ(again.Wait(), 0);
}

// Started with --listen 127.0.0.1:0 and cheap hashing; its port once it listens, 0 otherwise.
int StartServer(std::unique_ptr<Child>& server, const TempDir& home) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0"};
    args.insert(args.end(), kFastHashing.begin(), kFastHashing.end());
    server = std::make_unique<Child>(args, std::vector<std::string>{"XDG_DATA_HOME=" + home.path()});
    const auto listening = server->WaitFor(std::regex("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    return listening ? std::stoi((*listening)[1]) : 0;
}

TEST(Program, SigtermEndsWithinSecondsWhateverClientsDo) {
    TempDir home;
    std::unique_ptr<Child> server;
    const int port = StartServer(server, home);
    ASSERT_GT(port, 0) << server->Output();
    // One connection says nothing; another sends a byte of header now and then.
    const int idle = Connect(port);
    const int slow = Connect(port);
    ASSERT_EQ(send(slow, kSlowHead.data(), kSlowHead.size(), MSG_NOSIGNAL), ssize_t(kSlowHead.size()));
    Trickle trickle({slow}, std::chrono::milliseconds(200));
    usleep(300000);

    const auto signalled = std::chrono::steady_clock::now();
    kill(server->pid(), SIGTERM);
    EXPECT_EQ(server->Wait(), 0) << server->Output();
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
    close(idle);
    close(slow);
}

// The most memory the process has held, from the kernel's count.
long PeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

TEST(Program, AHeaderFloodIsCutOffWithoutTakingMemory) {
    TempDir home;
    std::unique_ptr<Child> server;
    const int port = StartServer(server, home);
    ASSERT_GT(port, 0) << server->Output();
    ASSERT_EQ(Get(port, "/healthz").status, 200);
    const long before = PeakKiB(server->pid());

    // Header lines, each well under any line limit, for as long as the server takes them.
    const int fd = Connect(port);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    const std::string head = "POST /api/auth/login HTTP/1.1\r\nHost: x\r\n";
    send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const std::string line = "X-Flood: " + std::string(4000, 'f') + "\r\n";
    constexpr std::size_t kFlood = 64u << 20;
    std::size_t sent = 0;
    while (sent < kFlood) {
        const ssize_t n = send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    close(fd);
    EXPECT_LT(sent, kFlood);
    EXPECT_LT(PeakKiB(server->pid()) - before, 32 * 1024);
    EXPECT_EQ(Get(port, "/healthz").status, 200);
    kill(server->pid(), SIGTERM);
    EXPECT_EQ(server->Wait(), 0);
}

// A self-signed certificate for 127.0.0.1, written as PEM files.
void WriteCertificate(const std::string& certFile, const std::string& keyFile, bool rsa = false) {
    EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
    X509_sign(cert, key, EVP_sha256());
    FILE* c = std::fopen(certFile.c_str(), "w");
    PEM_write_X509(c, cert);
    std::fclose(c);
    FILE* k = std::fopen(keyFile.c_str(), "w");
    PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(Program, HttpsWithTheGivenCertificate) {
    TempDir dir;
    const std::string cert = dir.path() + "/cert.pem";
    const std::string key = dir.path() + "/key.pem";
    WriteCertificate(cert, key);
    std::string skip;
    auto db = TestDatabase::Make(Backend::Sqlite, &skip);
    ManualClock clock(kStart);
    TestServerOptions o;
    o.server.tlsCert = cert;
    o.server.tlsKey = key;
    TestServer server(db->Url(), clock, o);

    httplib::SSLClient client("127.0.0.1", server.Port());
    client.set_ca_cert_path(cert.c_str());
    client.enable_server_certificate_verification(true);
    const auto health = client.Get("/healthz");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    const auto registered = client.Post(kRegister.c_str(), "name=g1&password=1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 200);
    // Plain HTTP on the TLS port gets no answer.
    EXPECT_EQ(Get(server.Port(), "/healthz").status, 0);

    // Unreadable files stop the start with a reason.
    Log log([](std::string_view) {});
    ServerConfig bad;
    bad.port = 0;
    bad.tlsCert = dir.path() + "/missing.pem";
    bad.tlsKey = key;
    GameServer broken(bad, server.Service(), log);
    std::string error;
    EXPECT_FALSE(broken.Bind(&error));
    EXPECT_NE(error.find("TLS"), std::string::npos);
}

// Whether a TLS 1.2 client that offers only these suites completes the handshake.
bool Tls12Handshake(int port, const char* ciphers) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_security_level(ctx, 0);  // so that the client really offers the weak ones
    EXPECT_EQ(SSL_CTX_set_cipher_list(ctx, ciphers), 1) << ciphers;
    SSL* ssl = SSL_new(ctx);
    const int fd = Connect(port);
    SSL_set_fd(ssl, fd);
    const bool ok = SSL_connect(ssl) == 1;
    SSL_free(ssl);
    close(fd);
    SSL_CTX_free(ctx);
    return ok;
}

TEST(Program, Tls12OffersOnlyForwardSecretAeadSuites) {
    TempDir dir;
    std::string skip;
    auto db = TestDatabase::Make(Backend::Sqlite, &skip);
    ManualClock clock(kStart);
    struct Case {
        const char* ciphers;
        bool accepted;
    };
    for (const bool rsa : {false, true}) {
        const std::string cert = dir.path() + (rsa ? "/rsa.pem" : "/ec.pem");
        const std::string key = dir.path() + (rsa ? "/rsa.key" : "/ec.key");
        WriteCertificate(cert, key, rsa);
        TestServerOptions o;
        o.server.tlsCert = cert;
        o.server.tlsKey = key;
        TestServer server(db->Url(), clock, o);
        const std::vector<Case> cases =
            rsa ? std::vector<Case>{{"ECDHE-RSA-AES128-GCM-SHA256", true},
                                    {"ECDHE-RSA-CHACHA20-POLY1305", true},
                                    {"AES128-GCM-SHA256", false},  // RSA key exchange: no forward secrecy
                                    {"AES256-SHA256", false},
                                    {"ECDHE-RSA-AES128-SHA", false}}  // CBC, not AEAD
                : std::vector<Case>{{"ECDHE-ECDSA-AES256-GCM-SHA384", true},
                                    {"ECDHE-ECDSA-AES128-SHA", false},
                                    {"ECDHE-ECDSA-AES256-SHA384", false}};
        for (const Case& c : cases) EXPECT_EQ(Tls12Handshake(server.Port(), c.ciphers), c.accepted) << c.ciphers;
    }
}

}  // namespace
}  // namespace servertest
