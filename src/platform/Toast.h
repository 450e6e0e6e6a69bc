#pragma once

#include <string>

namespace engine {

// A short text shown above every screen for a few seconds of real time.
class Toast {
public:
    static void Show(const std::string& text, float seconds);
    // The text on screen now, empty when no toast is showing.
    static std::string Current();
};

}  // namespace engine
