#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace gameserver {

// Up to capacity database connections, opened on first need and lent out one caller at a time.
template <class Connection>
class Pool {
public:
    using Open = std::function<std::unique_ptr<Connection>()>;
    // Runs on each connection as it comes back, before anyone else may take it.
    using Tidy = std::function<void(Connection&)>;

    Pool(std::size_t capacity, Open open, Tidy tidy = {})
        : capacity_(std::max<std::size_t>(1, capacity)), open_(std::move(open)), tidy_(std::move(tidy)) {}

    struct Returner {
        Pool* pool;
        void operator()(Connection* c) const { pool->Release(c); }
    };
    using Handle = std::unique_ptr<Connection, Returner>;

    Handle Take() {
        std::unique_lock lock(mutex_);
        free_.wait(lock, [&] { return !idle_.empty() || opened_ < capacity_; });
        if (!idle_.empty()) {
            Connection* c = idle_.back().release();
            idle_.pop_back();
            return Handle(c, Returner{this});
        }
        ++opened_;
        lock.unlock();
        try {
            return Handle(open_().release(), Returner{this});
        } catch (...) {
            lock.lock();
            --opened_;
            free_.notify_one();
            throw;
        }
    }

private:
    void Release(Connection* c) {
        if (tidy_) tidy_(*c);
        std::lock_guard lock(mutex_);
        idle_.emplace_back(c);
        free_.notify_one();
    }

    std::size_t capacity_;
    Open open_;
    Tidy tidy_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t opened_ = 0;
};

}  // namespace gameserver
