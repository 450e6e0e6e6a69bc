/*
 * Asks a release feed over HTTP whether a newer version exists and opens its page in the browser.
 * RequestInfo fetches the document, has ParseFeed judge it against the running version, and fills
 * in the store page when the feed names no usable one. The resulting info is what StartUpdate
 * expects back, since it opens the page address found there.
 */
#include "platform/desktop/ReleaseFeedUpdateService.h"

#include <charconv>

#include "platform/Browser.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

ReleaseFeedUpdateService::ReleaseFeedUpdateService(std::string feedUrl, int ownVersionCode, std::string storeUrl,
                                                   HttpClient* client)
    : feedUrl_(std::move(feedUrl)), ownVersionCode_(ownVersionCode), storeUrl_(std::move(storeUrl)), client_(client) {}

// Two or three parts are needed, each from 0 to 99, so that every part keeps two decimal digits of
// its own: "0.2" gives 200, while "7" and "1.100" give 0.
int ReleaseFeedUpdateService::VersionCode(std::string_view version) {
    int parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        auto dot = version.find('.', at);
        std::string_view piece = version.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at);
        auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), parts[i]);
        // The end check refuses trailing characters, as in "1.2b", which from_chars alone would
        // accept up to the letter.
        if (ec != std::errc() || end != piece.data() + piece.size() || parts[i] < 0 || parts[i] > 99) return 0;
        if (dot == std::string_view::npos) {
            if (i == 0) return 0;
            break;
        }
        at = dot + 1;
    }
    return parts[0] * 10000 + parts[1] * 100 + parts[2];
}

// Only versionCode is required. Both failures return before info is touched, so the caller's value
// survives a bad feed.
bool ReleaseFeedUpdateService::ParseFeed(const std::string& body, int ownVersionCode, AppUpdateInfo& info,
                                         std::string* error) {
    auto doc = ParseJson(body, error, 64 * 1024);
    if (!doc) return false;
    const Json* code = doc->IsObject() ? doc->Find("versionCode") : nullptr;
    // The upper bound fits an int, which the cast below relies on.
    auto number = code ? code->AsInteger(0, 1 << 30) : std::nullopt;
    if (!number) {
        if (error) *error = "the release feed has no versionCode";
        return false;
    }
    info = {};
    info.availableVersionCode = static_cast<int>(*number);
    // The feed must be strictly ahead: for a running version of 200, 200 is not an update and 201
    // is.
    info.availability = *number > ownVersionCode ? UpdateAvailability::Available : UpdateAvailability::NotAvailable;
    info.installStatus = "PENDING";
    if (const Json* p = doc->Find("priority"); p && p->AsInteger(0, 5)) info.updatePriority = static_cast<int>(*p->AsInteger(0, 5));
    // The two flags default differently when left out: an immediate update is allowed, a flexible
    // one is not.
    const Json* immediate = doc->Find("immediateAllowed");
    info.immediateAllowed = !immediate || immediate->AsBool(false);
    const Json* flexible = doc->Find("flexibleAllowed");
    info.flexibleAllowed = flexible && flexible->AsBool(false);
    if (const Json* v = doc->Find("version"); v && v->IsString() && v->AsString().size() <= 32) info.versionName = v->AsString();
    // Only an address the browser may safely be handed; anything else falls back to the store page.
    if (const Json* u = doc->Find("url"); u && u->IsString() && Browser::IsOpenableUrl(u->AsString()) &&
                                          (u->AsString().rfind("https://", 0) == 0 || u->AsString().rfind("http://", 0) == 0))
        info.pageUrl = u->AsString();
    return true;
}

void ReleaseFeedUpdateService::RequestInfo(std::function<void(bool ok, AppUpdateInfo info)> done) {
    if (feedUrl_.empty()) {
        // Posted rather than called directly, so done does not run inside RequestInfo, before the
        // caller has finished its own step.
        MainThread::Post([done = std::move(done)] {
            if (done) done(false, {});
        });
        return;
    }
    HttpClient& client = client_ ? *client_ : HttpClient::Current();
    // The callback takes copies of the fields instead of the service's pointer, so the answer may
    // arrive after the service is gone.
    client.Get(feedUrl_, {}, [done = std::move(done), own = ownVersionCode_, store = storeUrl_,
                              url = feedUrl_](HttpResponse r) {
        AppUpdateInfo info;
        std::string error;
        bool ok = r.Ok() && ParseFeed(r.body, own, info, &error);
        if (!ok) {
            // ParseFeed is skipped when the request failed, so an empty error means the reason
            // lies in the response: a status if the server answered, the transport error if not.
            if (error.empty()) error = r.answered ? "status " + std::to_string(r.status) : r.error;
            Log::Error("Release feed " + url + ": " + error);
        }
        if (ok && info.pageUrl.empty()) info.pageUrl = store;
        if (done) done(ok, info);
    });
}

// The result tells only whether the page was opened, not whether anything was installed. Without a
// page address it is false.
void ReleaseFeedUpdateService::StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions&,
                                           std::function<void(bool ok)> done) {
    bool opened = !info.pageUrl.empty() && Browser::Current().Open(info.pageUrl);
    MainThread::Post([done = std::move(done), opened] {
        if (done) done(opened);
    });
}

}  // namespace engine
