#include "play/Clock.h"

#include <cmath>
#include <cstdio>

#include "play/Session.h"

namespace play {

std::string TimeText(float t) {
    if (!(t >= 0)) t = 0;  // NaN or negative stored time
    // The unset best time is the largest float; keep the arithmetic in range.
    if (t > 3.6e15f) t = 3.6e15f;
    long long whole = static_cast<long long>(std::floor(t));
    long long hours = static_cast<long long>(std::floor(t / 3600));
    long long minutes = static_cast<long long>(std::floor(t / 60)) % 60;
    long long seconds = whole % 60;
    char buf[64];
    if (hours > 0) std::snprintf(buf, sizeof buf, "%02lld : %02lld : %02lld", hours, minutes, seconds);
    else std::snprintf(buf, sizeof buf, "%02lld : %02lld", minutes, seconds);
    return buf;
}

engine::Sequence Clock() {
    for (;;) {
        Session::Current().Tick();
        // Paused, the next step would do nothing: the engine need not wake every second for it.
        co_await engine::WaitRealSeconds{1, [] { return Session::Paused(); }};
    }
}

}  // namespace play
