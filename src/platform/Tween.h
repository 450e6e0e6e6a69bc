#pragma once

#include <functional>
#include <memory>

#include "platform/Types.h"

namespace engine {

class Image;
class Node;

// A running colour, position or rotation animation. Handles stay safe to use after the tween
// ended or its target went away; they then report not running and ignore calls.
class Tween {
public:
    enum class Kind { Color, Position, Rotation };

    bool IsRunning() const { return running_; }
    // Stops where it is; the completion callback does not run.
    void Cancel();
    // Puts the target back to the start value and stops.
    void Rewind();
    Tween& OnComplete(std::function<void()> f) { onComplete_ = std::move(f); return *this; }

private:
    friend class Scheduler;
    void Apply(float t);

    Kind kind_ = Kind::Color;
    std::weak_ptr<void> targetAlive_;
    Node* node_ = nullptr;
    Image* image_ = nullptr;
    Color fromColor_, toColor_;
    Vec2 fromPos_, toPos_;
    float fromRot_ = 0, toRot_ = 0;
    float duration_ = 0;
    double elapsed_ = 0;
    bool running_ = true;
    std::function<void()> onComplete_;
};

using TweenHandle = std::shared_ptr<Tween>;

}  // namespace engine
