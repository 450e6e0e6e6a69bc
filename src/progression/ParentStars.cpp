/*
 * Starts the flight of the completion window's stars. Collect runs once, from Start or the first
 * StartAnimatoin, whichever comes first, and later flights reuse its list.
 */
#include "progression/ParentStars.h"

#include "play/Clock.h"
#include "play/Session.h"
#include "platform/Node.h"
#include "progression/GetExpAnim.h"

void ParentStars::Awake() { instance = this; }

ParentStars::~ParentStars() {
    if (instance == this) instance = nullptr;
}

void ParentStars::Start() { Collect(); }

// A window may ask for the flight in the frame it is first shown, before this object started.
void ParentStars::Collect() {
    if (collected_) return;
    collected_ = true;
    stars.clear();
    for (auto& child : node()->Children())
        if (child->ActiveSelf())
            if (auto* star = child->GetBehaviour<GetExpAnim>()) stars.push_back(star);
    // Hidden only after collecting, because the loop above skips inactive stars.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (static_cast<int>(i) >= shownStars) stars[i]->node()->SetActive(false);
}

void ParentStars::StartAnimatoin() { StartAnimatoin(static_cast<int>(play::Session::Current().Mode())); }

void ParentStars::StartAnimatoin(int n) {
    Collect();
    for (auto* star : stars) {
        if (star->node()->ActiveSelf()) {
            star->StartSequence(star->StartAnimArray(true));
        } else if (n > 0) {
            // Activated before its sequence starts. With one star shown, three hidden and n at 2,
            // three fly and one stays hidden.
            star->node()->SetActive(true);
            star->StartSequence(star->StartAnimArray(false));
            --n;
        }
    }
}
