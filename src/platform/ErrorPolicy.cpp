/*
 * Turns a caught exception into one line of the error log.
 */
#include "platform/ErrorPolicy.h"

#include <exception>

#include "platform/Log.h"

namespace engine {

std::string ExceptionMessage(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
    }
    return "an exception that is no std::exception";
}

// Outside a handler current_exception() is null, and rethrowing null is undefined.
void LogUncaught(const std::string& source) {
    Log::Error("Uncaught exception in " + source + ": " + ExceptionMessage(std::current_exception()));
}

}  // namespace engine
