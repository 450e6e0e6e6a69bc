#include "platform/sdl/Frontend.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/ScriptPlayer.h"

namespace engine {

WindowSize FirstWindowSize(int usableWidth, int usableHeight, std::optional<double> lastShape) {
    constexpr double kHeightShare = 0.85, kWidthShare = 0.9, kAcross = 16.0 / 10, kUpright = 9.0 / 16;
    double shape = lastShape && *lastShape > 0 ? *lastShape : usableWidth > usableHeight ? kAcross : kUpright;
    double h = usableHeight * kHeightShare, w = h * shape;
    if (w > usableWidth * kWidthShare) {
        w = usableWidth * kWidthShare;
        h = w / shape;
    }
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

SdlSession::SdlSession() { SDL_SetMainReady(); }
SdlSession::~SdlSession() { SDL_Quit(); }

int RunOffscreen(Engine& engine, const FrontendOptions& options) {
    ScriptParse script;
    if (!options.script.empty()) {
        // A folder opens like a file and reads as nothing: it must not pass for an empty script.
        std::error_code ec;
        std::ifstream in;
        if (std::filesystem::is_regular_file(options.script, ec)) in.open(options.script, std::ios::binary);
        std::stringstream text;
        if (in.is_open()) text << in.rdbuf();
        if (!in.is_open() || in.bad()) {
            std::fprintf(stderr, "sudoku: cannot read script %s\n", options.script.c_str());
            return 1;
        }
        // Every line is checked before the first one runs, so a typo never leaves half a run.
        // Points are checked against the canvas the pictures show, which a wide size widens.
        const Rect canvas = Letterbox::Fit(static_cast<float>(options.width), static_cast<float>(options.height)).shown;
        script = ParseScript(text.str(), canvas);
        if (!script.error.empty()) {
            std::fprintf(stderr, "sudoku: script %s: %s\n", options.script.c_str(), script.error.c_str());
            return 1;
        }
    }

    OffscreenTarget target(options.width, options.height, options.assets);
    ScriptPlayer player(engine, &target);
    std::string error;
    if (!player.Play(script.steps, error)) {
        std::fprintf(stderr, "sudoku: script %s: %s\n", options.script.c_str(), error.c_str());
        engine.Shutdown();
        return 1;
    }
    if (!options.screenshot.empty()) {
        player.Advance(options.after);
        if (!player.Shot(options.screenshot, error)) {
            std::fprintf(stderr, "sudoku: %s\n", error.c_str());
            engine.Shutdown();
            return 1;
        }
    }
    engine.Shutdown();
    return 0;
}

}  // namespace engine
