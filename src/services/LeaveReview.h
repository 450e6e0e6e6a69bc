#pragma once

#include "platform/Behaviour.h"

// The review prompt as far as the board uses it; filled in when that feature lands.
class LeaveReview : public engine::Behaviour {
public:
    static inline LeaveReview* instance = nullptr;
    // Offers the review panel after a win when it is due.
    void CheckNeedtoReview() {}

    ~LeaveReview() override { if (instance == this) instance = nullptr; }
    void Awake() override { instance = this; }
};
