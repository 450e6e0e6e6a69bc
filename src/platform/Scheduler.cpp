/*
 * Runs coroutine sequences, delayed calls and tweens from Tick, against the clocks its caller
 * passes in. A co_await leaves a relative wait in the promise; Resume runs one step up to its next
 * yield, Arm turns the wait into a deadline, and later ticks test it with Skip and Due. Finished
 * and cancelled entries are marked, and Compact erases them only outside a tick, so callbacks may
 * add or stop work while the lists are walked. NeedsNextFrame and the two deadline queries tell
 * the loop how long it can sleep; the deadline queries also mark idle waits, and the next Tick
 * acts on those marks.
 */
#include "platform/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "platform/ErrorPolicy.h"
#include "platform/Node.h"
#include "platform/Widgets.h"

namespace engine {

namespace {
// Slack for comparing clocks: a deadline of 2.0 counts as reached at 1.99999995, so rounding in
// summed frame times does not cost a wait one more tick.
constexpr double kEpsilon = 1e-7;
}

// The promise records what the sequence waits for, relative to now; the scheduler turns it into
// a deadline once the step has yielded (Arm), so waits always count from the scheduler's clock.
// The sequence ends; the scheduler logs what it threw, naming its owner.
void Sequence::promise_type::unhandled_exception() { error = std::current_exception(); }

Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitSeconds w) {
    // `until` holds a length here, not a time, until Arm adds the clock to it.
    wait = {WaitState::Kind::GameSeconds, w.seconds, 0, {}, 0, w.idle};
    return {};
}
Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(const WaitRealSeconds& w) {
    // The length is stored twice: Arm overwrites `until`, while `interval` keeps the step that
    // Skip needs to wait again.
    wait = {WaitState::Kind::RealSeconds, w.seconds, 0, {}, w.seconds, w.idle};
    return {};
}
Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(NextFrame) {
    wait = {WaitState::Kind::Frame, 0, 1, {}, 0, nullptr};
    return {};
}
Sequence::promise_type::Awaiter Sequence::promise_type::await_transform(WaitUntil w) {
    wait = {WaitState::Kind::Condition, 0, 0, std::move(w.condition), 0, nullptr};
    return {};
}

Scheduler::~Scheduler() {
    // Only suspended frames are left to destroy; a dead entry has already given up its handle.
    for (auto& e : sequences_)
        if (!e->dead && e->handle) e->handle.destroy();
}

// The first step runs before this returns, so the sequence may already be over when the caller
// gets its id. An empty sequence gives 0, which is not used as an id.
TaskId Scheduler::Start(Sequence s, const Behaviour* owner) {
    auto h = s.Release();
    if (!h) return 0;
    auto entry = std::make_unique<SequenceEntry>();
    entry->id = nextId_++;
    entry->handle = h;
    // A raw pointer, used to match in StopOwnedBy and to name the owner when a step throws, so the
    // owner must stop its sequences before it is destroyed.
    entry->owner = owner;
    TaskId id = entry->id;
    sequences_.push_back(std::move(entry));
    // Resume through the stored entry: the vector may grow while the first step runs.
    for (auto& e : sequences_) {
        if (e->id == id) {
            Resume(*e);
            break;
        }
    }
    if (!ticking_) Compact();
    return id;
}

void Scheduler::Resume(SequenceEntry& e) {
    e.running = true;
    auto h = e.handle;
    // Clears the wait that has just ended, so its condition or deadline cannot be taken for the
    // new one.
    h.promise().wait = {};
    h.resume();
    if (auto error = std::exchange(h.promise().error, nullptr)) {
        const Behaviour* owner = e.owner;
        // Rethrown inside Guarded so that it meets the same error handling as a delayed call that
        // throws. The coroutine has ended by then and is destroyed below.
        Guarded([&error] { std::rethrow_exception(error); },
                [owner] { return "a sequence of " + NameOf(owner); });
    }
    // The entry may have moved in memory if Start() was called from inside; look it up again.
    SequenceEntry* self = nullptr;
    for (auto& s : sequences_)
        if (s->handle == h) { self = s.get(); break; }
    if (!self) return;
    self->running = false;
    // A sequence stopped during its own step is destroyed here, once it has yielded.
    if (h.done() || self->stopRequested) {
        h.destroy();
        self->handle = {};
        self->dead = true;
        return;
    }
    Arm(h.promise().wait);
}

// With the game clock at 10, a wait of 0.5 becomes the deadline 10.5. In frame 7 a NextFrame
// becomes 8, so it cannot be met again in the same tick.
void Scheduler::Arm(WaitState& w) {
    switch (w.kind) {
    case WaitState::Kind::GameSeconds: w.until = gameTime_ + w.until; break;
    case WaitState::Kind::RealSeconds: w.until = realTime_ + w.until; break;
    case WaitState::Kind::Frame: w.frame = frame_ + 1; break;
    default: break;
    }
}

bool Scheduler::Due(const WaitState& w) const {
    switch (w.kind) {
    // A sequence that yielded without one of the known waits goes on at the next tick.
    case WaitState::Kind::None: return true;
    case WaitState::Kind::GameSeconds: return gameTime_ + kEpsilon >= w.until;
    case WaitState::Kind::RealSeconds: return realTime_ + kEpsilon >= w.until;
    case WaitState::Kind::Frame: return frame_ >= w.frame;
    // The condition is called on each tick that reaches it, so it should be cheap; an empty one
    // counts as met.
    case WaitState::Kind::Condition: return !w.condition || w.condition();
    }
    return true;
}

void Scheduler::StopWhere(const std::function<bool(const SequenceEntry&)>& match) {
    for (auto& e : sequences_) {
        if (e->dead || !match(*e)) continue;
        // A running frame cannot be destroyed under itself; it goes when it next yields.
        if (e->running) {
            e->stopRequested = true;
        } else {
            // Destroying the frame runs the destructors of the coroutine's locals, at once and
            // inside this call.
            e->handle.destroy();
            e->handle = {};
            e->dead = true;
        }
    }
    if (!ticking_) Compact();
}

void Scheduler::Stop(TaskId id) {
    StopWhere([id](const SequenceEntry& e) { return e.id == id; });
}

void Scheduler::StopOwnedBy(const Behaviour* owner) {
    StopWhere([owner](const SequenceEntry& e) { return e.owner == owner; });
}

void Scheduler::CancelInvokesOwnedBy(const Behaviour* owner) {
    // Only marked here: Tick skips dead calls and the next Compact erases them. Sequences of the
    // same owner are not touched.
    for (auto& c : calls_)
        if (c.owner == owner) c.dead = true;
}

bool Scheduler::IsRunning(TaskId id) const {
    for (auto& e : sequences_)
        if (e->id == id) return !e->dead && !e->stopRequested;
    return false;
}

std::size_t Scheduler::RunningSequences() const {
    return std::count_if(sequences_.begin(), sequences_.end(), [](auto& e) { return !e->dead && !e->stopRequested; });
}

TaskId Scheduler::Invoke(float delaySeconds, std::function<void()> f, const Behaviour* owner, bool realTime) {
    DelayedCall c;
    c.id = nextId_++;
    // The delay counts from the clock of the latest Tick. With no delay, a call made by a sequence
    // step still runs in that tick, since calls come after sequences; one made by another delayed
    // call waits for the next.
    c.due = (realTime ? realTime_ : gameTime_) + delaySeconds;
    c.realTime = realTime;
    c.f = std::move(f);
    c.owner = owner;
    calls_.push_back(std::move(c));
    return calls_.back().id;
}

void Scheduler::CancelInvoke(TaskId id) {
    for (auto& c : calls_)
        if (c.id == id) c.dead = true;
}

TweenHandle Scheduler::AddTween(std::shared_ptr<Tween> t) {
    // An earlier tween of the same kind on the node is not cancelled: both would run, and the one
    // added last writes last.
    tweens_.push_back(t);
    return t;
}

TweenHandle Scheduler::TweenColor(Node& node, Color to, float duration) {
    auto t = std::make_shared<Tween>();
    t->kind_ = Tween::Kind::Color;
    t->node_ = &node;
    // A node without an image is given one, so that there is a colour to change.
    t->image_ = node.GetImage() ? node.GetImage() : &node.AddImage();
    // The node and image pointers do not keep their target alive; this token tells Apply and Tick
    // when they may no longer be used.
    t->targetAlive_ = node.Lifetime();
    t->fromColor_ = t->image_->GetColor();
    t->toColor_ = to;
    t->duration_ = duration;
    return AddTween(std::move(t));
}

TweenHandle Scheduler::TweenPosition(Node& node, Vec2 to, float duration) {
    auto t = std::make_shared<Tween>();
    t->kind_ = Tween::Kind::Position;
    t->node_ = &node;
    t->targetAlive_ = node.Lifetime();
    t->fromPos_ = node.Position();
    t->toPos_ = to;
    t->duration_ = duration;
    return AddTween(std::move(t));
}

TweenHandle Scheduler::TweenRotation(Node& node, float toDegrees, float duration) {
    auto t = std::make_shared<Tween>();
    t->kind_ = Tween::Kind::Rotation;
    t->node_ = &node;
    t->targetAlive_ = node.Lifetime();
    t->fromRot_ = node.Rotation();
    t->toRot_ = toDegrees;
    t->duration_ = duration;
    return AddTween(std::move(t));
}

// Leaves the node where the tween had brought it and does not call the completion callback. The
// pointer is only compared, not followed.
void Scheduler::CancelTweens(const Node* node) {
    for (auto& t : tweens_)
        if (t->node_ == node) t->running_ = false;
}

void Scheduler::CancelTweens(const Node* node, Tween::Kind kind) {
    for (auto& t : tweens_)
        if (t->node_ == node && t->kind_ == kind) t->running_ = false;
}

bool Scheduler::HasRunningTween(const Node* node, Tween::Kind kind) const {
    for (auto& t : tweens_)
        if (t->node_ == node && t->kind_ == kind && t->running_ && !t->targetAlive_.expired()) return true;
    return false;
}

void Tween::Apply(float t) {
    if (targetAlive_.expired()) return;
    switch (kind_) {
    case Kind::Color: image_->SetColor(Lerp(fromColor_, toColor_, t)); break;
    case Kind::Position: node_->SetPosition(Lerp(fromPos_, toPos_, t)); break;
    // The angle is treated as a plain number: from 350 to 10 it passes 180 half way, the long way
    // round.
    case Kind::Rotation: node_->SetRotation(fromRot_ + (toRot_ - fromRot_) * t); break;
    }
}

void Tween::Cancel() { running_ = false; }

void Tween::Rewind() {
    // Writes the starting value back while the target lives, even if the tween has already
    // finished.
    Apply(0);
    elapsed_ = 0;
    running_ = false;
}

// An idle-aware wait that is due. Returns false when the sequence is not to be resumed now.
bool Scheduler::Skip(WaitState& w) {
    // A zero interval becomes 1, because the beat calculation below divides by it.
    double step = w.interval > 0 ? w.interval : 1;
    if (realTime_ + kEpsilon < w.until) return false;
    if (w.unattended) {
        // The loop slept through this deadline (and maybe more) because the step was idle then;
        // each would have found it idle and waited again, so the next one is the beat after now.
        w.unattended = false;
        // With a deadline of 10, a step of 1 and the clock at 13.4, floor(3.4) + 1 = 4 moves it to
        // 14. The original rhythm is kept, unlike the wait from now further down.
        w.until += step * (std::floor((realTime_ - w.until) / step) + 1);
        return false;
    }
    if (!w.idle()) return true;
    // What the idle step does: wait again from now.
    w.until = realTime_ + step;
    return false;
}

void Scheduler::Tick(double gameTime, double realTime, std::int64_t frame, float gameDelta) {
    gameTime_ = gameTime;
    realTime_ = realTime;
    frame_ = frame;
    // A counter, not a flag, so a Tick called from inside a callback does not compact the lists
    // the outer one is walking.
    ++ticking_;

    // Only sequences that existed before this tick run in it; those started now already ran
    // their first step.
    std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n && i < sequences_.size(); ++i) {
        auto* e = sequences_[i].get();
        if (e->dead || e->stopRequested || e->running) continue;
        WaitState& w = e->handle.promise().wait;
        if (w.kind == WaitState::Kind::RealSeconds && w.idle && !Skip(w)) continue;
        if (w.kind == WaitState::Kind::GameSeconds && w.idle) {
            if (w.idle()) {
                // An idle game-time wait is not resumed even when its deadline has passed; the
                // mark makes its step run on the first tick that finds it no longer idle.
                w.unattended = true;
                continue;
            }
            // Back in sight: its step runs now, whatever the wait had left.
            if (std::exchange(w.unattended, false)) {
                Resume(*e);
                continue;
            }
        }
        if (!Due(w)) continue;
        Resume(*e);
    }

    std::size_t m = calls_.size();
    for (std::size_t i = 0; i < m && i < calls_.size(); ++i) {
        if (calls_[i].dead) continue;
        double now = calls_[i].realTime ? realTime_ : gameTime_;
        if (now + kEpsilon < calls_[i].due) continue;
        // Marked dead before it runs, so a nested tick cannot run it twice. The function and owner
        // are taken out first because the call may add others and move the vector's elements.
        calls_[i].dead = true;
        auto f = std::move(calls_[i].f);
        const Behaviour* owner = calls_[i].owner;
        if (f) Guarded(f, [owner] { return owner ? "a delayed call of " + NameOf(owner) : std::string("a delayed call"); });
    }

    std::size_t k = tweens_.size();
    for (std::size_t i = 0; i < k && i < tweens_.size(); ++i) {
        // A copy of the shared pointer keeps the tween valid if its callback starts others and the
        // vector grows.
        auto t = tweens_[i];
        if (!t->running_) continue;
        if (t->targetAlive_.expired()) { t->running_ = false; continue; }
        t->elapsed_ += gameDelta;
        // The cap makes the last step land exactly on the end value: 0.6 elapsed of 0.5 gives 1. A
        // duration of zero or less finishes on the first tick.
        float share = t->duration_ <= 0 ? 1.0f : static_cast<float>(std::min(1.0, t->elapsed_ / t->duration_));
        t->Apply(share);
        if (share >= 1.0f) {
            // Cleared before the callback, which therefore sees the tween as finished.
            t->running_ = false;
            if (t->onComplete_) {
                auto done = std::move(t->onComplete_);
                Guarded(done, [] { return std::string("the end of a tween"); });
            }
        }
    }

    --ticking_;
    Compact();
}

void Scheduler::Compact() {
    // Erasing during a tick would shift the entries under the loops' indexes.
    if (ticking_) return;
    std::erase_if(sequences_, [](auto& e) { return e->dead; });
    std::erase_if(calls_, [](auto& c) { return c.dead; });
    std::erase_if(tweens_, [](auto& t) { return !t->running_; });
}

bool Scheduler::NeedsNextFrame() const {
    if (std::any_of(tweens_.begin(), tweens_.end(), [](auto& t) { return t->running_; })) return true;
    for (auto& e : sequences_) {
        if (e->dead) continue;
        auto k = e->handle.promise().wait.kind;
        // Frames and conditions have no deadline to sleep until, so they need a tick per frame;
        // timed waits are left to the deadline queries.
        if (k == WaitState::Kind::Frame || k == WaitState::Kind::Condition || k == WaitState::Kind::None) return true;
    }
    return false;
}

double Scheduler::NextGameDeadline() const {
    double best = std::numeric_limits<double>::infinity();
    for (auto& e : sequences_) {
        if (e->dead) continue;
        // The mark is written even through this const reference, so asking for the deadline
        // affects what the next Tick does. Infinity as the result means no game-time wait needs a
        // wake-up.
        const WaitState& w = e->handle.promise().wait;
        if (w.kind != WaitState::Kind::GameSeconds) continue;
        // Nothing anyone sees would change at an idle wait's end.
        if (w.idle && w.idle()) w.unattended = true;
        else best = std::min(best, w.until);
    }
    for (auto& c : calls_)
        if (!c.dead && !c.realTime) best = std::min(best, c.due);
    return best;
}

double Scheduler::NextRealDeadline() const {
    double best = std::numeric_limits<double>::infinity();
    for (auto& e : sequences_) {
        if (e->dead) continue;
        const WaitState& w = e->handle.promise().wait;
        if (w.kind != WaitState::Kind::RealSeconds) continue;
        // Nothing would happen at an idle wait's end: no need to wake for it.
        w.unattended = w.idle && w.idle();
        if (!w.unattended) best = std::min(best, w.until);
    }
    for (auto& c : calls_)
        if (!c.dead && c.realTime) best = std::min(best, c.due);
    return best;
}

}  // namespace engine
