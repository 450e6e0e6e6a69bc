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
    std::string analyticsUrl;
    std::string releaseFeed;
    bool printStartup = false;
    bool verbose = false;
    // An off-screen run through the loading screen, as a window run starts.
    bool loadingScreen = false;
    // The local time the game's clock starts at, instead of the system's.
    std::optional<engine::DateTime> clock;
    LaunchOptions launch;
    // --print: a PDF of shipped levels, written without a window.
    struct Print {
        int difficulty = 0;
        int count = 0;       // 1..12
        std::string file;
        int first = 0;       // --level
        int perPage = 0;     // --per-page; 0 picks from the count
    };
    std::optional<Print> print;

    // Rendered to PNG files without a window.
    bool Offscreen() const { return !screenshot.empty() || !script.empty(); }
};

// False with a message naming the option when the command line is not understood.
bool ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& error);
const char* UsageText();
