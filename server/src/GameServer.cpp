// HTTP on Boost.Beast over Asio's event loop. Beast gives what a public server needs of a parser
// (a limit on the whole header, a body limit checked against Content-Length before any body is
// read, conflicting Content-Lengths refused) and leaves the connection to us, so the time to a
// complete request, connections per address and the close on SIGTERM are bounded here. Chosen over
// libmicrohttpd, whose connection time-out restarts on every byte (a trickling client is never cut
// off) and whose own error answers reach neither the access log nor our JSON bodies.
#define BOOST_BEAST_USE_STD_STRING_VIEW 1

#include "GameServer.h"

#include "Workers.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <unordered_map>

namespace gameserver {

namespace {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;
using Steady = std::chrono::steady_clock;
using ErrorCode = boost::system::error_code;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

constexpr const char* kJson = "application/json; charset=utf-8";
// Length of the kernel's queue of connections that are established but not yet taken by `Accept`.
constexpr int kBacklog = 1024;
// `Dispatch` compares after counting: request 99 may keep the connection, request 100 is answered
// with it closing.
constexpr int kMaxRequestsPerConnection = 100;
// After an error answer the rest of what the client sends is read and dropped for a moment, so
// that closing with unread bytes does not reset the connection before the client has read it.
constexpr auto kLinger = std::chrono::seconds(2);
// 4 MiB, or 4194304 bytes. `Drain` compares before each read, so the total may pass this by up to
// one read of 4096 bytes.
constexpr std::size_t kMaxLingerBytes = 4 << 20;
// TLS 1.2 suites with forward secrecy and authenticated encryption only; TLS 1.3 has no others.
constexpr const char* kTls12Ciphers =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// Escapes quotes and backslashes only, so the text must hold no control characters; the callers
// here pass fixed messages. The text a"b becomes a\"b inside the JSON string.
std::string ErrorJson(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "{\"result\":false,\"error\":\"" + quoted + "\"}";
}

// Only known routes are logged by name: any other path may carry what a client should not have
// put there (a token, a password), and could forge log lines.
std::string LoggablePath(std::string_view path) {
    // Expects the path without its query, as `PathOf` returns it; with "?x=1" still attached
    // "/healthz" would not match.
    if (path == "/healthz" || RouteForPath(path)) return std::string(path);
    return "(other path)";
}

// Accepts one to ten capital letters, so "GET" is logged as it is while "get" or an empty method
// (nothing was parsed before the failure) becomes "(bad method)".
std::string LoggableMethod(std::string_view method) {
    const bool word = !method.empty() && method.size() <= 10 &&
                      std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return word ? std::string(method) : "(bad method)";
}

// Without a '?' `find` returns npos and the whole target comes back. The result is a view into the
// target, so it must not outlive the request.
std::string_view PathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// Sets no Content-Length: whoever fills the body calls `prepare_payload` afterwards, or the length
// would not match what is sent.
Response NewResponse(int status, unsigned version) {
    Response res;
    res.version(version);
    res.result(unsigned(status));
    res.set(http::field::content_type, kJson);
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    return res;
}

class Front;

// The part of a connection that does not depend on its stream type, so `Front` can keep plain and
// TLS connections in one list. An object stands for one slot taken by `Front::Admit`: its
// destructor gives the slot back, so construct one only after `Admit` returned true for the same
// `countedAs`.
class ConnectionBase {
public:
    ConnectionBase(Front& front, std::string peer, std::string address, std::string countedAs)
        : front_(front), peer_(std::move(peer)), address_(std::move(address)), countedAs_(std::move(countedAs)) {}
    virtual ~ConnectionBase();
    // Both may be called from any thread; they post onto the connection's own strand.
    virtual void Shutdown() = 0;  // finish what is arriving, within the grace, then close
    virtual void ForceClose() = 0;

protected:
    Front& front_;
    const std::string peer_;     // as the socket gives it
    const std::string address_;  // normalised, for the log and the limits

private:
    friend class Front;
    const std::string countedAs_;  // the per-address key, empty when not counted
    // Set by `Enlist` and meaningful only while `enlisted_` is true. List iterators survive
    // changes to other entries, so `Leave` can erase this one without a search.
    std::list<std::weak_ptr<ConnectionBase>>::iterator entry_;
    bool enlisted_ = false;
};

// The listening socket, the connections and the rules every connection follows.
class Front {
public:
    // The configuration is copied, but the service and the log are held by reference and must
    // outlive this object.
    Front(const ServerConfig& config, GameService& service, Log& log) : config_(config), service_(service), log_(log) {}
    ~Front() { Stop(); }

    // Must succeed before `Run`, which returns at once when the acceptor is not open.
    bool Bind(std::string* error);
    int Port() const { return port_; }
    bool Tls() const { return !config_.tlsCert.empty(); }
    void Run();
    // Blocks until `Run` has finished, so it must not be called from a thread that `Run` depends
    // on, such as a loop or worker thread: it would wait for itself. It may be called before
    // `Run`, and again later.
    void Stop();

    const ServerConfig& config() const { return config_; }
    Workers& workers() { return workers_; }

    // The answer to a complete request; runs on a worker thread.
    Response Answer(const Request& req, const std::string& peer);
    void LogLine(const std::string& address, std::string_view method, std::string_view target, int status,
                 const std::string& took);

    void Leave(ConnectionBase& c);

private:
    void Accept();
    void OnAccept(ErrorCode ec, tcp::socket socket);
    bool Admit(const std::string& countedAs);
    void Enlist(const std::shared_ptr<ConnectionBase>& c);
    void Refuse(tcp::socket& socket);
    void Broadcast(void (ConnectionBase::*what)());
    bool WaitForNoConnections(std::chrono::milliseconds limit);
    void Serve(Route route, const Request& req, const std::string& peer, Response& res);
    void Janitor();

    ServerConfig config_;
    GameService& service_;
    Log& log_;

    // Declared before the event loop: connections it still holds when it is destroyed leave here.
    std::mutex connectionsMutex_;
    std::condition_variable connectionsChanged_;
    // Weak, so that the list does not keep a connection alive; its pending handlers own it.
    std::list<std::weak_ptr<ConnectionBase>> connections_;
    // Connections admitted and not yet destroyed. It rises in `Admit`, before `Enlist`, so it can
    // briefly exceed the length of the list.
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> perAddress_;

    std::optional<ssl::context> tls_;  // outlives the connections' streams
    net::io_context ioc_;
    // Up to four threads run the loop; the strand keeps the accept handler, the retry timer and
    // the close in `Stop` from running at the same time.
    tcp::acceptor acceptor_{net::make_strand(ioc_)};
    net::steady_timer acceptPause_{acceptor_.get_executor()};
    long refused_ = 0;  // these two on the acceptor's strand only
    Steady::time_point lastRefusalLine_{};
    // Keeps `run()` from returning when no operation is pending, for instance while the only
    // request is on a worker thread. `Stop` releases it.
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work_;
    // The port really bound, read back from the socket, so it is also right when the configuration
    // asks for port 0.
    int port_ = 0;
    Workers workers_;  // run requests once they are read, away from the event loop
    // Atomic because `OnAccept` reads it without a lock. It is still written under `mutex_`, so
    // that a thread about to wait on `changed_` cannot miss the change.
    std::atomic<bool> stopping_{false};

    // Guards the three flags below and the start of the janitor. It is separate from
    // `connectionsMutex_`, so connections can leave while a stop is in progress.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;
    bool shuttingDown_ = false;
    bool finished_ = false;
    std::thread janitor_;
};

// Runs wherever the last shared pointer goes: a loop thread, a worker or the caller of
// `Broadcast`. `Leave` takes `connectionsMutex_`, so that last pointer must not be dropped while
// the mutex is held.
ConnectionBase::~ConnectionBase() { front_.Leave(*this); }

// One client connection, over plain TCP or TLS, handling one request at a time. The cycle is
// `WaitForRequest`, `StartReading`, `OnHeader`, `ReadBody`, `Dispatch`, `Write` and back to
// `WaitForRequest`. State that changes is touched on the stream's strand only and needs no lock;
// the worker job in `Dispatch` posts its result back there. Each pending handler holds a shared
// pointer to the connection, so it lives exactly as long as something is still due.
template <class Stream>
class Connection final : public ConnectionBase, public std::enable_shared_from_this<Connection<Stream>> {
    static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;
    // What the connection is waiting for. `OnDeadline` and `OnShutdown` choose by it whether to
    // close, answer or leave things alone, so each step must set it before starting its operation.
    enum class Phase { Handshake, Idle, Reading, Handling, Writing, Lingering, Closed };

public:
    // The buffer's ceiling is the header limit plus the body limit plus 4096 bytes of room for
    // reads that run past the end of a request. The timer shares the stream's executor, so
    // deadlines and I/O handlers cannot overlap.
    template <class... StreamArgs>
    Connection(Front& front, std::string peer, std::string address, std::string countedAs, StreamArgs&&... stream)
        : ConnectionBase(front, std::move(peer), std::move(address), std::move(countedAs)),
          stream_(std::forward<StreamArgs>(stream)...),
          timer_(stream_.get_executor()),
          buffer_(front.config().maxHeaderBytes + front.config().maxBodyBytes + 4096) {}

    // Separate from the constructor because `shared_from_this` works only once a shared pointer
    // owns the object.
    void Start() {
        net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->Begin(); });
    }
    void Shutdown() override {
        net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->OnShutdown(); });
    }
    void ForceClose() override {
        net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->Close(); });
    }

private:
    const ServerConfig& config() const { return front_.config(); }
    auto& Socket() { return boost::beast::get_lowest_layer(stream_); }

    // One deadline covers the handshake and the first request together: `WaitForRequest` and
    // `StartReading` set a new one only when `served_` is above zero.
    void Begin() {
        // The first request, TLS handshake included, is due this long after the connection.
        SetDeadline(Steady::now() + std::chrono::seconds(config().requestTimeoutSeconds));
        if constexpr (kTls) {
            phase_ = Phase::Handshake;
            stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](ErrorCode ec) {
                if (ec) return self->Close();
                self->WaitForRequest();
            });
        } else {
            WaitForRequest();
        }
    }

    void WaitForRequest() {
        // A Beast parser reads a single message, so every request gets a fresh one with the limits
        // set again.
        parser_.emplace();
        // The limit is a 32-bit number. Without the clamp a setting of 4294967297 would wrap round
        // to 1 and refuse every request.
        parser_->header_limit(std::uint32_t(std::min<std::size_t>(config().maxHeaderBytes, UINT32_MAX)));
        parser_->body_limit(config().maxBodyBytes);
        // Must come before waiting on the socket: bytes already in the buffer would not make it
        // readable again, and the request would sit there until the idle deadline. It also
        // precedes the `stopping_` check, so a request already received is still read.
        if (buffer_.size() > 0) return StartReading();  // a pipelined request is already here
        if (stopping_) return Close();
        phase_ = Phase::Idle;
        if (served_ > 0) SetDeadline(Steady::now() + std::chrono::seconds(config().keepAliveSeconds));
        // The buffer is empty here, so this returns the memory a large previous request needed
        // before what may be a long idle wait.
        buffer_.shrink_to_fit();
        if constexpr (kTls) {
            // OpenSSL may already hold the request's bytes, so the socket alone cannot tell.
            stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this()](ErrorCode ec, std::size_t n) {
                self->buffer_.commit(n);
                if (ec) return self->Close();  // gone, or idle too long: nothing to answer
                self->StartReading();
            });
        } else {
            // Waits without a buffer: an idle connection costs a socket and a timer.
            Socket().async_wait(tcp::socket::wait_read, [self = this->shared_from_this()](ErrorCode ec) {
                if (ec) return self->Close();
                // Readable can also mean that the peer has closed. The header read then ends with
                // an error and `ReadFailed` closes without an answer.
                self->StartReading();
            });
        }
    }

    void StartReading() {
        phase_ = Phase::Reading;
        const auto now = Steady::now();
        // Header and body share this one deadline, and arriving bytes do not extend it.
        if (served_ > 0) SetDeadline(now + std::chrono::seconds(config().requestTimeoutSeconds));
        // Taking the earlier time means a stop can shorten the deadline but not prolong it.
        if (stopping_) SetDeadline(std::min(deadline_, now + std::chrono::seconds(config().stopGraceSeconds)));
        // Stops once the header is complete. Bytes read beyond it stay in `buffer_` for the body
        // or for the next request.
        http::async_read_header(stream_, buffer_, *parser_, [self = this->shared_from_this()](ErrorCode ec, std::size_t) {
            if (ec) return self->ReadFailed(ec);
            self->OnHeader();
        });
    }

    void OnHeader() {
        // Static because `async_write` refers to these bytes without copying them, and they must
        // last until it completes.
        static const std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        const auto& req = parser_->get();
        const std::string_view expect = req[http::field::expect];
        const auto lower = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; };
        // The size check comes first so that `equal` does not run past the 12 characters of
        // "100-continue". Case is ignored, so "100-Continue" counts too.
        const bool wantsContinue = expect.size() == 12 && std::equal(expect.begin(), expect.end(), "100-continue", lower);
        // The interim answer is sent only to a client still holding its body back: none is sent
        // when there is no body or when part of it has already arrived.
        if (!parser_->is_done() && wantsContinue && buffer_.size() == 0) {
            net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                             [self = this->shared_from_this()](ErrorCode ec, std::size_t) {
                                 if (ec) return self->Close();
                                 self->ReadBody();
                             });
            return;
        }
        ReadBody();
    }

    void ReadBody() {
        // True after the header alone when the request has no body, as with an ordinary GET.
        if (parser_->is_done()) return Dispatch();
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](ErrorCode ec, std::size_t) {
            if (ec) return self->ReadFailed(ec);
            self->Dispatch();
        });
    }

    // Decides whether a failed read deserves an answer. The order matters: our own time-out first,
    // then broken connections, then the limits, with malformed requests last.
    void ReadFailed(ErrorCode ec) {
        // `Close` makes a pending read fail, and its handler ends up here.
        if (phase_ == Phase::Closed) return;
        // `OnDeadline` cancels the read, which then reports a socket error. Tested later, it would
        // be taken for a broken connection and get no 408.
        if (timedOut_) return Fail(408, "request took too long");
        // end_of_stream is a close between requests. Any error outside Beast's HTTP category comes
        // from the socket or from TLS.
        if (ec == http::error::end_of_stream || ec.category() != http::make_error_code(http::error::end_of_stream).category()) {
            return Close();  // the connection broke: nobody to answer
        }
        // A full buffer is reported the same way for both parts of a request; whether the header
        // was complete tells 431 from 413.
        const bool headerDone = parser_->is_header_done();
        if (ec == http::error::header_limit || (ec == http::error::buffer_overflow && !headerDone)) {
            return Fail(431, "request headers too large");
        }
        if (ec == http::error::body_limit || ec == http::error::buffer_overflow) return Fail(413, "request too large");
        // The client may have closed only its sending side, so it can still read this answer.
        if (ec == http::error::partial_message) return Fail(400, "incomplete request");
        Fail(400, "bad request");
    }

    // Hands the complete request to a worker and leaves the strand free. No deadline runs during
    // this phase, as the client owes nothing until the answer is written.
    void Dispatch() {
        phase_ = Phase::Handling;
        CancelDeadline();
        timedOut_ = false;  // the request made it just in time
        ++served_;
        auto request = std::make_shared<Request>(parser_->release());
        parser_.reset();
        // `served_` already includes this request. The client's own wish, taken from its
        // Connection header and HTTP version, must agree as well.
        const bool keep = request->keep_alive() && served_ < kMaxRequestsPerConnection;
        // From here to the post below the code runs on a worker thread. It may use only `front_`,
        // `peer_`, `address_` and its own captures; reading `phase_` or `stopping_` here would
        // race with the strand.
        front_.workers().Post([self = this->shared_from_this(), request, keep] {
            const auto started = Steady::now();
            auto res = std::make_shared<Response>(self->front_.Answer(*request, self->peer_));
            res->keep_alive(keep);
            char took[32];
            std::snprintf(took, sizeof took, "%.1fms",
                          std::chrono::duration<double, std::milli>(Steady::now() - started).count());
            // Written before the answer is sent, so the time covers the handling and not the
            // delivery.
            self->front_.LogLine(self->address_, request->method_string(), request->target(), res->result_int(), took);
            net::post(self->stream_.get_executor(), [self, res] { self->Write(res, false); });
        });
    }

    // An answer of our own to a request that could not be read; the connection closes after it.
    void Fail(int status, const std::string& text) {
        std::string_view method, target;
        // A failure before the first byte leaves both views empty, which the log shows as "(bad
        // method)" and "(other path)".
        if (parser_ && parser_->got_some()) {
            method = parser_->get().method_string();
            target = parser_->get().target();
        }
        // Must come before `parser_.reset()`: `method` and `target` point into the parser's
        // message.
        front_.LogLine(address_, method, target, status, "-");
        // 11 is Beast's number for HTTP/1.1. It is fixed because the request's own version may not
        // have been parsed.
        auto res = std::make_shared<Response>(NewResponse(status, 11));
        res->body() = ErrorJson(text);
        res->keep_alive(false);
        res->prepare_payload();
        parser_.reset();
        Write(res, true);
    }

    // Sends the answer, then waits for the next request, closes, or lingers when `linger` is set.
    // Must run on the strand.
    void Write(const std::shared_ptr<Response>& res, bool linger) {
        // `ForceClose` may have closed the connection while the worker was still busy; the answer
        // is then dropped.
        if (phase_ == Phase::Closed) return;
        phase_ = Phase::Writing;
        // A stop may have come after `Dispatch` chose to keep the connection, so the choice is
        // corrected here.
        if (stopping_) res->keep_alive(false);
        // `async_write` refers to the message without owning it, so this member keeps it alive
        // until the handler runs.
        response_ = res;
        const auto now = Steady::now();
        auto due = now + std::chrono::seconds(config().requestTimeoutSeconds);
        // A client that was already too slow, or a stopping server, gets the shorter time. With a
        // request time-out of 30 and a grace of 5 the write has 5 seconds; with a grace of 0 it
        // still has 1.
        if (stopping_ || timedOut_) due = std::min(due, now + std::chrono::seconds(std::max(1, config().stopGraceSeconds)));
        SetDeadline(due);
        http::async_write(stream_, *response_, [self = this->shared_from_this(), linger](ErrorCode ec, std::size_t) {
            // Read before the reset on the next line, which may destroy the response.
            const bool keep = self->response_->keep_alive();
            self->response_.reset();
            if (ec) return self->Close();
            if (linger) return self->Linger();
            if (!keep) return self->Close();
            self->WaitForRequest();
        });
    }

    void Linger() {
        if (stopping_) return Close();
        phase_ = Phase::Lingering;
        // Ends our sending side, so the client sees the answer is complete while we go on reading.
        // A TLS connection skips this and only drains.
        if constexpr (!kTls) {
            ErrorCode ignored;
            Socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
        SetDeadline(Steady::now() + kLinger);
        buffer_.clear();
        Drain(0);
    }

    // Reads and discards until the client closes, the limit is passed or the deadline set in
    // `Linger` fires; that deadline is not renewed per read. The bytes are not committed to
    // `buffer_`, so each read reuses the same space and the buffer does not grow. With full reads
    // of 4096 bytes, 1024 of them just reach the limit and the 1025th passes it.
    void Drain(std::size_t dropped) {
        if (dropped > kMaxLingerBytes) return Close();
        stream_.async_read_some(buffer_.prepare(4096), [self = this->shared_from_this(), dropped](ErrorCode ec, std::size_t n) {
            if (ec) return self->Close();
            self->Drain(dropped + n);
        });
    }

    // Closes at once where no request is under way. A request being read or an answer being
    // written gets until the end of the grace, or its old deadline if that is earlier.
    void OnShutdown() {
        stopping_ = true;
        const auto graceEnd = Steady::now() + std::chrono::seconds(config().stopGraceSeconds);
        switch (phase_) {
            case Phase::Handshake:
            case Phase::Idle:
            case Phase::Lingering:
                return Close();
            case Phase::Reading:
            case Phase::Writing:
                return SetDeadline(std::min(deadline_, graceEnd));
            case Phase::Handling:  // the answer is written with Connection: close
            case Phase::Closed:
                return;
        }
    }

    // Replaces any earlier deadline. Moving the timer cancels a wait still pending, but a handler
    // already queued arrives without an error. The generation catches that: if deadline 4 has
    // expired and is queued when deadline 5 is set, its handler sees 5 and does nothing.
    void SetDeadline(Steady::time_point when) {
        deadline_ = when;
        const std::uint64_t generation = ++generation_;
        timer_.expires_at(when);
        timer_.async_wait([self = this->shared_from_this(), generation](ErrorCode ec) {
            if (!ec && generation == self->generation_) self->OnDeadline();
        });
    }

    void CancelDeadline() {
        // Needed besides `cancel`, which cannot recall a handler that is already queued.
        ++generation_;
        timer_.cancel();
    }

    void OnDeadline() {
        // Only a plain connection gets a 408. A TLS connection falls through and is closed without
        // an answer.
        if (phase_ == Phase::Reading && !kTls) {
            // Stop the read; its handler answers 408.
            timedOut_ = true;
            ErrorCode ignored;
            Socket().cancel(ignored);
            return;
        }
        if (phase_ != Phase::Handling) Close();
    }

    // May be called repeatedly. Closing the socket makes pending operations fail, and as their
    // handlers finish they release the shared pointers that keep this object alive.
    void Close() {
        if (phase_ == Phase::Closed) return;
        phase_ = Phase::Closed;
        // The timer's handler also holds a shared pointer. Left running, it would keep the
        // connection counted against the limits until the deadline.
        CancelDeadline();
        ErrorCode ignored;
        Socket().shutdown(tcp::socket::shutdown_both, ignored);
        Socket().close(ignored);
    }

    // Declared before the timer, which takes its executor from it during construction.
    Stream stream_;
    net::steady_timer timer_;
    boost::beast::flat_buffer buffer_;
    // Empty from `Dispatch` or `Fail` until the next `WaitForRequest`.
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<Response> response_;
    Phase phase_ = Phase::Idle;
    // Kept beside the timer so that a stop can take the earlier of this and the end of the grace.
    Steady::time_point deadline_{};
    std::uint64_t generation_ = 0;
    // Zero also means that the first request is still under the deadline set in `Begin`.
    int served_ = 0;
    bool timedOut_ = false;
    bool stopping_ = false;
};

bool Front::Bind(std::string* error) {
    if (Tls()) {
        try {
            tls_.emplace(ssl::context::tls_server);
            SSL_CTX* ctx = tls_->native_handle();
            SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
            SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
            // Applies to TLS 1.2 only; OpenSSL configures the suites of TLS 1.3 separately.
            if (SSL_CTX_set_cipher_list(ctx, kTls12Ciphers) != 1) throw std::runtime_error("ciphers");
            tls_->use_certificate_chain_file(config_.tlsCert);
            tls_->use_private_key_file(config_.tlsKey, ssl::context::pem);
            // Checks that the private key belongs to the certificate, so a mismatched pair fails
            // at start and not at the first handshake.
            if (SSL_CTX_check_private_key(ctx) != 1) throw std::runtime_error("key");
        } catch (const std::exception&) {
            // A context that is only partly set up must not stay: `OnAccept` and `Refuse` take its
            // presence to mean TLS.
            tls_.reset();
            if (error) *error = "cannot load the TLS certificate or key";
            return false;
        }
    }
    const auto fail = [&] {
        if (error) *error = "cannot listen on " + config_.host + ":" + std::to_string(config_.port);
        return false;
    };
    ErrorCode ec;
    tcp::resolver resolver(ioc_);
    const auto found = resolver.resolve(config_.host, std::to_string(config_.port),
                                        tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || found.empty()) return fail();
    // Only the first address is used, so a host name with several addresses listens on one of
    // them.
    const tcp::endpoint endpoint = *found.begin();
    acceptor_.open(endpoint.protocol(), ec);
    // Lets a restarted server bind while connections of the previous run are still in TIME_WAIT.
    // Each following step runs only if the one before it succeeded.
    if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(kBacklog, ec);
    if (ec) {
        // Leaves the acceptor closed, which is how `Run` recognises that there is nothing to
        // serve.
        acceptor_.close(ec);
        return fail();
    }
    port_ = acceptor_.local_endpoint(ec).port();
    return !ec;
}

// Serves until `Stop`, using the calling thread as one of the event loop threads. The workers stop
// after the loops have ended, and `finished_` is set last, since `Stop` takes it to mean that
// those threads are gone.
void Front::Run() {
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as `running_` is set: either this sees the stop, or `Stop`
        // sees a running server and shuts it down. Without the lock a stop arriving here could be
        // lost.
        if (stopping_ || !acceptor_.is_open()) {
            finished_ = true;
            changed_.notify_all();
            return;
        }
        running_ = true;
        if (config_.purgeIntervalSeconds > 0) janitor_ = std::thread([this] { Janitor(); });
    }
    workers_.Start(std::max<std::size_t>(1, config_.threads));
    work_.emplace(ioc_.get_executor());
    net::post(acceptor_.get_executor(), [this] { Accept(); });
    // `hardware_concurrency` may return 0, which becomes 1. With 8 cores there are 4 loops: three
    // extra threads and this one.
    const unsigned loops = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> extra;
    for (unsigned i = 1; i < loops; ++i) extra.emplace_back([this] { ioc_.run(); });
    ioc_.run();
    for (auto& t : extra) t.join();
    workers_.Stop();
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

// The first caller shuts the server down in steps: no new connections, a grace for open ones, a
// forced close, then the end of the loop. Later callers only wait for `finished_`.
void Front::Stop() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
    // `Run` has not started. `stopping_` is set by now, so a later `Run` returns at once.
    if (!running_) return;
    if (!shuttingDown_) {
        shuttingDown_ = true;
        // Released during the wait for connections, because the janitor needs this mutex to wake
        // and leave.
        lock.unlock();
        // Posted to the acceptor's strand, where `OnAccept` uses the same objects. Cancelling the
        // pause keeps a pending retry from accepting again.
        net::post(acceptor_.get_executor(), [this] {
            ErrorCode ignored;
            acceptor_.close(ignored);
            acceptPause_.cancel();
        });
        Broadcast(&ConnectionBase::Shutdown);
        // One second more than the connections' own grace, so that their deadlines fire first. A
        // grace of 5 waits up to 6000 ms.
        const auto grace = std::chrono::milliseconds(1000 * config_.stopGraceSeconds + 1000);
        if (!WaitForNoConnections(grace)) {
            Broadcast(&ConnectionBase::ForceClose);
            WaitForNoConnections(std::chrono::seconds(2));
        }
        work_.reset();
        // Makes `run()` return even if handlers are still pending; those are destroyed together
        // with `ioc_`.
        ioc_.stop();
        lock.lock();
    }
    changed_.wait(lock, [&] { return finished_; });
    if (janitor_.joinable()) {
        // The janitor locks `mutex_` again on its way out, so joining it with the lock held would
        // deadlock.
        lock.unlock();
        janitor_.join();
    }
}

// Each accepted socket gets a strand of its own: handlers of one connection run one after another,
// while different connections run in parallel.
void Front::Accept() {
    acceptor_.async_accept(net::make_strand(ioc_),
                           [this](ErrorCode ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
}

void Front::OnAccept(ErrorCode ec, tcp::socket socket) {
    // The one way out without another accept pending or planned; it ends the chain during a stop.
    if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
        // Out of descriptors, most likely: try again shortly rather than spin.
        acceptPause_.expires_after(std::chrono::milliseconds(50));
        acceptPause_.async_wait([this](ErrorCode e) {
            if (!e) Accept();
        });
        return;
    }
    // The peer may already be gone, in which case the socket has no remote address and is closed
    // below without taking a slot.
    ErrorCode peerError;
    const tcp::endpoint peer = socket.remote_endpoint(peerError);
    const std::string address = peerError ? std::string() : NormaliseAddress(peer.address().to_string());
    const bool trusted = std::find(config_.trustedProxies.begin(), config_.trustedProxies.end(), address) !=
                         config_.trustedProxies.end();
    // Many clients arrive through one proxy address, so a trusted proxy is held to the total limit
    // only.
    const std::string countedAs = trusted ? std::string() : address;
    const std::string peerText = peerError ? std::string() : peer.address().to_string();
    if (peerError || stopping_) {
        ErrorCode ignored;
        socket.close(ignored);
    } else if (!Admit(countedAs)) {
        Refuse(socket);
        // Said now and then, so that an operator sees the limits bite without a line per refusal.
        ++refused_;
        const auto now = Steady::now();
        // After a line has been written, 39 refusals in the next ten seconds stay silent, and the
        // first one after that reports 40.
        if (now - lastRefusalLine_ >= std::chrono::seconds(10)) {
            log_.Line("refused " + std::to_string(refused_) +
                      " connections over --max-connections or --max-connections-per-address");
            refused_ = 0;
            lastRefusalLine_ = now;
        }
    } else {
        ErrorCode ignored;
        // Sends small answers at once instead of holding them back to be merged with later data.
        socket.set_option(tcp::no_delay(true), ignored);
        if (tls_) {
            auto c = std::make_shared<Connection<ssl::stream<tcp::socket>>>(*this, peerText, address, countedAs,
                                                                             std::move(socket), *tls_);
            // Enlisted before it starts, so that a stop can reach the connection from its first
            // step on.
            Enlist(c);
            c->Start();
        } else {
            auto c = std::make_shared<Connection<tcp::socket>>(*this, peerText, address, countedAs, std::move(socket));
            Enlist(c);
            c->Start();
        }
    }
    Accept();
}

// Takes a slot in the total and, for a counted address, in its own count. Both limits are tested
// before anything is raised, so a refusal leaves nothing to undo.
bool Front::Admit(const std::string& countedAs) {
    std::lock_guard lock(connectionsMutex_);
    if (open_ >= config_.maxConnections) return false;
    if (!countedAs.empty() && config_.maxConnectionsPerAddress > 0) {
        // Creates the entry at zero if it is missing. Since the limit is above zero here, a new
        // entry is not refused and no empty one stays behind.
        std::size_t& n = perAddress_[countedAs];
        if (n >= config_.maxConnectionsPerAddress) return false;
        ++n;
    }
    ++open_;
    return true;
}

void Front::Enlist(const std::shared_ptr<ConnectionBase>& c) {
    std::lock_guard lock(connectionsMutex_);
    c->entry_ = connections_.insert(connections_.end(), c);
    c->enlisted_ = true;
}

// The counterpart of `Admit`, called from the destructor of the connection. The total falls even
// for a connection that was not enlisted, because its slot was taken before it was built.
void Front::Leave(ConnectionBase& c) {
    std::lock_guard lock(connectionsMutex_);
    if (c.enlisted_) connections_.erase(c.entry_);
    --open_;
    if (!c.countedAs_.empty() && config_.maxConnectionsPerAddress > 0) {
        auto it = perAddress_.find(c.countedAs_);
        // Removing an address at zero keeps the map no larger than the number of open connections.
        if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    }
    connectionsChanged_.notify_all();
}

// Over a connection limit: told to come back, without reading its request. TLS ones are just
// closed, since a plain answer would mean nothing to them.
void Front::Refuse(tcp::socket& socket) {
    ErrorCode ignored;
    if (!tls_) {
        static const std::string body = ErrorJson("too many connections, try again");
        static const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + std::string(kJson) +
                                          "\r\nRetry-After: 1\r\nConnection: close\r\nContent-Length: " +
                                          std::to_string(body.size()) + "\r\n\r\n" + body;
        // This runs on the acceptor's strand: a blocking write to a client that does not read
        // would hold up all new connections.
        socket.non_blocking(true, ignored);
        socket.write_some(net::buffer(answer), ignored);
        socket.shutdown(tcp::socket::shutdown_both, ignored);
    }
    socket.close(ignored);
}

// Calls `what` on every connection still alive. The pointers are collected under the lock and used
// after it is released: dropping the last one runs `Leave`, which takes the same mutex and would
// deadlock.
void Front::Broadcast(void (ConnectionBase::*what)()) {
    std::vector<std::shared_ptr<ConnectionBase>> all;
    {
        std::lock_guard lock(connectionsMutex_);
        for (const auto& weak : connections_) {
            if (auto c = weak.lock()) all.push_back(std::move(c));
        }
    }
    for (const auto& c : all) ((*c).*what)();
}

// Returns whether all connections were gone within the limit. It waits for the objects to be
// destroyed, not just for their sockets to close.
bool Front::WaitForNoConnections(std::chrono::milliseconds limit) {
    std::unique_lock lock(connectionsMutex_);
    return connectionsChanged_.wait_for(lock, limit, [&] { return open_ == 0; });
}

void Front::LogLine(const std::string& address, std::string_view method, std::string_view target, int status,
                    const std::string& took) {
    if (!config_.accessLog) return;
    // A line without a known address reads "- GET /healthz 200 0.4ms". The query is cut off before
    // the path is logged.
    log_.Line((address.empty() ? std::string("-") : address) + " " + LoggableMethod(method) + " " +
              LoggablePath(PathOf(target)) + " " + std::to_string(status) + " " + took);
}

// Turns each outcome, exceptions included, into a complete response. Several workers may run it at
// once, so it keeps its state in local variables.
Response Front::Answer(const Request& req, const std::string& peer) {
    const std::string_view path = PathOf(req.target());
    const auto method = req.method();
    Response res = NewResponse(200, req.version());
    const auto error = [&](int status, const std::string& text) {
        res.result(unsigned(status));
        res.body() = ErrorJson(text);
    };
    try {
        if (path == "/healthz") {
            if (method == http::verb::get || method == http::verb::head) {
                const Reply r = service_.Health();
                res.result(unsigned(r.status));
                res.body() = r.body;
                if (r.retryAfter > 0) res.set(http::field::retry_after, std::to_string(r.retryAfter));
            } else {
                res.set(http::field::allow, "GET, HEAD");
                error(405, "method not allowed");
            }
        } else if (const auto route = RouteForPath(path)) {
            if (method == http::verb::post) {
                Serve(*route, req, peer, res);
            } else {
                res.set(http::field::allow, "POST");
                error(405, "method not allowed");
            }
        } else {
            error(404, "no such path");
        }
    } catch (const std::exception& e) {
        log_.Line("internal error on " + LoggablePath(path) + ": " + e.what());
        // Starts afresh so that no header or body set before the exception is sent. Its text goes
        // to the log, not to the client.
        res = NewResponse(500, req.version());
        res.body() = ErrorJson("internal error");
    }
    res.prepare_payload();
    if (method == http::verb::head) res.body().clear();  // Content-Length still tells the size
    return res;
}

void Front::Serve(Route route, const Request& req, const std::string& peer, Response& res) {
    // The lookups below yield a single value per name, so a second one would be ignored silently;
    // the request is refused instead.
    if (req.count(http::field::authorization) > 1 || req.count(http::field::content_type) > 1) {
        res.result(400u);
        res.body() = ErrorJson("repeated header");
        return;
    }
    // Every X-Forwarded-For line is one list: a proxy may add its own line below the client's.
    std::string forwardedFor;
    for (auto [it, end] = req.equal_range("X-Forwarded-For"); it != end; ++it) {
        if (!forwardedFor.empty()) forwardedFor += ", ";
        forwardedFor += std::string(it->value());
    }
    Incoming in;
    in.route = route;
    in.contentType = req[http::field::content_type];
    in.authorization = req[http::field::authorization];
    in.body = req.body();
    // Takes the peer as the socket gave it, the joined list and the trusted proxies, and so
    // decides which address the service sees.
    in.clientAddress = ClientAddress(peer, forwardedFor, config_.trustedProxies);
    const Reply r = service_.Handle(in);
    res.result(unsigned(r.status));
    res.body() = r.body;
    if (r.retryAfter > 0) res.set(http::field::retry_after, std::to_string(r.retryAfter));
    if (r.challenge) res.set(http::field::www_authenticate, "Bearer");
}

// Purges at a fixed pause until the stop. The first purge comes after one full interval, not at
// the start.
void Front::Janitor() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Returns true as soon as a stop is signalled and false when the interval has passed, so a
        // long interval does not delay stopping.
        if (changed_.wait_for(lock, std::chrono::seconds(config_.purgeIntervalSeconds), [&] { return bool(stopping_); })) {
            break;
        }
        // `Purge` runs without the lock, so that `Stop` can set its flag meanwhile.
        lock.unlock();
        service_.Purge();
        lock.lock();
    }
}

}  // namespace

struct GameServer::Impl : Front {
    using Front::Front;
};

GameServer::GameServer(const ServerConfig& config, GameService& service, Log& log)
    : impl_(std::make_unique<Impl>(config, service, log)) {}

// Defined here, where `Impl` is complete, as `unique_ptr` needs in order to delete it. Destruction
// goes through `~Front` and so waits for a running server to stop.
GameServer::~GameServer() = default;

bool GameServer::Bind(std::string* error) { return impl_->Bind(error); }
int GameServer::Port() const { return impl_->Port(); }
bool GameServer::Tls() const { return impl_->Tls(); }
void GameServer::Run() { impl_->Run(); }
void GameServer::Stop() { impl_->Stop(); }

}  // namespace gameserver
