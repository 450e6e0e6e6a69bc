#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/RemoteConfigService.h"

namespace engine {

// Fetches a JSON object of key → value from an address over HTTP GET.
class HttpRemoteConfigService : public RemoteConfigService {
public:
    explicit HttpRemoteConfigService(std::string url) : url_(std::move(url)) {}
    std::optional<std::string> ActiveValue(const std::string& key) const override;
    void Fetch(std::function<void(bool ok)> done) override;
    bool Activate() override;

    // Turns a fetched document into key → text; false when it is not a flat JSON object.
    static bool ParseDocument(const std::string& body, std::map<std::string, std::string>& out, std::string* error);

private:
    std::string url_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
    bool haveFetched_ = false;
};

}  // namespace engine
