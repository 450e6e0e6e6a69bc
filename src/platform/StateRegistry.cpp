#include "platform/StateRegistry.h"

#include <algorithm>

namespace engine {

namespace {

struct Entry {
    int id;
    std::string name;
    StateRegistry::Reset reset;
    StateKind kind;
};

// Function-local so that registrations from other files' static objects find it built.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

int g_nextId = 1;

}  // namespace

int StateRegistry::Add(std::string name, Reset reset, StateKind kind) {
    int id = g_nextId++;
    Entries().push_back({id, std::move(name), std::move(reset), kind});
    return id;
}

void StateRegistry::Remove(int id) {
    std::erase_if(Entries(), [id](const Entry& e) { return e.id == id; });
}

namespace {
void Run(bool runStateToo) {
    // A reset may register or remove others; run a copy, skipping what was removed meanwhile.
    auto copy = Entries();
    for (auto& e : copy) {
        if (!runStateToo && e.kind == StateKind::Run) continue;
        bool live = std::any_of(Entries().begin(), Entries().end(), [&](const Entry& x) { return x.id == e.id; });
        if (live && e.reset) e.reset();
    }
}
}  // namespace

void StateRegistry::ResetProgress() { Run(false); }

void StateRegistry::ResetAll() { Run(true); }

std::vector<std::string> StateRegistry::Names() {
    std::vector<std::string> names;
    for (auto& e : Entries()) names.push_back(e.name);
    return names;
}

}  // namespace engine
