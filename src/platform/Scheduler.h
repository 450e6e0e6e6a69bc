#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Sequence.h"
#include "platform/Tween.h"
#include "platform/Types.h"

namespace engine {

class Behaviour;
class Image;
class Node;

// Runs timed sequences, delayed calls and tweens on the engine's clock. It owns every sequence
// frame: a stopped sequence is destroyed wherever it waits, or, when it stops itself while
// running, as soon as it yields.
class Scheduler {
public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the sequence's first step at once, then on the frames its waits allow.
    TaskId Start(Sequence s, const Behaviour* owner = nullptr);
    void Stop(TaskId id);
    // Stops the owner's sequences (hidden or destroyed owner).
    void StopOwnedBy(const Behaviour* owner);
    // Cancels the owner's delayed calls (destroyed owner).
    void CancelInvokesOwnedBy(const Behaviour* owner);
    bool IsRunning(TaskId id) const;
    std::size_t RunningSequences() const;

    TaskId Invoke(float delaySeconds, std::function<void()> f, const Behaviour* owner = nullptr,
                  bool realTime = false);
    void CancelInvoke(TaskId id);

    // Animates an image's colour, a node's local position or its rotation, in game time.
    TweenHandle TweenColor(Node& node, Color to, float duration);
    TweenHandle TweenPosition(Node& node, Vec2 to, float duration);
    TweenHandle TweenRotation(Node& node, float toDegrees, float duration);
    // Cancels every tween on this node (of one kind, or of all kinds).
    void CancelTweens(const Node* node);
    void CancelTweens(const Node* node, Tween::Kind kind);
    bool HasRunningTween(const Node* node, Tween::Kind kind) const;

    // One frame: resumes what is due, advances tweens by the game-time step.
    void Tick(double gameTime, double realTime, std::int64_t frame, float gameDelta);

    // For the front end's sleep: true when something must run on the very next frame.
    bool NeedsNextFrame() const;
    // Earliest game-time and real-time deadline of any wait (infinity when none). A wait whose
    // step is idle is left out (of a real-time one the scheduler remembers that nobody woke for it).
    double NextGameDeadline() const;
    double NextRealDeadline() const;

    // Current clock as seen by waits that start now.
    double GameTime() const { return gameTime_; }
    double RealTime() const { return realTime_; }
    std::int64_t Frame() const { return frame_; }

private:
    struct SequenceEntry {
        TaskId id = 0;
        Sequence::Handle handle;
        const Behaviour* owner = nullptr;
        bool running = false;
        bool stopRequested = false;
        bool dead = false;
    };
    struct DelayedCall {
        TaskId id = 0;
        double due = 0;
        bool realTime = false;
        std::function<void()> f;
        const Behaviour* owner = nullptr;
        bool dead = false;
    };

    void Resume(SequenceEntry& e);
    void StopWhere(const std::function<bool(const SequenceEntry&)>& match);
    void Arm(WaitState& w);
    bool Due(const WaitState& w) const;
    bool Skip(WaitState& w);
    void Compact();
    TweenHandle AddTween(std::shared_ptr<Tween> t);

    std::vector<std::unique_ptr<SequenceEntry>> sequences_;
    std::vector<DelayedCall> calls_;
    std::vector<std::shared_ptr<Tween>> tweens_;
    TaskId nextId_ = 1;
    double gameTime_ = 0;
    double realTime_ = 0;
    std::int64_t frame_ = 0;
    int ticking_ = 0;
};

}  // namespace engine
