#include "platform/ErrorPolicy.h"

#include <exception>

#include "platform/Log.h"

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

}  // namespace engine
