#pragma once

#include "platform/Behaviour.h"
#include "platform/Tween.h"
#include "platform/Types.h"

namespace engine {
class Image;
class Node;
}

// One star that flies to a level bar after a win.
class GetExpAnim : public engine::Behaviour {
public:
    // The point the star flies to, its picture and its place in the stagger.
    engine::Node* LevelBar = nullptr;
    engine::Image* Image = nullptr;
    int delay = 0;

    void Awake() override;

    void StartAnim(bool activ);
    engine::Sequence StartAnimArray(bool activ);
    bool IsFlying() const { return move_ && move_->IsRunning(); }

private:
    engine::TweenHandle move_;
    engine::TweenHandle turn_;
};
