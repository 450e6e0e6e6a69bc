/*
 * Queues work from any thread until Drain runs it on the thread that calls it. A separate count of
 * promised posts lets a caller wait for work that is still to be queued. One mutex guards the
 * queue, the hook and the count, and neither the hook nor the work runs while it is held.
 */
#include "platform/MainThread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ErrorPolicy.h"

namespace engine {

namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
std::function<void()> g_wake;
std::condition_variable g_kept;
int g_promised = 0;

}  // namespace

void MainThread::Post(std::function<void()> work) {
    if (!work) return;
    std::function<void()> wake;
    {
        std::lock_guard lock(g_mutex);
        g_queue.push_back(std::move(work));
        // Copied so that it can be called after unlocking; a hook that posts or drains would
        // otherwise deadlock.
        wake = g_wake;
    }
    if (wake) wake();
}

void MainThread::Promise() {
    std::lock_guard lock(g_mutex);
    ++g_promised;
}

void MainThread::PostPromised(std::function<void()> work) {
    // Queued before the count drops, so a waiter that sees zero finds the work already in the
    // queue.
    Post(std::move(work));
    std::lock_guard lock(g_mutex);
    if (g_promised > 0) --g_promised;
    g_kept.notify_all();
}

bool MainThread::AwaitPromised(double maxSeconds) {
    std::unique_lock lock(g_mutex);
    // True means the promised work is queued, not run; Drain must still follow. False means the
    // time ran out.
    return g_kept.wait_for(lock, std::chrono::duration<double>(maxSeconds), [] { return g_promised == 0; });
}

void MainThread::SetWakeHook(std::function<void()> wake) {
    std::lock_guard lock(g_mutex);
    g_wake = std::move(wake);
}

std::size_t MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Swapping empties the queue at once, so work posted by this batch waits for the next
        // Drain instead of extending this one.
        batch.swap(g_queue);
    }
    for (auto& work : batch) {
        // One failing continuation must not drop the others.
        Guarded(work, [] { return std::string("work posted to the main thread"); });
    }
    return batch.size();
}

std::size_t MainThread::Pending() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

}  // namespace engine
