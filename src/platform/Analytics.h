#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// One named parameter of an event: text, a double or a 32-bit integer on the wire.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double, int> value;
    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

// The analytics service and the social network's app-events SDK, as one sink for what the game
// reports. Every call is fire-and-forget: nothing waits, and a failure never reaches the caller.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // Nothing is kept until this is switched on (the start-up does it in online runs only); what
    // was reported before is kept once it is switched on and dropped if it is switched off.
    virtual void SetCollectionEnabled(bool on) = 0;
    virtual void LogEvent(const std::string& name, const std::optional<AnalyticsParameter>& parameter) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;

    // The app-events SDK: initialised once with a completion call (on the main thread), then told
    // of app activations and sent named app events without value or parameters.
    virtual bool AppEventsInitialized() const = 0;
    virtual void InitAppEvents(std::function<void()> done) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name) = 0;

    // The sink game code uses: one that records everything until the app or a test sets another.
    static AnalyticsService& Current();
    static void SetCurrent(AnalyticsService* s);
};

// What a sink was told, in order.
struct AnalyticsRecord {
    enum class Kind { Event, UserProperty, AppEvent, AppActivation, Collection };
    Kind kind;
    std::string name;
    std::optional<AnalyticsParameter> parameter;  // Event
    std::string value;                            // UserProperty; "True"/"False" for Collection
    friend bool operator==(const AnalyticsRecord&, const AnalyticsRecord&) = default;
};

// The test double: records every call; the app-events SDK initialises at once.
class RecordingAnalytics : public AnalyticsService {
public:
    void SetCollectionEnabled(bool on) override;
    void LogEvent(const std::string& name, const std::optional<AnalyticsParameter>& parameter) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    bool AppEventsInitialized() const override { return appEventsReady_; }
    void InitAppEvents(std::function<void()> done) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name) override;

    const std::vector<AnalyticsRecord>& Records() const { return records_; }
    // Names of the events and app events, in order ("fb_mobile_level_up", "PlayerLevelup", ...).
    std::vector<std::string> Names() const;
    void Clear() { records_.clear(); }
    bool collectionEnabled = false;

private:
    std::vector<AnalyticsRecord> records_;
    bool appEventsReady_ = false;
};

}  // namespace engine
