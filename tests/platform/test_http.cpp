/*
 * Exercises form encoding, the curl client, the scripted client and the main-thread queue through
 * which both clients deliver. A request's callback runs only when MainThread::Drain is called, so
 * the tests play the frame loop themselves: Await drains repeatedly for the curl client, while the
 * scripted tests drain by hand at exact points. The curl client meets a closed port and, where
 * httplib is linked, a server running on a thread of this same process. Callbacks write into
 * locals of the test, so those locals have to live until the answer has been drained.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/desktop/CurlHttpClient.h"
#include "platform/MainThread.h"

// Debian builds cpp-httplib as a shared library; the local-server tests need it linked (the build
// defines SUDOKU_HAVE_HTTPLIB when it does).
#ifdef SUDOKU_HAVE_HTTPLIB
#include <httplib.h>
#endif

using namespace std::chrono_literals;
using engine::HttpResponse;

TEST(Http, FormEncoding) {
    // Encoding works on UTF-8 bytes, so é becomes the two escapes C3 and A9. A space turns into a
    // plus, and the tilde stays as it is.
    EXPECT_EQ(engine::UrlEncode("a b&c=d/é~"), "a+b%26c%3Dd%2F%C3%A9~");
    // Fields keep the order they are given in, and the equals and ampersand signs that join them
    // stay unescaped.
    EXPECT_EQ(engine::FormEncode({{"name", "Игрок 1"}, {"id", "42"}}), "name=%D0%98%D0%B3%D1%80%D0%BE%D0%BA+1&id=42");
    EXPECT_EQ(engine::FormEncode({}), "");
}

namespace {

// Runs frames (drains of the main-thread queue) until the answer arrives, and checks it came on
// this thread.
HttpResponse Await(std::optional<HttpResponse>& slot, std::thread::id& deliveredOn) {
    // The limit turns a lost answer into a failed check instead of a hang. It is longer than the
    // time-out of the clients whose answers are awaited with a short one, such as 2 s.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!slot && std::chrono::steady_clock::now() < deadline) {
        engine::MainThread::Drain();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(slot) << "no answer delivered";
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
    // After a timed-out wait the slot is empty, and an empty response lets the caller's remaining
    // checks run without reading a missing value.
    return slot.value_or(HttpResponse{});
}

}  // namespace

TEST(Http, NoServerIsNoAnswer) {
    // A port that was just free: nothing listens there, so the connection is refused.
    int port = 0;
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in addr{};
        // The port stays 0 from the braces, which asks the system to choose a free one at bind;
        // getsockname then reads back the choice.
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
        port = ntohs(addr.sin_port);
        close(fd);
    }
    engine::CurlHttpClient client(2s);
    std::optional<HttpResponse> got;
    std::thread::id on;
    client.Post("http://127.0.0.1:" + std::to_string(port) + "/login", {}, "id=1",
                [&](HttpResponse r) { on = std::this_thread::get_id(), got = std::move(r); });
    HttpResponse r = Await(got, on);
    // No answer is distinct from a bad one: the status stays 0 and the reason is in the error,
    // whereas a 404 counts as answered.
    EXPECT_FALSE(r.answered);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
}

#ifdef SUDOKU_HAVE_HTTPLIB

namespace {

// A server on 127.0.0.1 for the length of one test.
class LocalServer {
public:
    // Order matters: handlers are registered before the listener starts, and the port is bound
    // here so that Url is valid once the constructor ends. The final wait keeps a test from using
    // the server, or stopping it, before it runs.
    LocalServer() {
        // Echoes what arrived, with the raw body beside the decoded name field, so one reply shows
        // both the encoding and how a server reads it.
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            std::string reply = "body=" + req.body + ";type=" + req.get_header_value("Content-Type") +
                                ";token=" + req.get_header_value("X-Token") + ";name=" + req.get_param_value("name");
            res.set_content(reply, "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("{\"error\":\"no such player\"}", "application/json");
        });
        // Its 700 ms outlast the 200 ms client but stay well within the 5 s one.
        server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(700ms);
            res.set_content("late", "text/plain");
        });
        // Answers when the test lets it, or after 3 s.
        server_.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // The flag is checked before and during the wait, so a Release that came earlier still
            // counts and a spurious wake-up does not end it.
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, 3s, [this] { return release_; });
            res.set_content("at last", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    // Release comes first so that a handler held in /hang can return at once; otherwise shutting
    // down could wait out its 3 s. The join is required, since destroying a joinable std::thread
    // ends the program.
    ~LocalServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    void Release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Guards release_, which the test thread sets and a handler thread reads.
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

}  // namespace

TEST(Http, DesktopClientAgainstLocalServer) {
    // Declared before the clients, so it is destroyed after them and is still up while they shut
    // down.
    LocalServer server;
    engine::CurlHttpClient client(5s);
    std::thread::id on;

    std::optional<HttpResponse> posted;
    client.Post(server.Url("/echo"), {{"X-Token", "abc"}}, engine::FormEncode({{"name", "Игрок"}}),
                [&](HttpResponse r) { on = std::this_thread::get_id(), posted = std::move(r); });
    // Nothing arrives before the main thread drains its queue.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(posted);
    HttpResponse r = Await(posted, on);
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.Ok());
    // The body is still percent-encoded, while the name field comes back decoded, which shows that
    // the content type made the server parse it as a form.
    EXPECT_EQ(r.body,
              "body=name=%D0%98%D0%B3%D1%80%D0%BE%D0%BA;type=application/x-www-form-urlencoded; charset=utf-8;"
              "token=abc;name=Игрок");

    std::optional<HttpResponse> failed;
    client.Get(server.Url("/missing"), {}, [&](HttpResponse r) { on = std::this_thread::get_id(), failed = std::move(r); });
    r = Await(failed, on);
    // An error status is still an answer: only Ok turns false, and the server's body is kept for
    // the caller.
    EXPECT_TRUE(r.answered);
    EXPECT_EQ(r.status, 404);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.body, "{\"error\":\"no such player\"}");

    // Past the timeout counts as no answer.
    engine::CurlHttpClient impatient(200ms);
    std::optional<HttpResponse> late;
    impatient.Get(server.Url("/slow"), {}, [&](HttpResponse r) { on = std::this_thread::get_id(), late = std::move(r); });
    r = Await(late, on);
    EXPECT_FALSE(r.answered);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.error.empty());
}

// The end of the run (the client going away) waits a moment for a request to a server that does
// not answer, not its whole time-out, and the request counts as unanswered.
TEST(Http, TheEndOfTheRunGivesASlowServerOnlyAMoment) {
    LocalServer server;
    // These outlive the client's block because the callback is drained only after the client is
    // gone.
    std::optional<HttpResponse> got;
    std::thread::id on;
    const auto before = std::chrono::steady_clock::now();
    {
        engine::CurlHttpClient client(10s);
        client.Get(server.Url("/hang"), {}, [&](HttpResponse r) { on = std::this_thread::get_id(), got = std::move(r); });
        // Gives the request time to reach the handler, so the client is destroyed with it in
        // flight.
        std::this_thread::sleep_for(100ms);
    }
    // The bound is this 100 ms sleep plus the grace period, with 500 ms to spare for a slow
    // machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms + engine::CurlHttpClient::kQuitGrace + 500ms);
    HttpResponse r = Await(got, on);
    EXPECT_FALSE(r.answered);
    EXPECT_NE(r.error.find("quitting"), std::string::npos) << r.error;
}

#else

// Has the same name as the real test, so a build without the library reports it as skipped rather
// than leaving it out.
TEST(Http, DesktopClientAgainstLocalServer) {
    GTEST_SKIP() << "cpp-httplib is not linked into this test program (SUDOKU_HAVE_HTTPLIB unset)";
}

#endif

TEST(Http, ScriptedPeerAnswersInOrderAndRecords) {
    engine::ScriptedHttpClient peer;
    // Answers for one address are used up in the order they were added: day=3 gets the 200, day=4
    // the 500.
    peer.Answer("http://srv/getTop", 200, "[1]");
    peer.Answer("http://srv/getTop", 500, "oops");
    // The wildcard serves one request. The GET for /time takes it, so /held finds nothing scripted
    // and stays waiting.
    peer.NoAnswer("*");

    std::vector<HttpResponse> got;
    auto keep = [&](HttpResponse r) { got.push_back(std::move(r)); };
    peer.Post("http://srv/getTop", {{"A", "b"}}, "day=3", keep);
    peer.Post("http://srv/getTop", {}, "day=4", keep);
    peer.Get("http://srv/time", {}, keep);
    peer.Get("http://srv/held", {}, keep);
    EXPECT_TRUE(got.empty());  // delivered through the main-thread queue
    engine::MainThread::Drain();
    // Four requests were sent, but the one for /held has no answer yet.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].body, "[1]");
    EXPECT_EQ(got[1].status, 500);
    EXPECT_TRUE(got[1].answered);
    EXPECT_FALSE(got[2].answered);

    EXPECT_EQ(peer.Waiting(), 1u);
    // Answering an address nobody waits on returns false and leaves the waiting request alone.
    EXPECT_FALSE(peer.RespondNext("http://srv/other", {true, 200, "x", {}}));
    EXPECT_TRUE(peer.RespondNext("http://srv/held", {true, 200, "now", {}}));
    engine::MainThread::Drain();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3].body, "now");

    // Requests are recorded as they are sent, whether answered or not, so /held is already the
    // fourth.
    ASSERT_EQ(peer.Requests().size(), 4u);
    EXPECT_EQ(peer.Requests()[0].method, "POST");
    EXPECT_EQ(peer.Requests()[0].body, "day=3");
    EXPECT_EQ(peer.Requests()[0].headers, (engine::HttpHeaders{{"A", "b"}}));
    EXPECT_EQ(peer.Requests()[3].method, "GET");
}

TEST(MainThread, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    // Clears anything left in the queue, since the counts below must cover this test's work alone.
    engine::MainThread::Drain();
    std::vector<int> order;
    engine::MainThread::Post([&] {
        order.push_back(1);
        // Posted while the first batch runs, so it falls to the next Drain; work that keeps
        // reposting itself therefore cannot trap a single call.
        engine::MainThread::Post([&] { order.push_back(3); });
    });
    // Posting works from another thread, and joining at once puts 2 behind 1 in the queue before
    // any drain.
    std::thread([&] { engine::MainThread::Post([&] { order.push_back(2); }); }).join();
    // Drain returns how many items it ran: 1 and 2 now, the nested 3 on the next call.
    EXPECT_EQ(engine::MainThread::Drain(), 2u);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(engine::MainThread::Drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}
