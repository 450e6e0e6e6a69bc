/*
 * Runs the HTTP or HTTPS front of the game service on top of httplib. Bind creates and configures
 * the server, registers the handlers and opens the port; Run then blocks while worker threads pass
 * requests through Serve to the service and back. Stop, called from another thread, ends Run and
 * waits for it. The flags stopping_, running_ and finished_ are guarded by mutex_ and announced
 * through changed_, which also wakes the thread that purges at intervals.
 */
#include "GameServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace gameserver {

namespace {

using Steady = std::chrono::steady_clock;
// Set by the pre-routing handler and read by the access logger on the same worker thread; the zero
// value means no start was recorded.
thread_local Steady::time_point t_requestStart{};

constexpr const char* kJson = "application/json; charset=utf-8";

// Escapes only quotes and backslashes, so text must hold no control characters such as newlines;
// callers pass fixed messages.
std::string ErrorJson(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "{\"result\":false,\"error\":\"" + quoted + "\"}";
}

// The body is never empty, which makes the error handler in Routes leave this answer alone.
void SendError(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(ErrorJson(text), kJson);
}

// Only known routes are logged by name: any other path may carry what a client should not have
// put there (a token, a password), and could forge log lines.
std::string LoggablePath(const std::string& path) {
    if (path == "/healthz" || RouteForPath(path)) return path;
    return "(other path)";
}

std::string LoggableMethod(const std::string& method) {
    // The method comes from the client, so only 1 to 10 capital letters reach the log: "OPTIONS"
    // is kept, "get" is replaced.
    const bool word = !method.empty() && method.size() <= 10 &&
                      std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return word ? method : "(bad method)";
}

// The library listens with a backlog of 5, so a burst of new connections (the game opens one per
// request) would wait on SYN retries. Listening again on the bound socket raises the backlog.
template <class Base>
class WideBacklog final : public Base {
public:
    using Base::Base;
    // Needs a bound socket, so it may only be called after binding. The socket is a protected
    // member of the library's server, hence the derived class.
    bool Widen(int backlog) { return ::listen(this->svr_sock_.load(), backlog) == 0; }
};

// An upper wish: the kernel may cap it at its own limit.
constexpr int kBacklog = 1024;

}  // namespace

GameServer::GameServer(const ServerConfig& config, GameService& service, Log& log)
    : config_(config), service_(service), log_(log) {}

// The janitor thread uses members of this object and must be joined before they go; destroying a
// joinable std::thread would end the process.
GameServer::~GameServer() {
    Stop();
    if (janitor_.joinable()) janitor_.join();
}

bool GameServer::Bind(std::string* error) {
    // Widen exists only on the derived type, so the typed pointer is captured before http_ takes
    // ownership; http_ keeps the object alive for the call below.
    std::function<bool()> widen;
    if (Tls()) {
        auto tls = std::make_unique<WideBacklog<httplib::SSLServer>>(config_.tlsCert.c_str(), config_.tlsKey.c_str());
        if (!tls->is_valid()) {
            if (error) *error = "cannot load the TLS certificate or key";
            return false;
        }
        widen = [s = tls.get()] { return s->Widen(kBacklog); };
        http_ = std::move(tls);
    } else {
        auto plain = std::make_unique<WideBacklog<httplib::Server>>();
        widen = [s = plain.get()] { return s->Widen(kBacklog); };
        http_ = std::move(plain);
    }
    // A pool of zero threads would accept connections and never answer them.
    const std::size_t threads = std::max<std::size_t>(1, config_.threads);
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_->set_payload_max_length(config_.maxBodyBytes);
    http_->set_read_timeout(config_.readTimeoutSeconds, 0);
    http_->set_write_timeout(config_.readTimeoutSeconds, 0);
    http_->set_keep_alive_timeout(config_.keepAliveSeconds);
    http_->set_keep_alive_max_count(100);
    http_->set_tcp_nodelay(true);
    http_->set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});
    // Handlers are in place before the port opens, and nothing is served until Run.
    Routes();

    // Port 0 lets the system choose a free port; port_ then holds the real one, so it can be
    // reported before Run.
    if (config_.port == 0) {
        port_ = http_->bind_to_any_port(config_.host);
    } else {
        port_ = http_->bind_to_port(config_.host, config_.port) ? config_.port : -1;
    }
    if (port_ <= 0) {
        if (error) *error = "cannot listen on " + config_.host + ":" + std::to_string(config_.port);
        return false;
    }
    // Not fatal: the server still works with the shorter queue.
    if (!widen()) log_.Line("cannot raise the listen backlog; bursts of connections may wait");
    return true;
}

void GameServer::Routes() {
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        t_requestStart = Steady::now();
        // A POST without Content-Length or Transfer-Encoding has no body; the library would wait
        // for one until its read time-out, so such requests are answered here.
        const auto route = RouteForPath(req.path);
        if (route && req.method == "POST" && !req.has_header("Content-Length") &&
            !req.has_header("Transfer-Encoding")) {
            // The body has not been read at this point, so Serve sees an empty one; Handled then
            // skips the normal routing.
            Serve(*route, req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    http_->Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        const Reply r = service_.Health();
        res.status = r.status;
        res.set_content(r.body, kJson);
    });

    // httplib takes the first matching handler, so these must be registered before the ".*"
    // patterns below.
    for (Route route : {Route::Registration, Route::Login, Route::CurrentDateTime, Route::GetVariable,
                        Route::SetVariable, Route::ChangeUser, Route::GetList}) {
        http_->Post(std::string(PathOf(route)),
                    [this, route](const httplib::Request& req, httplib::Response& res) { Serve(route, req, res); });
    }

    // Everything else, once its body (if any) has been read so the connection stays usable.
    const auto other = [](const httplib::Request& req, httplib::Response& res) {
        // A POST to a known route and a GET of /healthz have matched earlier, so reaching this
        // point with such a path means the wrong method.
        if (RouteForPath(req.path)) {
            res.set_header("Allow", "POST");
            SendError(res, 405, "method not allowed");
        } else if (req.path == "/healthz") {
            res.set_header("Allow", "GET, HEAD");
            SendError(res, 405, "method not allowed");
        } else {
            SendError(res, 404, "no such path");
        }
    };
    http_->Get(".*", other);
    http_->Post(".*", other);
    http_->Put(".*", other);
    http_->Patch(".*", other);
    http_->Delete(".*", other);
    http_->Options(".*", other);

    // Statuses the library sets itself (413, 400 for a bad request line, ...) get a JSON body too.
    http_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // A body is already there when a handler or SendError produced the answer; only bare
        // library statuses are filled in.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // For example 431 becomes "bad request" and 503 "internal error".
        const char* text = res.status == 413   ? "request too large"
                           : res.status == 414 ? "request line too long"
                           : res.status < 500  ? "bad request"
                                               : "internal error";
        res.set_content(ErrorJson(text), kJson);
        return httplib::Server::HandlerResponse::Handled;
    }));

    http_->set_exception_handler([this](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
            // Rethrowing is the way to get at the type behind an exception_ptr; a null one must
            // not be rethrown. The text goes to the log only, and the client gets a fixed message.
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        log_.Line("internal error on " + LoggablePath(req.path) + ": " + what);
        SendError(res, 500, "internal error");
    });

    if (config_.accessLog) {
        http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            std::string took = "-";
            if (t_requestStart != Steady::time_point{}) {
                const double ms = std::chrono::duration<double, std::milli>(Steady::now() - t_requestStart).count();
                char text[32];
                std::snprintf(text, sizeof text, "%.1fms", ms);
                took = text;
            }
            // The worker thread goes on to other requests. Without the reset, one refused before
            // the pre-routing handler would be logged with the time since an older request instead
            // of "-".
            t_requestStart = {};
            log_.Line(NormaliseAddress(req.remote_addr) + " " + LoggableMethod(req.method) + " " +
                      LoggablePath(req.path) + " " + std::to_string(res.status) + " " + took);
        });
    }
}

void GameServer::Serve(Route route, const httplib::Request& req, httplib::Response& res) {
    // get_header_value returns just one of several values, so a repeated header would leave it
    // unclear which one counts.
    if (req.get_header_value_count("Authorization") > 1 || req.get_header_value_count("Content-Type") > 1) {
        SendError(res, 400, "repeated header");
        return;
    }
    Incoming in;
    in.route = route;
    const std::string contentType = req.get_header_value("Content-Type");
    const std::string authorization = req.get_header_value("Authorization");
    in.contentType = contentType;
    in.authorization = authorization;
    in.body = req.body;
    in.clientAddress =
        ClientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), config_.trustedProxies);
    const Reply r = service_.Handle(in);
    res.status = r.status;
    res.set_content(r.body, kJson);
    if (r.retryAfter > 0) res.set_header("Retry-After", std::to_string(r.retryAfter));
    if (r.challenge) res.set_header("WWW-Authenticate", "Bearer");
}

void GameServer::Run() {
    {
        std::lock_guard lock(mutex_);
        // Stop came first, or Bind never created a server: finish without listening.
        if (stopping_ || !http_) {
            finished_ = true;
            changed_.notify_all();
            return;
        }
        // Set under the same lock as the stopping_ check, so a concurrent Stop either prevents
        // listening or sees running_ and waits.
        running_ = true;
        if (config_.purgeIntervalSeconds > 0) janitor_ = std::thread([this] { Janitor(); });
    }
    // Blocks without holding mutex_, which Stop needs meanwhile.
    http_->listen_after_bind();
    std::lock_guard lock(mutex_);
    // Also reached when listening fails; otherwise Stop would wait forever.
    finished_ = true;
    changed_.notify_all();
}

// May be called before, during or after Run, but not from a request handler: it waits for Run,
// which in turn waits for the workers.
void GameServer::Stop() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    if (!running_) return;
    bool sent = false;
    while (!finished_) {
        // stop() only takes once the library has started listening, and must be called once.
        if (!sent && http_->is_running()) {
            http_->stop();
            sent = true;
        }
        // Releases the mutex so Run can set finished_. The 10 ms limit is needed because nothing
        // signals changed_ when the library starts listening.
        changed_.wait_for(lock, std::chrono::milliseconds(10));
    }
}

void GameServer::Janitor() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // True means stopping; false means a full interval has passed, so the first purge comes
        // one interval after the start.
        if (changed_.wait_for(lock, std::chrono::seconds(config_.purgeIntervalSeconds), [&] { return stopping_; })) break;
        // Purging without the lock keeps Stop and Run from waiting on storage work; stopping_ is
        // checked again once the lock is back.
        lock.unlock();
        service_.Purge();
        lock.lock();
    }
}

}  // namespace gameserver
