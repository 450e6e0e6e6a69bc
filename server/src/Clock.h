#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace gameserver {

// Seconds since 1970-01-01 00:00 UTC. Expiry, rate windows and the date answer all read time
// through this, so tests step a manual clock instead of waiting on the wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t Now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t Now() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t start) : now_(start) {}
    std::int64_t Now() const override { return now_.load(); }
    void Set(std::int64_t t) { now_.store(t); }
    void Advance(std::int64_t seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<std::int64_t> now_;
};

// "yyyy-MM-dd HH:mm:ss" in UTC, the format the game parses.
std::string FormatUtc(std::int64_t secondsSinceEpoch);

constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace gameserver
