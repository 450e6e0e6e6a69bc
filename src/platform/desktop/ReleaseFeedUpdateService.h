#pragma once

#include <string>
#include <string_view>

#include "platform/AppUpdate.h"

namespace engine {

class HttpClient;

// The desktop's "store": a release feed, a small JSON document at an address that names the
// newest version,
//   {"versionCode": 200, "version": "0.2.0", "url": "https://...", "priority": 0,
//    "immediateAllowed": true, "flexibleAllowed": false}
// ("version", "url", "priority" and the two flags may be left out). Starting an update opens the
// page the feed names (the store page setting when it names none) in the browser.
class ReleaseFeedUpdateService : public AppUpdateService {
public:
    ReleaseFeedUpdateService(std::string feedUrl, int ownVersionCode, std::string storeUrl, HttpClient* client = nullptr);
    void RequestInfo(std::function<void(bool ok, AppUpdateInfo info)> done) override;
    void StartUpdate(const AppUpdateInfo& info, const AppUpdateOptions& options, std::function<void(bool ok)> done) override;

    // "1.2.3" -> 10203; 0 when the text is no version.
    static int VersionCode(std::string_view version);
    // The feed's document read against the running version; false when it is not a feed.
    static bool ParseFeed(const std::string& body, int ownVersionCode, AppUpdateInfo& info, std::string* error);

private:
    std::string feedUrl_;
    int ownVersionCode_;
    std::string storeUrl_;
    HttpClient* client_;
};

}  // namespace engine
