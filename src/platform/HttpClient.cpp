#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/MainThread.h"

namespace engine {

namespace {

HttpClient* g_current = nullptr;

// Answers larger than this are cut off as failures; the game's answers are a few KB.
constexpr std::size_t kMaxBody = 8 << 20;

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (body->size() + n > kMaxBody) return 0;  // makes curl fail the transfer
    body->append(data, n);
    return n;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse Perform(bool post, const std::string& url, const HttpHeaders& headers, const std::string& body,
                     std::chrono::milliseconds timeout) {
    HttpResponse r;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "curl_easy_init failed";
        return r;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* list = nullptr;
    bool hasContentType = false;
    for (const auto& [name, value] : headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        hasContentType = hasContentType || lower == "content-type";
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    if (post && !hasContentType) {
        list = curl_slist_append(list, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    }
    // No "100 Continue" round trip for larger bodies.
    list = curl_slist_append(list, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required with threads
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::min<long long>(timeout.count(), 5000)));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    if (post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        r.answered = true;
        r.status = int(status);
    } else {
        r.body.clear();
        r.error = std::string(curl_easy_strerror(rc)) + (errorText[0] ? std::string(": ") + errorText : "");
    }
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return r;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += UrlEncode(name) + "=" + UrlEncode(value);
    }
    return out;
}

HttpClient& HttpClient::Current() {
    if (g_current) return *g_current;
    static CurlHttpClient desktop;
    return desktop;
}

void HttpClient::SetCurrent(HttpClient* c) { g_current = c; }

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds timeout)
    : timeout_(timeout), inFlight_(std::make_shared<InFlight>()) {
    GlobalInit();
}

CurlHttpClient::~CurlHttpClient() {
    std::unique_lock lock(inFlight_->mutex);
    inFlight_->idle.wait_for(lock, timeout_ + std::chrono::seconds(1), [&] { return inFlight_->count == 0; });
}

void CurlHttpClient::Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody, Done done) {
    Start(true, url, headers, formBody, std::move(done));
}

void CurlHttpClient::Get(const std::string& url, const HttpHeaders& headers, Done done) {
    Start(false, url, headers, {}, std::move(done));
}

void CurlHttpClient::Start(bool post, const std::string& url, const HttpHeaders& headers, const std::string& body,
                           Done done) {
    {
        std::lock_guard lock(inFlight_->mutex);
        ++inFlight_->count;
    }
    // The thread owns copies of everything it uses, so it may outlive the client.
    std::thread([post, url, headers, body, done = std::move(done), timeout = timeout_, inFlight = inFlight_]() mutable {
        HttpResponse r = Perform(post, url, headers, body, timeout);
        MainThread::Post([done = std::move(done), r = std::move(r)]() mutable {
            if (done) done(std::move(r));
        });
        std::lock_guard lock(inFlight->mutex);
        if (--inFlight->count == 0) inFlight->idle.notify_all();
    }).detach();
}

void ScriptedHttpClient::Post(const std::string& url, const HttpHeaders& headers, const std::string& formBody,
                              Done done) {
    Handle({"POST", url, headers, formBody}, std::move(done));
}

void ScriptedHttpClient::Get(const std::string& url, const HttpHeaders& headers, Done done) {
    Handle({"GET", url, headers, {}}, std::move(done));
}

void ScriptedHttpClient::Handle(Request r, Done done) {
    std::string url = r.url;
    requests_.push_back(std::move(r));
    for (const std::string& key : {url, std::string("*")}) {
        auto it = answers_.find(key);
        if (it == answers_.end() || it->second.empty()) continue;
        HttpResponse answer = std::move(it->second.front());
        it->second.pop_front();
        MainThread::Post([done = std::move(done), answer = std::move(answer)]() mutable {
            if (done) done(std::move(answer));
        });
        return;
    }
    waiting_.emplace_back(url, std::move(done));
}

void ScriptedHttpClient::Answer(const std::string& url, int status, std::string body) {
    Queue(url, {true, status, std::move(body), {}});
}

void ScriptedHttpClient::NoAnswer(const std::string& url, std::string error) {
    Queue(url, {false, 0, {}, std::move(error)});
}

void ScriptedHttpClient::Queue(const std::string& url, HttpResponse response) {
    answers_[url].push_back(std::move(response));
}

bool ScriptedHttpClient::RespondNext(const std::string& url, HttpResponse response) {
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& w) { return w.first == url; });
    if (it == waiting_.end()) return false;
    Done done = std::move(it->second);
    waiting_.erase(it);
    MainThread::Post([done = std::move(done), response = std::move(response)]() mutable {
        if (done) done(std::move(response));
    });
    return true;
}

std::size_t ScriptedHttpClient::Waiting() const { return waiting_.size(); }

}  // namespace engine
