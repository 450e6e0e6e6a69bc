/*
 * Sends HTTP GET and POST requests with libcurl, each on a detached thread of its own, and passes
 * the response to the caller's callback through MainThread. Post and Get both lead to Start, which
 * counts the request and starts the thread; there Perform sets up the request and Transfer drives
 * it to its end. The client and its threads share one InFlight record, whose count, flag and list
 * of transfers are used under its mutex. The destructor works through that record: it waits for
 * the count to reach zero, then wakes what is left so that it breaks off.
 */
#include "platform/desktop/CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>

#include "platform/MainThread.h"

namespace engine {

namespace {

// Answers larger than this are cut off as failures; the game's answers are a few KB.
constexpr std::size_t kMaxBody = 8 << 20;

// libcurl calls this once per piece of the answer, after any decompression, so the limit applies
// to the unpacked size. It is checked before appending, and the body never grows past it.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (body->size() + n > kMaxBody) return 0;  // makes curl fail the transfer
    body->append(data, n);
    return n;
}

// libcurl and the 30-odd libraries behind it (TLS, Kerberos, LDAP...) load on the first request,
// on its worker thread, rather than with the program: most runs never reach the network, and
// start-up need not wait for any of them.
struct Curl {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    std::string error;  // why it could not be loaded
};

template <class F>
bool Bind(void* lib, F& f, const char* name) {
    // On failure the pointer is left null and the result is false, which stops the && chain in
    // Library at the first missing function.
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

const Curl& Library() {
    static Curl curl;
    static std::once_flag once;
    // Requests that start together wait here until one of them has loaded the library, so none
    // sees a half-filled table.
    std::call_once(once, [] {
        // Never unloaded: libcurl keeps global state for the life of the process.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            curl.error = std::string("cannot load libcurl: ") + (why ? why : "unknown error");
            return;
        }
        bool ok = Bind(lib, curl.global_init, "curl_global_init") && Bind(lib, curl.easy_init, "curl_easy_init") &&
                  Bind(lib, curl.easy_setopt, "curl_easy_setopt") &&
                  Bind(lib, curl.easy_getinfo, "curl_easy_getinfo") &&
                  Bind(lib, curl.easy_strerror, "curl_easy_strerror") &&
                  Bind(lib, curl.easy_cleanup, "curl_easy_cleanup") &&
                  Bind(lib, curl.slist_append, "curl_slist_append") &&
                  Bind(lib, curl.slist_free_all, "curl_slist_free_all") && Bind(lib, curl.multi_init, "curl_multi_init") &&
                  Bind(lib, curl.multi_add_handle, "curl_multi_add_handle") &&
                  Bind(lib, curl.multi_remove_handle, "curl_multi_remove_handle") &&
                  Bind(lib, curl.multi_perform, "curl_multi_perform") && Bind(lib, curl.multi_poll, "curl_multi_poll") &&
                  Bind(lib, curl.multi_wakeup, "curl_multi_wakeup") &&
                  Bind(lib, curl.multi_info_read, "curl_multi_info_read") &&
                  Bind(lib, curl.multi_cleanup, "curl_multi_cleanup");
        if (!ok) {
            curl.error = "libcurl lacks a function this game uses";
            // Perform takes a null easy_init as the sign that the library cannot be used. It may
            // have been found before a later name was missing, so it is cleared here.
            curl.easy_init = nullptr;
            return;
        }
        // This has to come before any handle is made, and inside call_once it runs once, with no
        // other request in libcurl yet.
        curl.global_init(CURL_GLOBAL_DEFAULT);
    });
    return curl;
}

// Runs one transfer on its own multi handle, so that the client can wake it and break it off.
CURLcode Transfer(const Curl& lib, CURL* curl, const std::shared_ptr<CurlHttpClient::InFlight>& inFlight) {
    CURLM* multi = lib.multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    lib.multi_add_handle(multi, curl);
    {
        // From here on the destructor can find this transfer and wake it.
        std::lock_guard lock(inFlight->mutex);
        inFlight->transfers.push_back(multi);
    }
    CURLcode rc = CURLE_OK;
    for (;;) {
        int running = 0;
        if (lib.multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        // No running transfer means this one has ended, well or badly; its own result comes only
        // from the message queue.
        if (running == 0) {
            int left = 0;
            while (CURLMsg* m = lib.multi_info_read(multi, &left))
                if (m->msg == CURLMSG_DONE) rc = m->data.result;
            break;
        }
        {
            // The flag is read after the handle is listed and before each wait. If it was set
            // before the listing, it is seen here; if set later, the wakeup ends the wait. The
            // lock is released before polling, or the destructor could not get in.
            std::lock_guard lock(inFlight->mutex);
            if (inFlight->abandoned) {
                rc = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
        }
        // Returns early on network activity or a wakeup; a second is only the longest wait before
        // the loop goes round again.
        lib.multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    {
        // Unlisted before it is freed: the destructor wakes handles under the same mutex, so it
        // never touches one that is gone.
        std::lock_guard lock(inFlight->mutex);
        std::erase(inFlight->transfers, static_cast<void*>(multi));
    }
    lib.multi_remove_handle(multi, curl);
    lib.multi_cleanup(multi);
    return rc;
}

// Blocks its worker thread for the whole transfer. Failures come back in `error` with `answered`
// not set here.
HttpResponse Perform(bool post, const std::string& url, const HttpHeaders& headers, const std::string& body,
                     std::chrono::milliseconds timeout, const std::shared_ptr<CurlHttpClient::InFlight>& inFlight) {
    HttpResponse r;
    const Curl& lib = Library();
    if (!lib.easy_init) {
        r.error = lib.error;
        return r;
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
        r.error = "curl_easy_init failed";
        return r;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* list = nullptr;
    bool hasContentType = false;
    for (const auto& [name, value] : headers) {
        std::string lower = name;
        // Header names are compared without regard to case, so "content-type" from the caller also
        // counts. The unsigned char matters because tolower is undefined for negative values.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        hasContentType = hasContentType || lower == "content-type";
        list = lib.slist_append(list, (name + ": " + value).c_str());
    }
    if (post && !hasContentType) {
        list = lib.slist_append(list, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    }
    // No "100 Continue" round trip for larger bodies.
    list = lib.slist_append(list, "Expect:");

    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // required with threads
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeout.count()));
    // Connecting gets at most 5 seconds of the total: a timeout of 10 s allows 5 s, one of 2 s
    // allows 2 s.
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(std::min<long long>(timeout.count(), 5000)));
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // libcurl writes into this buffer during the transfer, so it has to outlive it. It starts
    // zeroed, which lets the code below tell whether a detail was written.
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &r.body);
    lib.easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    if (post) {
        lib.easy_setopt(curl, CURLOPT_POST, 1L);
        // With the size given, the body may contain zero bytes. libcurl does not copy POSTFIELDS,
        // so `body` has to stay unchanged until Transfer returns.
        lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    } else {
        lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode rc = Transfer(lib, curl, inFlight);
    // Any HTTP status counts as answered, 404 and 500 included; the other branches are for
    // transfers that did not complete, and they drop a partly received body.
    if (rc == CURLE_OK) {
        long status = 0;
        lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        r.answered = true;
        r.status = int(status);
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        r.body.clear();
        r.error = "broken off: the game is quitting";
    } else {
        r.body.clear();
        r.error = std::string(lib.easy_strerror(rc)) + (errorText[0] ? std::string(": ") + errorText : "");
    }
    // libcurl uses the header list without copying it, so it is freed only after the transfer.
    lib.slist_free_all(list);
    lib.easy_cleanup(curl);
    return r;
}

}  // namespace

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds timeout)
    : timeout_(timeout), inFlight_(std::make_shared<InFlight>()) {}

CurlHttpClient::~CurlHttpClient() {
    std::unique_lock lock(inFlight_->mutex);
    // The wait lets go of the mutex so that workers can count down, and returns at once when
    // nothing is in flight.
    if (inFlight_->idle.wait_for(lock, kQuitGrace, [&] { return inFlight_->count == 0; })) return;
    inFlight_->abandoned = true;
    const Curl& lib = Library();
    // The mutex is held again here, so every handle in the list is still alive.
    for (void* multi : inFlight_->transfers) lib.multi_wakeup(multi);
    // Woken, a transfer ends at once; one still starting up sees the flag before it connects.
    inFlight_->idle.wait_for(lock, std::chrono::seconds(1), [&] { return inFlight_->count == 0; });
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
        // Counted on the caller's thread before the worker exists, so a destructor that runs right
        // after cannot miss the request.
        std::lock_guard lock(inFlight_->mutex);
        ++inFlight_->count;
    }
    // Each Promise is matched by the one PostPromised at the end of the worker.
    MainThread::Promise();
    // The thread owns copies of everything it uses, so it may outlive the client.
    std::thread([post, url, headers, body, done = std::move(done), timeout = timeout_, inFlight = inFlight_]() mutable {
        HttpResponse r = Perform(post, url, headers, body, timeout, inFlight);
        MainThread::PostPromised([done = std::move(done), r = std::move(r)]() mutable {
            if (done) done(std::move(r));
        });
        // The count falls only after the response has been posted, so a count of zero means every
        // response has been handed over. The worker's own shared_ptr keeps the record alive even
        // when the client is gone.
        std::lock_guard lock(inFlight->mutex);
        if (--inFlight->count == 0) inFlight->idle.notify_all();
    }).detach();
}

}  // namespace engine
