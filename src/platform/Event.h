#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

// A listener's hold on an event: the handler runs for as long as the subscription lives, so a
// component that keeps it as a member stops listening when it goes. It may outlive the event.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Cancel();
            cancel_ = std::exchange(o.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Cancel(); }
    void Cancel() {
        if (auto c = std::exchange(cancel_, nullptr)) c();
    }
    bool Active() const { return cancel_ != nullptr; }

private:
    std::function<void()> cancel_;
};

// A list of handlers that can be cleared and added to, as buttons and switches need; and typed
// subscriptions that end with whoever holds them, as listeners of a model's events need.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    void AddListener(Handler h) { handlers_.push_back(std::move(h)); }
    void RemoveAllListeners() { handlers_.clear(); }
    std::size_t Count() const { return handlers_.size(); }
    [[nodiscard]] Subscription Subscribe(Handler h) {
        auto entry = std::make_shared<Listener>(Listener{std::move(h), true});
        listeners_.push_back(entry);
        std::weak_ptr<Listener> weak = entry;
        return Subscription([weak] {
            if (auto l = weak.lock()) l->live = false;
        });
    }
    std::size_t Subscribers() const {
        std::size_t n = 0;
        for (const auto& l : listeners_) n += l->live;
        return n;
    }
    void Invoke(Args... args) {
        // A handler may replace the list while it runs; call a copy.
        auto copy = handlers_;
        for (auto& h : copy) h(args...);
        std::erase_if(listeners_, [](const std::shared_ptr<Listener>& l) { return !l->live; });
        auto subscribed = listeners_;
        // One that ends during the call, by its own or another's doing, is not called after it.
        for (auto& l : subscribed)
            if (l->live) l->handler(args...);
    }

private:
    struct Listener {
        Handler handler;
        bool live;
    };
    std::vector<Handler> handlers_;
    std::vector<std::shared_ptr<Listener>> listeners_;
};

}  // namespace engine
