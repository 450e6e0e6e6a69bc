/*
 * Answers reachability checks from a settable flag, always through the main-thread queue, and
 * falls back to an unreachable default when nothing is set.
 */
#include "platform/Reachability.h"

#include "platform/MainThread.h"

namespace engine {

namespace {
FakeReachability g_unwired;
Reachability* g_current = nullptr;
}  // namespace

Reachability& Reachability::Current() { return g_current ? *g_current : g_unwired; }
void Reachability::SetCurrent(Reachability* r) { g_current = r; }

void FakeReachability::Check(Done done) {
    ++checks_;
    if (hold) {
        waiting_.push_back(std::move(done));
        return;
    }
    // The flag is read now, not when the queue drains.
    MainThread::Post([done = std::move(done), answer = reachable] {
        if (done) done(answer);
    });
}

void FakeReachability::Release() {
    // Held checks get the value at release, not at Check().
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& done : waiting)
        MainThread::Post([done = std::move(done), answer = reachable] {
            if (done) done(answer);
        });
}

}  // namespace engine
