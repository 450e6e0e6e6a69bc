/*
 * Holds the process-wide analytics sink and a recorder that stands in until another is set. The
 * recorder appends each report to one list in call order, whatever the collection switch says, and
 * Names filters that list.
 */
#include "platform/Analytics.h"

namespace engine {

namespace {
RecordingAnalytics g_unwired;
AnalyticsService* g_current = nullptr;
}  // namespace

AnalyticsService& AnalyticsService::Current() { return g_current ? *g_current : g_unwired; }
// The pointer is not owned, so the sink must outlive its use; null brings the recorder back.
void AnalyticsService::SetCurrent(AnalyticsService* s) { g_current = s; }

void RecordingAnalytics::SetCollectionEnabled(bool on) {
    collectionEnabled = on;
    records_.push_back({AnalyticsRecord::Kind::Collection, "", std::nullopt, on ? "True" : "False"});
}

void RecordingAnalytics::LogEvent(const std::string& name, const std::optional<AnalyticsParameter>& parameter) {
    records_.push_back({AnalyticsRecord::Kind::Event, name, parameter, ""});
}

void RecordingAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    records_.push_back({AnalyticsRecord::Kind::UserProperty, name, std::nullopt, value});
}

void RecordingAnalytics::InitAppEvents(std::function<void()> done) {
    // Set before the callback, so code inside it already sees the SDK as initialised.
    appEventsReady_ = true;
    if (done) done();
}

void RecordingAnalytics::ActivateApp() { records_.push_back({AnalyticsRecord::Kind::AppActivation, "", std::nullopt, ""}); }

void RecordingAnalytics::LogAppEvent(const std::string& name) {
    records_.push_back({AnalyticsRecord::Kind::AppEvent, name, std::nullopt, ""});
}

std::vector<std::string> RecordingAnalytics::Names() const {
    std::vector<std::string> names;
    // User properties, activations and collection switches are left out; the two event kinds keep
    // their shared order.
    for (const auto& r : records_)
        if (r.kind == AnalyticsRecord::Kind::Event || r.kind == AnalyticsRecord::Kind::AppEvent) names.push_back(r.name);
    return names;
}

}  // namespace engine
