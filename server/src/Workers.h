/*
 * Hands jobs from posting threads to running threads through one queue under a mutex. Post appends
 * a job and wakes one thread; Loop takes the front job and runs it outside the lock. With several
 * threads, jobs may overlap and finish out of order.
 */
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gameserver {

// Threads that run posted jobs in order of posting.
class Workers {
public:
    Workers() = default;
    explicit Workers(std::size_t count) { Start(count); }
    ~Workers() { Stop(); }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void Start(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) threads_.emplace_back([this] { Loop(); });
    }
    void Post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }
    // Runs what is queued, then ends the threads.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        // A job must not call Stop, since its thread would then join itself.
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                // Stopping ends a thread only once the queue is empty.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The lock is released here, so a job may call Post. An exception leaving a job ends
            // the process.
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace gameserver
