#pragma once

#include <vector>

#include "platform/Behaviour.h"

class GetExpAnim;

// The stars of the completion window: the shown ones always fly; one hidden star more flies for
// each step of difficulty.
class ParentStars : public engine::Behaviour {
public:
    static inline ParentStars* instance = nullptr;

    // Collected when this object starts, from the stars shown at that moment.
    std::vector<GetExpAnim*> stars;
    // How many of the collected stars stay shown between flights; the others only fly as extras.
    int shownStars = 1;

    void Awake() override;
    void Start() override;
    ~ParentStars() override;

    void StartAnimatoin();
    // The difficulty counts as n extra stars.
    void StartAnimatoin(int n);

private:
    void Collect();
    bool collected_ = false;
};
