#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/sdl/Renderer.h"

namespace engine {

class Engine;

// Where the window stands on the desktop and how large it is, in screen coordinates.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
};

struct FrontendOptions {
    RendererAssets assets;
    // Off-screen runs.
    std::string screenshot;  // saved after `after` seconds of simulated time
    double after = 0;
    int width = 540, height = 960;
    bool sizeGiven = false;  // the window opens at width x height too
    std::string script;      // input script replayed before the screenshot
    // Window runs.
    bool printStartup = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Where the window was when it last closed: it opens there again (unless the size is given,
    // or no display shows that place any more), and tells onClosed where it is when it closes.
    std::optional<WindowPlace> place;
    std::function<void(const WindowPlace&)> onClosed;
    // The desktop's name for the game's windows, matching its launcher.
    std::string appId;
};

// The size a window opens at when no remembered place is shown by a display: 85% of the display's
// usable height, in the shape of the last window (`lastShape`, width over height) or else in the
// display's own shape (16:10 across, 9:16 upright), and no wider than 90% of the usable width.
struct WindowSize {
    int width = 0, height = 0;
};
WindowSize FirstWindowSize(int usableWidth, int usableHeight, std::optional<double> lastShape);

// Holds SDL for the life of the program; its end shuts down everything SDL started (the video
// and audio systems and the desktop-bus connection behind them).
class SdlSession {
public:
    SdlSession();
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

// Opens the game window and runs the frame loop until the player closes it or the game quits;
// runs the engine's quit hooks before returning. Returns the process exit status.
int RunWindow(Engine& engine, const FrontendOptions& options);

// Replays the script (if any), then saves the screenshot (if any), stepping the engine in fixed
// 1/60 s frames of simulated time; no display is needed. Returns the process exit status and
// explains any failure on stderr.
int RunOffscreen(Engine& engine, const FrontendOptions& options);

}  // namespace engine
