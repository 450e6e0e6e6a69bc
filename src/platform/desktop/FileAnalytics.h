#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/Analytics.h"

namespace engine {

class HttpClient;

// The desktop's analytics: one JSON line per event appended to a file in the data folder, and,
// with an address, the lines not yet delivered posted there in batches (application/x-ndjson).
// The file is the queue: a batch counts as delivered only once the server accepted it, so a
// failed send loses nothing already written. All disk work runs on a worker thread of its own;
// the requests go through the HTTP client, which never blocks its caller.
class FileAnalytics : public AnalyticsService {
public:
    struct Options {
        std::string path;
        std::string url;                // empty: the events stay in the file
        HttpClient* client = nullptr;   // HttpClient::Current() when null
        std::size_t batchBytes = 64 * 1024;
        // A batch waits this long for more lines; after a failure the next try waits three times as long.
        std::chrono::milliseconds sendEvery = std::chrono::seconds(10);
        // The time written with each line; UTC in ISO 8601 when not given.
        std::function<std::string()> now;
    };
    explicit FileAnalytics(Options options);
    // Writes what is still queued; a batch in flight finishes on its own and is sent again next
    // run if it was not accepted.
    ~FileAnalytics() override;
    FileAnalytics(const FileAnalytics&) = delete;
    FileAnalytics& operator=(const FileAnalytics&) = delete;

    void SetCollectionEnabled(bool on) override;
    void LogEvent(const std::string& name, const std::optional<AnalyticsParameter>& parameter) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    bool AppEventsInitialized() const override;
    void InitAppEvents(std::function<void()> done) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name) override;

    // Waits until every line logged so far is in the file (tests).
    void Flush();
    // Bytes of the file the server has accepted (tests).
    std::size_t DeliveredBytes() const;

    struct State;

private:
    void Queue(std::string line);
    std::shared_ptr<State> state_;
    bool appEventsReady_ = false;
};

}  // namespace engine
