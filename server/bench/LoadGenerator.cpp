// sudoku-load: a load generator for sudoku-server. Simulated players sign in as the game does
// (log-in, registration, log-in, nickname) and then play tournaments: the date, their last
// tournament, score writes and top-ten lists, logging in again every few seconds. Prints
// requests per second and latency percentiles per request kind, and the list query's plan.
// Then the same ordinary requests quiet and with 1000 slow sockets open (each sending a byte of
// header every 1-3 s), the server's memory through a header flood, and how long a stop takes
// with such clients attached.
//
// It starts its own server on 127.0.0.1 (port 0) on the given --db, with production Argon2id,
// or loads one given with --url, which must be on this machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <httplib.h>

#include "Clock.h"
#include "Form.h"
#include "GameServer.h"
#include "GameService.h"
#include "Passwords.h"
#include "ServerStack.h"
#include "Store.h"
#include "Text.h"

using namespace gameserver;
using Steady = std::chrono::steady_clock;

namespace {

struct Settings {
    std::string db;
    std::string url;  // host:port of a running server instead of our own
    std::vector<int> clients = {10, 100, 1000};
    double seconds = 10;
    std::size_t serverThreads = 64;
    std::size_t dbConnections = 16;
    std::vector<long long> explain;
    int reloginSeconds = 10;
    bool keepAlive = false;
    int slowSockets = 1000;
    int slowClients = 20;
    int floodRequests = 150;
    int floodMiB = 2;
    long serverPid = 0;  // for --url: the process whose memory the flood reports
};

// The order matters: Report takes a range of kinds, with kLoginUnknown to kNickname as sign-in and
// kRelogin to kListWeekly as play. kKinds is the count, and kKindNames is indexed by the same
// values, so a new kind needs its name at the same place.
enum Kind { kLoginUnknown, kRegister, kLogin, kNickname, kRelogin, kDate, kGet, kSet, kListDaily, kListWeekly, kKinds };
const char* const kKindNames[] = {"login (unknown)", "registration", "login", "nickname", "login under load",
                                  "date", "variable get", "variable set", "list daily", "list weekly"};

// One finished request. ok means the status was one the caller expected, so a 401 for a name not
// yet registered is ok.
struct Sample {
    Kind kind;
    float ms;
    bool ok;
    int status;  // 0: no answer
};

// Each player thread fills its own Totals, so no lock is needed; main reads them only after
// joining the threads.
struct Totals {
    std::vector<Sample> samples;
    // Counts 503 answers, which leave no sample.
    long busy = 0;
};

std::string Form(std::initializer_list<std::pair<std::string, std::string>> fields) {
    std::vector<FormField> f;
    for (const auto& [k, v] : fields) f.push_back({k, v});
    return EncodeForm(f);
}

// One simulated player, used by a single thread. SignIn has to succeed before Play, because the
// requests in Play carry the token that LogIn stored.
class Player {
public:
    Player(const std::string& host, int port, std::string login, std::string address, std::uint32_t seed, bool keepAlive)
        : client_(host, port), login_(std::move(login)), address_(std::move(address)), random_(seed) {
        // The game opens a connection per request (a new libcurl handle each time).
        client_.set_keep_alive(keepAlive);
        // Without this, Nagle's algorithm could hold back small writes and the wait would be
        // counted as latency.
        client_.set_tcp_nodelay(true);
        client_.set_read_timeout(60, 0);
        client_.set_connection_timeout(10, 0);
        // The cast makes the password a signed 32-bit number as text: 4294967295 becomes "-1".
        password_ = std::to_string(std::int32_t(random_()));
    }

    // The game's sign-in chain. Busy answers (503) are retried after their Retry-After here,
    // which the game itself would not do; they are counted apart.
    bool SignIn(Totals& t) {
        const std::string credentials = Form({{"name", login_}, {"password", password_}});
        // The name is not registered yet, so 401 is the expected answer. The result is not needed:
        // anything else shows up as an error in the report and the chain goes on.
        Call(t, kLoginUnknown, "/api/auth/login", credentials, {401});
        if (!Call(t, kRegister, "/api/auth/registration", credentials, {200})) return false;
        if (!LogIn(t, kLogin)) return false;
        // substr(5) drops the "load-" prefix: "load-123-7" becomes "Player 123-7".
        return Call(t, kNickname, "/api/user/change", Form({{"user_name", "Player " + login_.substr(5)}}), {200});
    }

    // Repeats a round of eight requests, with a log-in before it when one is due. The deadline is
    // checked only between rounds, so a round under way is finished past it.
    void Play(Totals& t, Steady::time_point until, int reloginSeconds) {
        // The first log-in falls at a random point of the interval, 0 to 9999 ms for 10 seconds,
        // so that the players do not all log in at once. The interval is a divisor here and must
        // not be 0; Numbers is called with 1 as its lower limit.
        auto nextLogin = Steady::now() + std::chrono::milliseconds(random_() % (reloginSeconds * 1000));
        // Players split about evenly between days 769 and 770, so the daily scores go to two
        // variables.
        const int day = 769 + int(random_() % 2);
        const int week = 20;
        while (Steady::now() < until) {
            if (Steady::now() >= nextLogin) {
                // A failed call leaves the old token in place, and play goes on with it.
                LogIn(t, kRelogin);
                // Counts from the planned time and not from now, so slow rounds do not lower the
                // log-in rate; a player that is behind logs in once per round until it has caught
                // up.
                nextLogin += std::chrono::seconds(reloginSeconds);
            }
            const std::string score = "score " + std::to_string(day);
            const std::string weekly = "score_weekly " + std::to_string(week);
            const std::string games = "games_weekly " + std::to_string(week);
            Call(t, kDate, "/api/common/get_current_date_time", "", {200});
            Call(t, kSet, "/api/variable/set", Form({{"name", "last_tournament"}, {"value", std::to_string(day)}, {"lifetime", "60"}}), {200});
            Call(t, kGet, "/api/variable/get", Form({{"name", "last_tournament"}}), {200});
            // Values run from -5000 to 14999, so the daily list has negative scores to order as
            // well.
            Call(t, kSet, "/api/variable/set",
                 Form({{"name", score}, {"value", std::to_string(int(random_() % 20000) - 5000)}, {"lifetime", "60"}}), {200});
            // variables%5B%5D is the encoded form of variables[], given once per variable. The
            // body is put together by hand, so the names, which contain a space, have to be
            // encoded here.
            Call(t, kListDaily, "/api/variable/get_list",
                 "variables%5B%5D=" + EncodeFormComponent(score) + "&order=" + EncodeFormComponent(score) + "&limit=10", {200});
            Call(t, kSet, "/api/variable/set",
                 Form({{"name", weekly}, {"value", std::to_string(random_() % 60000)}, {"lifetime", "120"}}), {200});
            Call(t, kSet, "/api/variable/set", Form({{"name", games}, {"value", "112"}, {"lifetime", "120"}}), {200});
            // Asks for two variables per player but orders by the weekly score alone.
            Call(t, kListWeekly, "/api/variable/get_list",
                 "variables%5B%5D=" + EncodeFormComponent(weekly) + "&variables%5B%5D=" + EncodeFormComponent(games) +
                     "&order=" + EncodeFormComponent(weekly) + "&limit=10",
                 {200});
        }
    }

private:
    // Logs in and keeps the token for later calls. A 200 whose JSON has no access_token gives an
    // empty token and returns false, although Call has already recorded the request as ok.
    bool LogIn(Totals& t, Kind kind) {
        const std::string credentials = Form({{"name", login_}, {"password", password_}});
        std::string body;
        if (!Call(t, kind, "/api/auth/login", credentials, {200}, &body)) return false;
        token_ = nlohmann::json::parse(body, nullptr, false).value("access_token", "");
        return !token_.empty();
    }

    // Sends one request and records one sample. A 503 is only counted in busy, and the same
    // request goes out again after a fixed second for as long as the server stays busy, so a
    // player can remain here past the end of play. The time of a retried request covers its last
    // attempt only.
    bool Call(Totals& t, Kind kind, const std::string& path, const std::string& body, std::initializer_list<int> expected,
              std::string* answer = nullptr) {
        for (;;) {
            // All players connect from this machine; the forwarded address is what tells them
            // apart.
            httplib::Headers headers = {{"Accept", "application/json"}, {"X-Forwarded-For", address_}};
            // Log-ins and registration go without a token, even when a re-login still holds an old
            // one.
            if (!token_.empty() && kind != kRegister && kind != kLogin && kind != kLoginUnknown && kind != kRelogin) {
                headers.emplace("Authorization", "Bearer " + token_);
            }
            // The client connects inside Post, so without keep-alive the measured time includes
            // opening the connection.
            const auto start = Steady::now();
            auto r = client_.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded");
            const float ms = std::chrono::duration<float, std::milli>(Steady::now() - start).count();
            if (r && r->status == 503) {
                ++t.busy;
                std::this_thread::sleep_for(std::chrono::seconds(1));
                continue;
            }
            // r is empty when no answer came, for example after a timeout; that counts as an error
            // with status 0.
            const bool ok = r && std::find(expected.begin(), expected.end(), r->status) != expected.end();
            t.samples.push_back({kind, ms, ok, r ? r->status : 0});
            if (ok && answer) *answer = r->body;
            return ok;
        }
    }

    httplib::Client client_;
    std::string login_;
    std::string password_;
    std::string address_;
    std::string token_;
    std::mt19937 random_;
};

// Takes the element at rank p * (n - 1), rounded: for 10 samples and p = 0.5 that is 4.5 + 0.5 =
// 5, the sixth smallest. nth_element reorders the caller's vector but loses nothing, so further
// percentiles can be taken from it in any order. An empty vector gives 0.
double Percentile(std::vector<float>& v, double p) {
    if (v.empty()) return 0;
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + long(i), v.end());
    return v[i];
}

// Merges the samples of all players whose kind lies between from and to, both included. seconds is
// the wall time of the phase, so the rate is that of all players together. Failed requests count
// in the rate and the latencies too.
void Report(const std::vector<Totals>& all, const char* phase, Kind from, Kind to, double seconds) {
    std::vector<std::vector<float>> byKind(kKinds);
    std::vector<long> errors(kKinds);
    long count = 0, failed = 0, busy = 0;
    std::map<int, long> failures;
    for (const Totals& t : all) {
        busy += t.busy;
        for (const Sample& s : t.samples) {
            if (s.kind < from || s.kind > to) continue;
            byKind[s.kind].push_back(s.ms);
            if (!s.ok) {
                ++errors[s.kind];
                // Keyed by status over all kinds together; the map prints them in rising order,
                // with 0 for no answer first.
                ++failures[s.status];
            }
            ++count;
            failed += !s.ok;
        }
    }
    std::printf("  %s: %ld requests in %.1f s = %.0f requests/s, %ld errors\n", phase, count, seconds,
                double(count) / seconds, failed);
    for (const auto& [status, n] : failures) std::printf("    %ld errors with status %d\n", n, status);
    std::printf("    %-18s %9s %7s %9s %9s %9s\n", "request", "count", "errors", "p50 ms", "p99 ms", "max ms");
    for (int k = from; k <= to; ++k) {
        auto& v = byKind[k];
        if (v.empty()) continue;
        const double p50 = Percentile(v, 0.50), p99 = Percentile(v, 0.99);
        const double max = *std::max_element(v.begin(), v.end());
        std::printf("    %-18s %9zu %7ld %9.2f %9.2f %9.2f\n", kKindNames[k], v.size(), errors[k], p50, p99, max);
    }
    (void)busy;
}

// Splits at commas and throws on a part that ParseDecimal refuses. An empty text gives an empty
// list without throwing, so callers that need one number use at(0), whose exception main catches
// as well.
std::vector<long long> Numbers(const std::string& text) {
    std::vector<long long> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        const auto n = ParseDecimal(part, 1, 100000000);
        if (!n) throw std::runtime_error("not a list of numbers: " + text);
        out.push_back(*n);
    }
    return out;
}

// Looks at the text only and resolves no names.
bool Loopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Resident and peak memory of a process (0: this one), in KiB, as the kernel counts it.
struct Memory {
    long rss = -1;
    long peak = -1;
};
Memory MemoryOf(long pid) {
    std::ifstream status(pid > 0 ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
    Memory m;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) m.rss = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.peak = std::atol(line.c_str() + 6);
    }
    return m;
}

// The largest size a file reaches while this watches it.
class SizeWatch {
public:
    explicit SizeWatch(std::string path) : path_(std::move(path)), thread_([this] {
        while (!stop_) {
            std::error_code ec;
            const auto n = std::filesystem::file_size(path_, ec);
            if (!ec) largest_ = std::max<std::uintmax_t>(largest_, n);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }) {}
    ~SizeWatch() {
        stop_ = true;
        thread_.join();
    }
    std::uintmax_t TakeLargest() { return largest_.exchange(0); }

private:
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uintmax_t> largest_{0};
    std::thread thread_;
};

int ConnectFrom(const std::string& host, int port, const std::string& source) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, host.c_str(), &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

const std::string kSlowHead = "POST /api/variable/set HTTP/1.1\r\nHost: x\r\nX-Slow: ";

// Connections that send a request's header a byte at a time, each every 1 to 3 s, from 50
// addresses of 127.1.0.0/16, and connect again as soon as the server cuts one off.
class SlowSockets {
public:
    SlowSockets(std::string host, int port, int count) : host_(std::move(host)), port_(port), slots_(std::size_t(count)) {
        const auto now = Steady::now();
        for (std::size_t i = 0; i < slots_.size(); ++i) Open(i, now);
        thread_ = std::thread([this] { Loop(); });
    }
    ~SlowSockets() {
        stop_ = true;
        thread_.join();
        for (const Slot& s : slots_) {
            if (s.fd >= 0) close(s.fd);
        }
    }
    int Open() const { return open_; }
    long CutOff() const { return cutOff_; }

private:
    struct Slot {
        int fd = -1;
        Steady::time_point next;
    };

    void Open(std::size_t i, Steady::time_point now) {
        Slot& s = slots_[i];
        s.fd = ConnectFrom(host_, port_, "127.1.0." + std::to_string(1 + i % 50));
        if (s.fd >= 0 && send(s.fd, kSlowHead.data(), kSlowHead.size(), MSG_NOSIGNAL) < 0) Drop(s);
        s.next = now + Pause();
        if (s.fd >= 0) ++open_;
    }
    void Drop(Slot& s) {
        close(s.fd);
        s.fd = -1;
        --open_;
    }
    std::chrono::milliseconds Pause() { return std::chrono::milliseconds(1000 + random_() % 2000); }

    // Sends what is due, then looks for closes a few times a second: the cost of 1000 sockets
    // stays on this side small next to the server's.
    void Loop() {
        std::vector<pollfd> polled;
        std::vector<std::size_t> which;
        char scratch[4096];
        auto nextCheck = Steady::now();
        while (!stop_) {
            auto now = Steady::now();
            auto soonest = now + std::chrono::milliseconds(250);
            for (std::size_t i = 0; i < slots_.size(); ++i) {
                Slot& s = slots_[i];
                if (s.fd < 0) {
                    Open(i, now);
                } else if (s.next <= now) {
                    if (send(s.fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) Drop(s);
                    s.next = now + Pause();
                }
                soonest = std::min(soonest, s.next);
            }
            if (now >= nextCheck) {
                nextCheck = now + std::chrono::milliseconds(250);
                polled.clear();
                which.clear();
                for (std::size_t i = 0; i < slots_.size(); ++i) {
                    if (slots_[i].fd < 0) continue;
                    polled.push_back({slots_[i].fd, POLLIN, 0});
                    which.push_back(i);
                }
                if (poll(polled.data(), polled.size(), 0) > 0) {
                    for (std::size_t k = 0; k < polled.size(); ++k) {
                        if (!polled[k].revents) continue;
                        // Any answer (a 408) or a close means the server cut it off: come back at once.
                        recv(polled[k].fd, scratch, sizeof scratch, MSG_DONTWAIT);
                        Drop(slots_[which[k]]);
                        ++cutOff_;
                    }
                }
            }
            // Sends due within the next 20 ms go together.
            std::this_thread::sleep_until(std::min(nextCheck, std::max(soonest, now + std::chrono::milliseconds(20))));
        }
    }

    std::string host_;
    int port_;
    std::vector<Slot> slots_;
    std::mt19937 random_{12345};
    std::atomic<int> open_{0};
    std::atomic<long> cutOff_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Latencies of the ordinary play requests (date, variables, lists; not the log-ins, which
// Argon2id dominates) of signed-in players playing for the given time.
std::vector<float> OrdinaryLatencies(std::vector<std::unique_ptr<Player>>& players, double seconds, int reloginSeconds,
                                     long* errors) {
    std::vector<Totals> totals(players.size());
    std::vector<std::thread> threads;
    const auto until = Steady::now() + std::chrono::milliseconds(long(seconds * 1000));
    for (std::size_t i = 0; i < players.size(); ++i) {
        threads.emplace_back([&, i] { players[i]->Play(totals[i], until, reloginSeconds); });
    }
    for (auto& t : threads) t.join();
    std::vector<float> ms;
    *errors = 0;
    for (const Totals& t : totals) {
        for (const Sample& sample : t.samples) {
            if (sample.kind < kDate) continue;
            ms.push_back(sample.ms);
            *errors += !sample.ok;
        }
    }
    return ms;
}

void SlowSocketReport(const Settings& s, const std::string& host, int port, const std::string& run) {
    std::printf("\n== ordinary requests of %d players, quiet and with %d slow sockets open, %.0f s each\n",
                s.slowClients, s.slowSockets, s.seconds);
    std::vector<std::unique_ptr<Player>> players;
    std::random_device seed;
    int signedIn = 0;
    for (int i = 0; i < s.slowClients; ++i) {
        players.push_back(std::make_unique<Player>(host, port, "slow-" + run + "-" + std::to_string(i),
                                                   "127.2.0." + std::to_string(1 + i), std::uint32_t(seed()), s.keepAlive));
        Totals ignored;
        signedIn += players.back()->SignIn(ignored);
    }
    if (signedIn < s.slowClients) std::printf("  only %d of %d players signed in\n", signedIn, s.slowClients);
    long errors = 0;
    std::vector<float> quiet = OrdinaryLatencies(players, s.seconds, s.reloginSeconds, &errors);
    const double quietP50 = Percentile(quiet, 0.5), quietP99 = Percentile(quiet, 0.99);
    std::printf("  %-22s %7zu requests, %5ld errors, p50 %7.2f ms, p99 %7.2f ms\n", "quiet:", quiet.size(), errors,
                quietP50, quietP99);
    const auto opening = Steady::now();
    std::optional<SlowSockets> slow(std::in_place, host, port, s.slowSockets);
    const double openSeconds = std::chrono::duration<double>(Steady::now() - opening).count();
    std::vector<float> loaded = OrdinaryLatencies(players, s.seconds, s.reloginSeconds, &errors);
    const double p99 = Percentile(loaded, 0.99);
    const std::string label = "with " + std::to_string(s.slowSockets) + " slow sockets:";
    std::printf("  %-22s %7zu requests, %5ld errors, p50 %7.2f ms, p99 %7.2f ms (%.2fx quiet)\n", label.c_str(),
                loaded.size(), errors, Percentile(loaded, 0.5), p99, quietP99 > 0 ? p99 / quietP99 : 0.0);
    std::printf("  (opened in %.1f s; %ld cut off by the server at their deadline and opened again at once)\n",
                openSeconds, slow->CutOff());
    // Without keep-alive each request leaves a socket in TIME_WAIT on this machine's loopback;
    // a second quiet run shows how much of any difference that alone makes.
    slow.reset();
    std::vector<float> again = OrdinaryLatencies(players, s.seconds, s.reloginSeconds, &errors);
    std::printf("  %-22s %7zu requests, %5ld errors, p50 %7.2f ms, p99 %7.2f ms\n", "quiet again:", again.size(), errors,
                Percentile(again, 0.5), Percentile(again, 0.99));
}

// One connection sending header lines (each well under any line limit) until it has sent mib
// MiB or the server stops taking them. True when the server refused it: a 431, or cut off.
bool FloodOnce(const std::string& host, int port, const std::string& source, long mib) {
    const int fd = ConnectFrom(host, port, source);
    if (fd < 0) return false;
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    static const std::string head = "POST /api/auth/login HTTP/1.1\r\nHost: x\r\n";
    static const std::string line = "X-Flood: " + std::string(4000, 'f') + "\r\n";
    bool cut = send(fd, head.data(), head.size(), MSG_NOSIGNAL) < 0;
    for (long sent = 0; !cut && sent < (mib << 20); sent += long(line.size())) {
        cut = send(fd, line.data(), line.size(), MSG_NOSIGNAL) < ssize_t(line.size());
    }
    char answer[16] = {};
    const bool refused =
        cut || (recv(fd, answer, sizeof answer - 1, 0) > 0 && std::string(answer).rfind("HTTP/1.1 431", 0) == 0);
    close(fd);
    return refused;
}

void FloodReport(const Settings& s, const std::string& host, int port, long pid) {
    constexpr long kBigMiB = 300;
    std::printf("\n== header flood: %d requests of %d MiB of header lines, 10 at a time, then one of %ld MiB\n",
                s.floodRequests, s.floodMiB, kBigMiB);
    const Memory before = MemoryOf(pid);
    std::atomic<long> highest{before.rss};
    std::atomic<bool> flooding{true};
    std::thread sampler([&] {
        while (flooding) {
            highest = std::max(highest.load(), MemoryOf(pid).rss);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::atomic<int> next{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    const auto start = Steady::now();
    for (int t = 0; t < 10; ++t) {
        senders.emplace_back([&, t] {
            for (int i; (i = next++) < s.floodRequests;) {
                refused += FloodOnce(host, port, "127.3.0." + std::to_string(1 + t), s.floodMiB);
            }
        });
    }
    for (auto& t : senders) t.join();
    refused += FloodOnce(host, port, "127.3.1.1", kBigMiB);
    const double took = std::chrono::duration<double>(Steady::now() - start).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    flooding = false;
    sampler.join();
    const Memory after = MemoryOf(pid);
    std::printf("  %d of %d refused (431, or cut off), in %.1f s\n", refused.load(), s.floodRequests + 1, took);
    std::printf("  %s memory (RSS): before %.1f MB, highest during the flood %.1f MB, after %.1f MB\n",
                pid > 0 ? "server" : "this process's (server and load generator)", before.rss / 1024.0,
                highest / 1024.0, after.rss / 1024.0);
}

int Usage() {
    std::fputs(
        "usage: sudoku-load --db sqlite:PATH|postgresql://... [--clients 10,100,1000] [--seconds 10]\n"
        "                   [--server-threads 64] [--db-connections 16] [--relogin-seconds 10] [--keep-alive]\n"
        "                   [--explain 10000,1000000] [--slow-sockets 1000] [--slow-clients 20] [--flood 150,2]\n"
        "       sudoku-load --url 127.0.0.1:PORT [--server-pid PID] [--clients ...] [--seconds ...]\n"
        "--explain adds synthetic players to the database and prints the list query's plan at each count.\n"
        "--slow-sockets compares ordinary requests quiet and with that many slow sockets open (0: skip);\n"
        "--flood N,MIB sends N requests of MIB MiB of header lines and reports the server's memory (0,0: skip).\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            const auto next = [&]() -> std::string {
                if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
                return argv[++i];
            };
            if (a == "--db") {
                s.db = next();
            } else if (a == "--url") {
                s.url = next();
            } else if (a == "--clients") {
                s.clients.clear();
                for (long long n : Numbers(next())) s.clients.push_back(int(n));
            } else if (a == "--seconds") {
                s.seconds = double(Numbers(next()).at(0));
            } else if (a == "--server-threads") {
                s.serverThreads = std::size_t(Numbers(next()).at(0));
            } else if (a == "--db-connections") {
                s.dbConnections = std::size_t(Numbers(next()).at(0));
            } else if (a == "--relogin-seconds") {
                s.reloginSeconds = int(Numbers(next()).at(0));
            } else if (a == "--keep-alive") {
                s.keepAlive = true;
            } else if (a == "--explain") {
                s.explain = Numbers(next());
            } else if (a == "--slow-sockets") {
                const std::string n = next();
                s.slowSockets = n == "0" ? 0 : int(Numbers(n).at(0));
            } else if (a == "--slow-clients") {
                s.slowClients = int(Numbers(next()).at(0));
            } else if (a == "--flood") {
                const std::string n = next();
                if (n == "0,0" || n == "0") {
                    s.floodRequests = 0;
                } else {
                    const auto flood = Numbers(n);
                    s.floodRequests = int(flood.at(0));
                    s.floodMiB = int(flood.at(1));
                }
            } else if (a == "--server-pid") {
                s.serverPid = long(Numbers(next()).at(0));
            } else {
                throw std::runtime_error("unknown option " + a);
            }
        }
        if (s.db.empty() == s.url.empty()) throw std::runtime_error("give either --db or --url");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sudoku-load: %s\n", e.what());
        return Usage();
    }
    if (sodium_init() < 0) return 1;
    // Both ends of every connection are descriptors of this process.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    std::string host = "127.0.0.1";
    int port = 0;
    SystemClock clock;
    Log quiet([](std::string_view line) { std::fprintf(stderr, "server: %.*s\n", int(line.size()), line.data()); });
    std::unique_ptr<ServerStack> stack;
    const std::size_t hashThreads = std::max(2u, std::thread::hardware_concurrency()) - 1;
    if (!s.url.empty()) {
        const std::size_t colon = s.url.rfind(':');
        host = s.url.substr(0, colon);
        port = colon == std::string::npos ? 0 : std::atoi(s.url.c_str() + colon + 1);
        // Load goes to this machine only.
        if (!Loopback(host) || port <= 0) {
            std::fprintf(stderr, "sudoku-load: --url must be a loopback HOST:PORT\n");
            return 2;
        }
    } else {
        StackOptions o;
        o.store.connections = s.dbConnections;
        o.server.host = host;
        o.server.port = 0;
        o.server.threads = s.serverThreads;
        o.server.accessLog = false;
        o.server.purgeIntervalSeconds = 0;
        o.server.trustedProxies = {"127.0.0.1"};  // each simulated player brings its own address
        o.hashThreads = hashThreads;
        o.hashQueue = std::max<std::size_t>(1, s.serverThreads / 2);
        try {
            stack = std::make_unique<ServerStack>(s.db, o, clock, quiet);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sudoku-load: %s\n", e.what());
            return 1;
        }
        port = stack->Port();
        stack->Start();
        Argon2idHasher hasher(o.argon2);

        // One Argon2id hash with nothing else running, for comparison with log-ins under load.
        std::vector<float> idle;
        for (int i = 0; i < 10; ++i) {
            const auto start = Steady::now();
            hasher.Hash("-1234567890");
            idle.push_back(std::chrono::duration<float, std::milli>(Steady::now() - start).count());
        }
        std::printf("storage %s; %zu request threads, %zu Argon2id threads (m=19 MiB, t=2), %u cores\n",
                    std::string(stack->store().Kind()).c_str(), s.serverThreads, hashThreads, std::thread::hardware_concurrency());
        std::printf("Argon2id hash alone: p50 %.1f ms\n", Percentile(idle, 0.5));
    }

    std::random_device seed;
    const std::string run = std::to_string(seed() % 1000000);
    std::optional<SizeWatch> wal;
    if (s.db.rfind("sqlite:", 0) == 0) wal.emplace(s.db.substr(7) + "-wal");
    int offset = 0;
    for (int clients : s.clients) {
        std::printf("\n== %d concurrent clients, %.0f s of play\n", clients, s.seconds);
        std::vector<Totals> totals(static_cast<std::size_t>(clients));
        std::vector<std::thread> threads;
        std::atomic<int> signedIn{0};
        std::atomic<int> ready{0};
        const auto signStart = Steady::now();
        Steady::time_point playUntil{};
        std::mutex gate;
        std::condition_variable go;
        bool started = false;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i] {
                const int n = offset + i;
                const std::string address = "127." + std::to_string((n >> 16) & 255) + "." + std::to_string((n >> 8) & 255) +
                                            "." + std::to_string(n & 255);
                Player p(host, port, "load-" + run + "-" + std::to_string(n), address, std::uint32_t(seed()),
                         s.keepAlive);
                const bool ok = p.SignIn(totals[std::size_t(i)]);
                signedIn += ok;
                Steady::time_point until;
                {
                    std::unique_lock lock(gate);
                    ++ready;
                    go.notify_all();
                    go.wait(lock, [&] { return started; });
                    until = playUntil;
                }
                if (ok) p.Play(totals[std::size_t(i)], until, s.reloginSeconds);
            });
        }
        double signSeconds;
        {
            std::unique_lock lock(gate);
            go.wait(lock, [&] { return ready == clients; });
            signSeconds = std::chrono::duration<double>(Steady::now() - signStart).count();
            playUntil = Steady::now() + std::chrono::milliseconds(long(s.seconds * 1000));
            started = true;
            go.notify_all();
        }
        const auto playStart = Steady::now();
        for (auto& t : threads) t.join();
        const double playSeconds = std::chrono::duration<double>(Steady::now() - playStart).count();
        long busy = 0;
        for (const auto& t : totals) busy += t.busy;
        std::printf("  %d of %d players signed in; %ld busy answers (503) retried\n", signedIn.load(), clients, busy);
        Report(totals, "sign-in", kLoginUnknown, kNickname, signSeconds);
        Report(totals, "play", kRelogin, kListWeekly, playSeconds);
        if (wal) std::printf("  largest SQLite WAL file meanwhile: %.1f MiB\n", double(wal->TakeLargest()) / (1 << 20));
        offset += clients;
    }

    in_addr v4{};
    const bool ipv4 = inet_pton(AF_INET, host.c_str(), &v4) == 1;
    if (!ipv4 && (s.slowSockets > 0 || s.floodRequests > 0)) {
        std::printf("\nslow sockets and the flood need an IPv4 loopback address; skipped\n");
    } else {
        if (s.slowSockets > 0) SlowSocketReport(s, host, port, run);
        if (s.floodRequests > 0) FloodReport(s, host, port, stack ? 0 : s.serverPid);
    }

    if (stack && !s.explain.empty()) {
        Store* store = &stack->store();
        long long have = 0;
        const std::int64_t now = clock.Now();
        for (long long target : s.explain) {
            if (target > have) {
                const auto start = Steady::now();
                store->AddSyntheticPlayers(target - have, {"score 769", "games_weekly 20"}, now);
                std::printf("\nadded %lld synthetic players in %.1f s\n", target - have,
                            std::chrono::duration<double>(Steady::now() - start).count());
                have = target;
            }
            for (const auto& names : {std::vector<std::string>{"score 769"},
                                      std::vector<std::string>{"score 769", "games_weekly 20"}}) {
                std::printf("\n== list plan, %lld players holding \"score 769\" and \"games_weekly 20\", %zu name(s):\n%s", have, names.size(),
                            store->ExplainTopList(names, 0, 10, now).c_str());
                std::vector<float> took;
                for (int i = 0; i < 200; ++i) {
                    const auto start = Steady::now();
                    store->TopList(names, 0, 10, now);
                    took.push_back(std::chrono::duration<float, std::milli>(Steady::now() - start).count());
                }
                std::printf("top ten from the store: p50 %.3f ms, p99 %.3f ms\n", Percentile(took, 0.5),
                            Percentile(took, 0.99));
            }
        }
    }

    if (stack) {
        // As on SIGTERM, with slow sockets and a flood still attached.
        std::optional<SlowSockets> slow;
        if (ipv4 && s.slowSockets > 0) slow.emplace(host, port, s.slowSockets);
        std::thread flood([&] {
            if (ipv4) FloodOnce(host, port, "127.3.2.1", 300);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const int attached = slow ? slow->Open() : 0;
        const auto stopping = Steady::now();
        stack->Stop();
        const double ms = std::chrono::duration<double, std::milli>(Steady::now() - stopping).count();
        flood.join();
        std::printf("\n== stop, as on SIGTERM, with %d slow sockets and a header flood attached: %.0f ms\n", attached, ms);
    }
    return 0;
}
