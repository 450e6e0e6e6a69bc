/*
 * Prints front-end messages to stderr, one per line, errors prefixed with "error: ".
 */
#include "platform/sdl/Report.h"

#include <cstdio>

namespace engine {

void FrontendError(const std::string& line) { std::fprintf(stderr, "error: %s\n", line.c_str()); }
void FrontendInfo(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace engine
