#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Store.h"

namespace gameserver {

// Up to capacity database connections, opened on first need and lent out one caller at a time.
template <class Connection>
class Pool {
public:
    using Open = std::function<std::unique_ptr<Connection>()>;
    // Runs on each connection as it comes back, before anyone else may take it; false drops it.
    using Tidy = std::function<bool(Connection&)>;

    // A Take that finds no connection free within wait (zero: no limit) throws StorageError.
    Pool(std::size_t capacity, Open open, Tidy tidy = {}, std::chrono::milliseconds wait = {})
        : capacity_(std::max<std::size_t>(1, capacity)), open_(std::move(open)), tidy_(std::move(tidy)), wait_(wait) {}

    struct Returner {
        Pool* pool;
        void operator()(Connection* c) const { pool->Release(c); }
    };
    using Handle = std::unique_ptr<Connection, Returner>;

    Handle Take() {
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return !idle_.empty() || opened_ < capacity_; };
        if (wait_.count() == 0) {
            free_.wait(lock, ready);
        } else if (!free_.wait_for(lock, wait_, ready)) {
            throw StorageError("no database connection free within " + std::to_string(wait_.count()) + " ms");
        }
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
        if (tidy_ && !tidy_(*c)) {
            delete c;
            std::lock_guard lock(mutex_);
            --opened_;
            free_.notify_one();
            return;
        }
        std::lock_guard lock(mutex_);
        idle_.emplace_back(c);
        free_.notify_one();
    }

    std::size_t capacity_;
    Open open_;
    Tidy tidy_;
    std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::size_t opened_ = 0;
};

}  // namespace gameserver
