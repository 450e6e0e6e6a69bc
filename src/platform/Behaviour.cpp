/*
 * Ties a component to the running engine for as long as it lives. Sequences and delayed calls go
 * to the engine's task scheduler with the component as owner, so its destructor can end them
 * together and then leave the engine's lists. The destructor and SetEnabled work without an
 * engine, while stopping a sequence or asking for a delayed call goes straight to Engine::Current.
 */
#include "platform/Behaviour.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/Engine.h"
#include "platform/ErrorPolicy.h"
#include "platform/Node.h"

namespace engine {

std::string NameOf(const Behaviour* b) {
    if (!b) return "a component that is gone";
    const char* mangled = typeid(*b).name();
    int status = 0;
    // The demangler allocates its result with malloc, so the holder frees it with std::free; if it
    // fails, the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string type = status == 0 && plain ? plain.get() : mangled;
    return b->node() ? type + " on " + PathOf(b->node()) : type;
}

Behaviour::~Behaviour() {
    if (Engine::Exists()) {
        Engine::Current().Tasks().StopOwnedBy(this);
        Engine::Current().Tasks().CancelInvokesOwnedBy(this);
        Engine::Current().Unregister(this);
    }
}

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && node_ && node_->ActiveInHierarchy(); }

void Behaviour::SetEnabled(bool e) {
    if (e && !enabled_ && Engine::Exists()) Engine::Current().NoteEnabled();
    enabled_ = e;
}

TaskId Behaviour::StartSequence(Sequence s) {
    // A hidden object runs no sequences, as it would be stopped at once.
    if (!IsActiveAndEnabled()) return 0;
    return Engine::Current().Tasks().Start(std::move(s), this);
}

void Behaviour::StopSequence(TaskId id) { Engine::Current().Tasks().Stop(id); }

void Behaviour::StopAllSequences() { Engine::Current().Tasks().StopOwnedBy(this); }

TaskId Behaviour::Invoke(float delaySeconds, std::function<void()> f) {
    return Engine::Current().Tasks().Invoke(delaySeconds, std::move(f), this);
}

}  // namespace engine
