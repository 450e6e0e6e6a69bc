#pragma once

#include <string>
#include <vector>

#include "platform/sdl/Script.h"

namespace engine {

class Engine;
class OffscreenTarget;

// Replays script steps against an engine in simulated time: fixed 1/60 s frames, as fast as the
// machine allows. Every input step is followed by one frame, so the next step sees its effect.
class ScriptPlayer {
public:
    static constexpr float kFrameSeconds = 1.0f / 60;
    // The longest a frame waits for answers on their way (a request gives up after 10 s).
    static constexpr double kSettleSeconds = 15;

    // `target` may be null when no frames are to be saved.
    ScriptPlayer(Engine& engine, OffscreenTarget* target);

    // Runs the steps in order until a "quit" step or the game quits. False with a message naming
    // the step's line when a step fails.
    bool Play(const std::vector<ScriptStep>& steps, std::string& error);
    bool Run(const ScriptStep& step, std::string& error);

    // Steps whole frames covering `seconds` of simulated time (none for 0).
    void Advance(double seconds);
    // Draws the current frame and writes it as a PNG.
    bool Shot(const std::string& path, std::string& error);

    // A "quit" step ran or the game asked to quit.
    bool Finished() const;

private:
    void Frame();

    Engine& engine_;
    OffscreenTarget* target_;
    bool quit_ = false;
};

}  // namespace engine
