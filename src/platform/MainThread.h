#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Work handed to the main thread by worker threads (network answers, mostly). The frame loop
// drains the queue once per frame.
class MainThread {
public:
    // Safe from any thread.
    static void Post(std::function<void()> work);
    // Runs, on the calling (main) thread, everything posted before the call; work posted while
    // draining waits for the next drain. Returns how many ran.
    static std::size_t Drain();
    static std::size_t Pending();
};

}  // namespace engine
