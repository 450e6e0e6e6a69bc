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
    // Called after every Post, from the posting thread: lets a sleeping frame loop wake at once
    // instead of at its next timer. Set once by the front end before any worker runs.
    static void SetWakeHook(std::function<void()> wake);
};

}  // namespace engine
