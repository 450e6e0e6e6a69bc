#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

// What a suspended sequence waits for.
struct WaitState {
    enum class Kind { None, GameSeconds, RealSeconds, Frame, Condition };
    Kind kind = Kind::None;
    double until = 0;            // game or real time to reach
    std::int64_t frame = 0;      // frame to reach
    std::function<bool()> condition;
    double interval = 0;         // real seconds: the length of the wait
    bool (*idle)() = nullptr;    // see WaitSeconds and WaitRealSeconds
    mutable bool unattended = false;  // found idle: nobody woke for it
};

// Waits in game time (scaled by the time scale).
//
// `idle`, when given, tells that the step after this wait would change nothing anyone sees (a
// countdown under a page that hides it). While it holds, the front end need not wake up for the
// wait, and the sequence is not resumed; the first frame it no longer holds resumes it, however
// much of the wait is left, so what comes back into sight is up to date at once.
struct WaitSeconds {
    float seconds;
    bool (*idle)() = nullptr;
};
// Waits in real time, unaffected by the time scale.
//
// `idle`, when given, tells that the step after this wait would do nothing but wait again (a
// clock loop while the game is paused). While it holds, the sequence is not resumed when the wait
// ends, the wait simply starts over, and the front end need not wake up for it; the steps that
// do run still come on the same beat of whole waits. (A plain function: a temporary with a
// destructor in a co_await expression is destroyed twice by GCC 12 when the coroutine is.)
struct WaitRealSeconds {
    float seconds;
    bool (*idle)() = nullptr;
};
// Resumes on the next frame.
struct NextFrame {};
// Resumes on the first frame the condition holds (checked once per frame).
struct WaitUntil {
    std::function<bool()> condition;
};

// The return type of a timed sequence:
//     Sequence Blink() { ...; co_await WaitSeconds{0.5f}; ... }
// A sequence does nothing until it is started with Behaviour::StartSequence (or
// Scheduler::Start); from then on the scheduler owns its frame and destroys it when it ends, when it
// is stopped, or when its owner is hidden or destroyed.
class Sequence {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        struct Awaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<>) const noexcept {}
            void await_resume() const noexcept {}
        };
        Awaiter await_transform(WaitSeconds w);
        Awaiter await_transform(const WaitRealSeconds& w);
        Awaiter await_transform(NextFrame);
        Awaiter await_transform(WaitUntil w);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    // Hands the frame over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Identifies a started sequence, a delayed call or a tween in the scheduler. 0 is "none".
using TaskId = std::uint64_t;

}  // namespace engine
