#include "platform/sdl/Frontend.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Engine.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/ScriptPlayer.h"

namespace engine {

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
        script = ParseScript(text.str());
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
