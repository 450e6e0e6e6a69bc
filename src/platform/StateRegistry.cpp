#include "platform/StateRegistry.h"

#include <algorithm>

namespace engine {

namespace {

struct Entry {
    int id;
    std::string name;
    StateRegistry::Reset reset;
};

// Function-local so that registrations from other files' static objects find it built.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

int g_nextId = 1;

}  // namespace

int StateRegistry::Add(std::string name, Reset reset) {
    int id = g_nextId++;
    Entries().push_back({id, std::move(name), std::move(reset)});
    return id;
}

void StateRegistry::Remove(int id) {
    std::erase_if(Entries(), [id](const Entry& e) { return e.id == id; });
}

void StateRegistry::ResetAll() {
    // A reset may register or remove others (a component rebuilt); run a copy.
    auto copy = Entries();
    for (auto& e : copy)
        if (e.reset) e.reset();
}

std::vector<std::string> StateRegistry::Names() {
    std::vector<std::string> names;
    for (auto& e : Entries()) names.push_back(e.name);
    return names;
}

}  // namespace engine
