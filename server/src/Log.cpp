/*
 * Writes text one line at a time, to the sink if there is one and otherwise to standard error,
 * under a lock that keeps lines from different threads apart.
 */
#include "Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace gameserver {

Log::Log(Sink sink) : sink_(std::move(sink)) {}

void Log::Line(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (sink_) {
        // The mutex is still held here, so a sink must not call Line on the same log.
        sink_(text);
        return;
    }
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s %.*s\n", stamp, int(text.size()), text.data());
    std::fflush(stderr);
}

}  // namespace gameserver
