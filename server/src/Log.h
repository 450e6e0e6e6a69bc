#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace gameserver {

// Plain text lines, one per event. Nothing written here may carry a password, a token or a login:
// callers log routes, statuses and reasons only.
class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Without a sink, lines go to standard error with a UTC time stamp.
    explicit Log(Sink sink = {});
    void Line(std::string_view text);

private:
    Sink sink_;
    std::mutex mutex_;
};

}  // namespace gameserver
