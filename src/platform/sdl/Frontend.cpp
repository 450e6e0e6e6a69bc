#include "platform/sdl/Frontend.h"

#include <SDL.h>

#include <cstdio>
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
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "sudoku: cannot read script %s\n", options.script.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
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
