#include "platform/ErrorPolicy.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "platform/Behaviour.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace engine {

void LogUncaught(const std::string& source) {
    std::string what = "an exception that is no std::exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Uncaught exception in " + source + ": " + what);
}

std::string PathOf(const Node* n) {
    std::string path;
    for (; n; n = n->Parent()) path = path.empty() ? n->Name() : n->Name() + "/" + path;
    return path;
}

std::string NameOf(const Behaviour* b) {
    if (!b) return "a component that is gone";
    const char* mangled = typeid(*b).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string type = status == 0 && plain ? plain.get() : mangled;
    return b->node() ? type + " on " + PathOf(b->node()) : type;
}

}  // namespace engine
