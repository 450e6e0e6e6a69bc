#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

// The hosted remote-configuration service: values fetched in the background become active only
// when activated, so a running screen never sees a value change under it.
class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    // The active value of a key as text, or nothing when the service holds none.
    virtual std::optional<std::string> ActiveValue(const std::string& key) const = 0;
    // Fetches fresh values; done(true) on the main thread when they arrived.
    virtual void Fetch(std::function<void(bool ok)> done) = 0;
    // Makes the last fetched values active; true when anything changed.
    virtual bool Activate() = 0;

    static RemoteConfigService& Current();
    static void SetCurrent(RemoteConfigService* s);
};

// Values set by hand: the test double, and the desktop service when no address is configured
// (then it holds nothing and every read falls back to the built-in default).
class StaticRemoteConfigService : public RemoteConfigService {
public:
    std::optional<std::string> ActiveValue(const std::string& key) const override;
    void Fetch(std::function<void(bool ok)> done) override;
    bool Activate() override;

    // Staged until Activate(), as fetched values are.
    void SetFetched(const std::string& key, const std::string& value);
    void SetActive(const std::string& key, const std::string& value);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
};

}  // namespace engine
