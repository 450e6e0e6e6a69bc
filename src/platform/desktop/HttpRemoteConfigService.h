#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/RemoteConfigService.h"

namespace engine {

class HttpClient;

// Fetches a JSON object of key → value from an address over HTTP GET.
class HttpRemoteConfigService : public RemoteConfigService {
public:
    // Without a client, the one game code uses (HttpClient::Current()) at the time of each fetch.
    explicit HttpRemoteConfigService(std::string url, HttpClient* client = nullptr);
    std::optional<std::string> ActiveValue(const std::string& key) const override;
    void Fetch(std::function<void(bool ok)> done) override;
    bool Activate() override;

    // Turns a fetched document into key → text; false when it is not a flat JSON object.
    static bool ParseDocument(const std::string& body, std::map<std::string, std::string>& out, std::string* error);

private:
    // Shared with answers still on their way, which may arrive after the service is gone.
    struct Values {
        mutable std::mutex mutex;
        std::map<std::string, std::string> fetched;
        std::map<std::string, std::string> active;
        bool haveFetched = false;
    };
    std::string url_;
    HttpClient* client_;
    std::shared_ptr<Values> values_ = std::make_shared<Values>();
};

}  // namespace engine
