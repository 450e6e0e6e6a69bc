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

    // Work a worker has promised to post (a network answer on its way). Off-screen runs wait for
    // it before each frame, so what they show does not depend on how fast the machine answers.
    static void Promise();
    // Posts the promised work and keeps the promise.
    static void PostPromised(std::function<void()> work);
    // Waits until every promise is kept, at most maxSeconds; false when some are still open.
    static bool AwaitPromised(double maxSeconds);
};

}  // namespace engine
