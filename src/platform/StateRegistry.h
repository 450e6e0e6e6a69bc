#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Two kinds of state: what mirrors the player's saved progress (counters, records written back
// later, screens showing them), and what a run decides once at its start (offline mode, remote
// defaults, listeners).
enum class StateKind { Progress, Run };

// Every piece of process-wide game state registers how to put itself back as a fresh start on an
// empty store finds it. The full reset after a wipe runs the progress resets; every test that
// starts the game again runs all of them. So a counter added later cannot be missed.
class StateRegistry {
public:
    using Reset = std::function<void()>;

    // Resets run in the order they were added. Returns an id for Remove.
    static int Add(std::string name, Reset reset, StateKind kind = StateKind::Progress);
    static void Remove(int id);
    // After the store was emptied.
    static void ResetProgress();
    // As a new run of the program on the current store would start.
    static void ResetAll();
    static std::vector<std::string> Names();
};

// Registers a reset for static state at program start:
//     static engine::RegisterReset reset{"DailyTournaments", [] { DailyTournaments::Score = 0; }};
struct RegisterReset {
    RegisterReset(std::string name, StateRegistry::Reset reset, StateKind kind = StateKind::Progress) {
        StateRegistry::Add(std::move(name), std::move(reset), kind);
    }
};

// A reset that lives as long as the object holding it: for state kept by a live component.
class ScopedReset {
public:
    ScopedReset() = default;
    ScopedReset(std::string name, StateRegistry::Reset reset) : id_(StateRegistry::Add(std::move(name), std::move(reset))) {}
    ~ScopedReset() { if (id_) StateRegistry::Remove(id_); }
    ScopedReset(const ScopedReset&) = delete;
    ScopedReset& operator=(const ScopedReset&) = delete;
    ScopedReset(ScopedReset&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    ScopedReset& operator=(ScopedReset&& o) noexcept {
        if (this != &o) {
            if (id_) StateRegistry::Remove(id_);
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }

private:
    int id_ = 0;
};

}  // namespace engine
