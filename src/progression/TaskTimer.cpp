#include "progression/TaskTimer.h"

#include "platform/Calendar.h"
#include "platform/Node.h"
#include "progression/CheckDay.h"

TaskTimer::~TaskTimer() {
    if (instance == this) instance = nullptr;
}

void TaskTimer::OnEnable() {
    // Hiding the text stopped the previous pass; stop it here too so only one ever runs.
    StopSequence(tick_);
    tick_ = StartSequence(Tick());
}

engine::Sequence TaskTimer::Tick() {
    for (bool first = true;; first = false) {
        engine::DateTime now = engine::Calendar::Current().Now();
        std::int64_t remaining = engine::SecondsToNextMidnight(now);
        if (!first) {
            if (remaining <= 1) CheckDay::ChangeDayAhead(now);
            // No pass fell in the last second (a slow frame, a clock that jumped): the midnight
            // that passed is still the one to count.
            else if (CheckDay::DayPassed(now)) CheckDay::Check();
        }
        if (auto* text = node()->GetText()) text->SetText(engine::TimeSpanClock(remaining));
        co_await engine::WaitSeconds{1, [] { return instance && !instance->node()->InSight(); }};
    }
}
