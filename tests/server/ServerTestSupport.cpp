/*
 * Gives the server tests a fresh database, a running server and small HTTP and socket clients. A
 * test fixture makes the database for its backend first, then starts a server on that database's
 * URL, and takes them down in the opposite order. Requests go either through the HTTP library,
 * which yields a parsed Answer, or through plain sockets when a test needs control over the bytes,
 * the source address or the pace. Server log lines are collected under a mutex, since they may
 * arrive while a test is reading them.
 */
#include "ServerTestSupport.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "Form.h"
#include "PgCluster.h"

namespace servertest {

namespace fs = std::filesystem;

namespace {

// A peer that hangs up must not kill the test process.
const bool kIgnoreSigpipe = [] {
    // Runs with the initialisation of this constant, so no test has to call it. A write to a
    // closed connection then returns an error instead of raising the signal.
    signal(SIGPIPE, SIG_IGN);
    return true;
}();

// A database file in a temporary folder of its own, which is removed with everything in it on
// destruction.
class SqliteDatabase final : public TestDatabase {
public:
    SqliteDatabase() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/sudoku-server-test-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~SqliteDatabase() override {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string Url() const override { return "sqlite:" + dir_ + "/server.db"; }

    // Opens its own connection to the file and returns the rows of all tables as one text, with
    // "|" after each value and a line per row.
    std::string DumpAll() override {
        sqlite3* db = nullptr;
        sqlite3_open((dir_ + "/server.db").c_str(), &db);
        std::string out;
        // Captures nothing, so that it converts to the C function pointer SQLite expects; the
        // output string travels through the user pointer. SQL NULL arrives as a null pointer, and
        // a result other than 0 would stop the query.
        const auto each = [](void* user, int n, char** values, char**) {
            auto* text = static_cast<std::string*>(user);
            for (int i = 0; i < n; ++i) *text += std::string(values[i] ? values[i] : "NULL") + "|";
            *text += "\n";
            return 0;
        };
        std::vector<std::string> tables;
        sqlite3_exec(
            db, "SELECT name FROM sqlite_master WHERE type = 'table'",
            [](void* user, int, char** values, char**) {
                static_cast<std::vector<std::string>*>(user)->push_back(values[0]);
                return 0;
            },
            &tables, nullptr);
        for (const auto& t : tables) sqlite3_exec(db, ("SELECT * FROM " + t).c_str(), each, &out, nullptr);
        sqlite3_close(db);
        return out;
    }

    void Exec(const std::string& sql) override {
        sqlite3* db = nullptr;
        sqlite3_open((dir_ + "/server.db").c_str(), &db);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // Copied before sqlite3_free releases the message. The assertion comes last because it
        // returns on failure, which would otherwise leave the handle open.
        const std::string why = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << why;
    }

private:
    std::string dir_;
};

// One database inside a running cluster. The constructor only notes the name; TestDatabase::Make
// creates the database through Admin, and the destructor drops it.
class PostgresDatabase final : public TestDatabase {
public:
    PostgresDatabase(const PgCluster& cluster, std::string name) : cluster_(cluster), name_(std::move(name)) {}
    // IF EXISTS covers a database whose creation failed. FORCE ends connections still open to it,
    // which would otherwise make the drop fail.
    ~PostgresDatabase() override { Admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"); }

    std::string Url() const override { return cluster_.Url(name_); }

    // CREATE and DROP DATABASE run on the cluster's own "postgres" database.
    bool Admin(const std::string& sql, std::string* why = nullptr) const { return Run(cluster_.Url("postgres"), sql, why); }

    std::string DumpAll() override {
        std::string out;
        PGconn* c = PQconnectdb(Url().c_str());
        PGresult* tables = PQexec(c, "SELECT tablename FROM pg_tables WHERE schemaname = 'public'");
        for (int i = 0; i < PQntuples(tables); ++i) {
            const std::string t = PQgetvalue(tables, i, 0);
            // Casting the table alias to text turns a whole row into one string such as (1,abc),
            // so no column names are needed.
            PGresult* rows = PQexec(c, ("SELECT t::text FROM " + t + " AS t").c_str());
            for (int r = 0; r < PQntuples(rows); ++r) out += std::string(PQgetvalue(rows, r, 0)) + "\n";
            PQclear(rows);
        }
        PQclear(tables);
        PQfinish(c);
        return out;
    }

    void Exec(const std::string& sql) override {
        std::string why;
        ASSERT_TRUE(Run(Url(), sql, &why)) << why;
    }

private:
    // PQconnectdb hands back an object even when connecting fails, so it is finished on both
    // paths. The error text belongs to that object and must be read before PQfinish.
    static bool Run(const std::string& url, const std::string& sql, std::string* why) {
        PGconn* c = PQconnectdb(url.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PGresult* r = PQexec(c, sql.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
        }
        if (!ok && why) *why = PQerrorMessage(c);
        PQfinish(c);
        return ok;
    }

    // Held by reference: the cluster must outlive this object, whose destructor still connects to
    // it.
    const PgCluster& cluster_;
    std::string name_;
};

}  // namespace

std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// Returns null with the reason in skip when there is no database to use. SQLite does not touch the
// cluster.
std::unique_ptr<TestDatabase> TestDatabase::Make(Backend backend, std::string* skip) {
    if (backend == Backend::Sqlite) return std::make_unique<SqliteDatabase>();
    const PgCluster* cluster = SharedCluster(skip);
    if (!cluster) {
        *skip = "PostgreSQL cannot start here: " + *skip;
        return nullptr;
    }
    // Several test processes can share one cluster, so the process id keeps their names apart and
    // the counter separates databases within a process: 4321 makes test_4321_0, then test_4321_1.
    static std::atomic<int> counter{0};
    const std::string name = "test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    auto db = std::make_unique<PostgresDatabase>(*cluster, name);
    std::string why;
    // The cluster was reported up, so failing to use it is a failure, not a skip.
    if (!db->Admin("CREATE DATABASE " + name, &why)) {
        ADD_FAILURE() << "cannot create a database in the test cluster: " << why;
        *skip = "no test database";
        return nullptr;
    }
    return db;
}

// Host, port, purge interval and store connections are set here whatever the caller passed; the
// other options are taken over.
TestServer::TestServer(const std::string& dbUrl, const Clock& clock, TestServerOptions options)
    : log_([this](std::string_view line) {
          std::lock_guard lock(logMutex_);
          lines_.emplace_back(line);
      }) {
    StackOptions o;
    o.server = options.server;
    o.server.host = "127.0.0.1";
    // Port 0 lets the system pick a free one, so servers can run side by side.
    o.server.port = 0;
    o.server.purgeIntervalSeconds = 0;
    // A thread count equal to the default is taken as not chosen and becomes 16; another value is
    // kept.
    if (o.server.threads == ServerConfig{}.threads) o.server.threads = 16;
    o.service = options.service;
    o.store = options.store;
    o.store.connections = 4;
    o.argon2 = options.argon2;
    o.hashThreads = options.hashThreads;
    o.hashQueue = options.hashQueue;
    o.hasher = options.hasher;
    stack_ = std::make_unique<ServerStack>(dbUrl, o, clock, log_);
    stack_->Start();
}

// Returns a copy made under the lock, so the caller can walk through it while the server goes on
// logging.
std::vector<std::string> TestServer::LogLines() {
    std::lock_guard lock(logMutex_);
    return lines_;
}

namespace {
// Without a response the Answer keeps its default values. A body that is not JSON leaves json
// null: the parser is told not to throw and marks its result as discarded instead.
Answer ToAnswer(const httplib::Result& r) {
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = r->body;
    a.headers = r->headers;
    a.json = nlohmann::json::parse(r->body, nullptr, false);
    if (a.json.is_discarded()) a.json = nullptr;
    return a;
}
}  // namespace

Answer Post(int port, const std::string& path, const std::string& body, const std::string& token,
            const std::string& contentType, const httplib::Headers& extra) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    // Otherwise the body waits on Nagle's algorithm for the server's delayed ACK.
    client.set_tcp_nodelay(true);
    // Headers is a multimap, so emplace adds to the caller's extra headers and does not replace
    // one of the same name.
    httplib::Headers headers = extra;
    headers.emplace("Accept", "application/json");
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    return ToAnswer(client.Post(path.c_str(), headers, body, contentType.c_str()));
}

Answer Get(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    return ToAnswer(client.Get(path.c_str()));
}

// Sends the bytes exactly as given, so a test can send requests an HTTP client would not produce.
// Returns what arrived, or an empty text when connecting fails. The 15 seconds limit each wait for
// data, not the whole exchange.
std::string RawExchange(int port, const std::string& bytes) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{15, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::size_t sent = 0;
        // send may accept only part of the data, so the rest is offered again from where it
        // stopped.
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += std::size_t(n);
        }
        char buffer[4096];
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            response.append(buffer, std::size_t(n));
            // Complete once the headers and Content-Length bytes are in: after some errors the
            // library keeps the connection open for its keep-alive time.
            const std::size_t end = response.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            // The name with its colon and space is 16 characters long, and the blank line after
            // the headers takes 4. With headers ending at offset 80 and a length of 20, the
            // response is complete at 104 bytes. Requiring the match to lie before the end of the
            // headers ignores the same words in the body.
            const std::size_t length = response.find("Content-Length: ");
            if (length != std::string::npos && length < end &&
                response.size() >= end + 4 + std::strtoul(response.c_str() + length + 16, nullptr, 10)) {
                break;
            }
        }
    }
    close(fd);
    return response;
}

// Lets one machine appear as several clients by choosing the local address. The caller owns the
// returned socket and must close it; -1 means that binding or connecting failed.
int ConnectFrom(int port, const std::string& source) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The source address has to be bound before connecting, as connect would otherwise choose one.
    // The local port stays 0, so the system picks it.
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads until the peer closes or stays silent for the given seconds. Each received piece starts
// the wait again, so the whole call can take longer. The socket stays open.
std::string ReadAll(int fd, int seconds) {
    timeval timeout{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) all.append(buffer, std::size_t(n));
    return all;
}

// The timed wait serves as the clock: each time it runs out without a stop, one byte goes to each
// socket, the first after a full interval. The list is copied into the thread, but the sockets
// stay the caller's. MSG_DONTWAIT keeps a full socket from holding up the others and the lock.
Trickle::Trickle(const std::vector<int>& fds, std::chrono::milliseconds every)
    : thread_([this, fds, every] {
          std::unique_lock lock(mutex_);
          while (!changed_.wait_for(lock, every, [&] { return stop_; })) {
              for (int fd : fds) send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          }
      }) {}

// The flag is set under the mutex so that the wake-up cannot slip in between the thread's check
// and its wait. After the join nothing more is sent, so the sockets may then be closed.
Trickle::~Trickle() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// "HTTP/1.1 " takes 9 characters and the code three more, hence the minimum of 12: "HTTP/1.1 404
// Not Found" gives 404. Anything else gives 0.
int StatusOf(const std::string& rawResponse) {
    if (rawResponse.rfind("HTTP/1.", 0) != 0 || rawResponse.size() < 12) return 0;
    return std::atoi(rawResponse.c_str() + 9);
}

void ServerTest::SetUp() {
    std::string skip;
    db_ = TestDatabase::Make(GetParam(), &skip);
    // GTEST_SKIP returns from here, so server_ stays empty and the test body does not run.
    if (!db_) GTEST_SKIP() << skip;
    server_ = std::make_unique<TestServer>(db_->Url(), clock_, Options());
}

void ServerTest::TearDown() {
    // The server goes first, while the database it is connected to still exists.
    server_.reset();
    db_.reset();
}

// Tries to log in first and registers only if that fails, so it can be called again for an
// existing login. Returns the access token, or an empty text when the answer holds none.
std::string ServerTest::SignUp(const std::string& login, const std::string& password) {
    const std::string body = "name=" + EncodeFormComponent(login) + "&password=" + EncodeFormComponent(password);
    Answer first = Call(kLogin, body);
    if (first.status != 200) {
        EXPECT_EQ(Call(kRegister, body).status, 200) << login;
        first = Call(kLogin, body);
    }
    EXPECT_EQ(first.status, 200) << first.body;
    return first.json.is_object() ? first.json.value("access_token", "") : "";
}

// names must not be empty, since the first one is also the sort order. Names "a" and "b" with
// limit 10 give variables[]=a&variables[]=b&order=a&limit=10, with the brackets percent-encoded.
Answer ServerTest::List(const std::string& token, const std::vector<std::string>& names, int limit) {
    std::string body;
    for (const auto& n : names) body += "variables%5B%5D=" + EncodeFormComponent(n) + "&";
    body += "order=" + EncodeFormComponent(names.front()) + "&limit=" + std::to_string(limit);
    return Call(kList, body, token);
}

// Expects success, so it suits preparing data; a test of a refused value has to make the call
// itself.
void ServerTest::Set(const std::string& token, const std::string& name, long long value, int lifetime) {
    const Answer a = Call(kSet,
                          "name=" + EncodeFormComponent(name) + "&value=" + std::to_string(value) +
                              "&lifetime=" + std::to_string(lifetime),
                          token);
    EXPECT_EQ(a.status, 200) << a.body;
}

}  // namespace servertest
