#pragma once

#include "platform/Behaviour.h"

// The countdown to midnight on the task view, on its own text. It runs while the text shows; the
// pass that falls in the last second before midnight starts the new day. Under a page that hides
// it, it waits without waking the game: the midnight it missed is found by its next pass.
class TaskTimer : public engine::Behaviour {
public:
    static inline TaskTimer* instance = nullptr;

    ~TaskTimer() override;
    void Awake() override { instance = this; }
    void OnEnable() override;

private:
    engine::Sequence Tick();
    engine::TaskId tick_ = 0;
};
