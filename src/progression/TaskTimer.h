#pragma once

#include "platform/Behaviour.h"

// The countdown to midnight on the task view, on its own text. It runs while the text shows; the
// pass that falls in the last second before midnight starts the new day.
class TaskTimer : public engine::Behaviour {
public:
    void OnEnable() override;

private:
    engine::Sequence Tick();
    engine::TaskId tick_ = 0;
};
