#pragma once

#include <string>

#include "platform/Browser.h"

namespace engine {

// Starts the desktop's opener (xdg-open) with the address as its only argument, directly and
// never through a shell, and does not wait for it.
class DesktopBrowser : public Browser {
public:
    explicit DesktopBrowser(std::string program = "xdg-open") : program_(std::move(program)) {}
    bool Open(const std::string& url) override;

private:
    std::string program_;
};

}  // namespace engine
