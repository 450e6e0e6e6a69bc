#pragma once

#include <functional>
#include <vector>

namespace engine {

// Whether the game's hosted services can be reached: the start-up asks once and plays offline
// when they cannot. Never blocks the caller.
class Reachability {
public:
    using Done = std::function<void(bool reachable)>;
    virtual ~Reachability() = default;
    // `done` runs once, on the main thread.
    virtual void Check(Done done) = 0;

    // The check game code uses: one that finds nothing reachable until the app or a test sets another.
    static Reachability& Current();
    static void SetCurrent(Reachability* r);
};

// The test double: answers `reachable` through the main-thread queue, or, while holding, keeps
// the checks waiting until Release().
class FakeReachability : public Reachability {
public:
    void Check(Done done) override;
    // Answers every waiting check with the current value.
    void Release();
    int Checks() const { return checks_; }

    bool reachable = false;
    bool hold = false;

private:
    std::vector<Done> waiting_;
    int checks_ = 0;
};

}  // namespace engine
