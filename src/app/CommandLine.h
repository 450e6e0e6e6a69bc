#pragma once

#include <optional>
#include <string>

#include "app/LaunchOptions.h"
#include "platform/Calendar.h"

// What the command line asks for.
struct AppOptions {
    bool help = false;
    std::string dataDir;
    std::string assetsDir;
    std::string screenshot;
    std::optional<double> after;
    std::optional<int> width, height;
    std::string script;
    std::string server;
    std::string remoteConfig;
    std::string storeUrl;
    bool printStartup = false;
    // The local time the game's clock starts at, instead of the system's.
    std::optional<engine::DateTime> clock;
    LaunchOptions launch;

    // Rendered to PNG files without a window.
    bool Offscreen() const { return !screenshot.empty() || !script.empty(); }
};

// False with a message naming the option when the command line is not understood.
bool ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& error);
const char* UsageText();
