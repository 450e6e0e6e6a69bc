#include "platform/desktop/CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/MainThread.h"

namespace engine {

namespace {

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
    MainThread::Promise();
    // The thread owns copies of everything it uses, so it may outlive the client.
    std::thread([post, url, headers, body, done = std::move(done), timeout = timeout_, inFlight = inFlight_]() mutable {
        HttpResponse r = Perform(post, url, headers, body, timeout);
        MainThread::PostPromised([done = std::move(done), r = std::move(r)]() mutable {
            if (done) done(std::move(r));
        });
        std::lock_guard lock(inFlight->mutex);
        if (--inFlight->count == 0) inFlight->idle.notify_all();
    }).detach();
}

}  // namespace engine
