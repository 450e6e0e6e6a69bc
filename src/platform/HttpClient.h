#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    // False when no answer came at all (no connection, timeout); status and body are then empty
    // and error says why. True for every status the server sent, failures included.
    bool answered = false;
    int status = 0;
    std::string body;
    std::string error;

    bool Ok() const { return answered && status >= 200 && status < 300; }
};

// A request as a test double saw it.
struct HttpRequest {
    std::string method;  // "POST" or "GET"
    std::string url;
    HttpHeaders headers;
    std::string body;
};

// Percent-encoding of one form field name or value (UTF-8 bytes; space as "+").
std::string UrlEncode(std::string_view text);
// "a=1&b=two+words" in the order given.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// HTTP requests that never block the caller. `done` runs on the main thread, from the
// main-thread queue, exactly once per request.
class HttpClient {
public:
    using Done = std::function<void(HttpResponse)>;

    virtual ~HttpClient() = default;
    // formBody is UTF-8, application/x-www-form-urlencoded (see FormEncode).
    virtual void Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody, Done done) = 0;
    virtual void Get(const std::string& url, const HttpHeaders& headers, Done done) = 0;

    // The client game code uses; one that answers nothing until the app or a test sets another.
    static HttpClient& Current();
    static void SetCurrent(HttpClient* c);
};

// Records what it was asked and answers nothing, as a machine without a network would: what game
// code talks to when no client was wired (tests, and runs offline on purpose).
class OfflineHttpClient : public HttpClient {
public:
    using Request = HttpRequest;
    void Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody, Done done) override;
    void Get(const std::string& url, const HttpHeaders& headers, Done done) override;
    const std::vector<Request>& Requests() const { return requests_; }

private:
    void Handle(Request r, Done done);
    std::vector<Request> requests_;
};

// A scripted peer for tests. Answers queued for a URL are used in order, one per request; a
// request with nothing queued waits until RespondNext(). Answers go through the main-thread
// queue, as the desktop client's do.
class ScriptedHttpClient : public HttpClient {
public:
    using Request = HttpRequest;

    void Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody, Done done) override;
    void Get(const std::string& url, const HttpHeaders& headers, Done done) override;

    // Queues an answer for the next request to url ("*" matches any url with nothing queued).
    void Answer(const std::string& url, int status, std::string body);
    void NoAnswer(const std::string& url, std::string error = "no connection");
    void Queue(const std::string& url, HttpResponse response);

    // Answers the oldest request still waiting for url; false when none waits.
    bool RespondNext(const std::string& url, HttpResponse response);
    std::size_t Waiting() const;

    const std::vector<Request>& Requests() const { return requests_; }
    void ClearRequests() { requests_.clear(); }

private:
    void Handle(Request r, Done done);

    std::vector<Request> requests_;
    std::map<std::string, std::deque<HttpResponse>> answers_;
    std::vector<std::pair<std::string, Done>> waiting_;
};

}  // namespace engine
