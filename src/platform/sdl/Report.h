#pragma once

#include <string>

namespace engine {

// Error and plain lines from the front end, sent to the diagnostic log.
void FrontendError(const std::string& line);
void FrontendInfo(const std::string& line);

}  // namespace engine
