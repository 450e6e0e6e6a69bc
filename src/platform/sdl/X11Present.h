#pragma once

#include <memory>

struct SDL_Rect;
struct SDL_Window;

namespace engine {

// Puts rectangles of a window's software surface on its X11 window without waiting for the X
// server. SDL ends every window update with an XSync round trip, so a frame that changed only the
// clock still woke the loop a second time, for the reply. Here the pixels travel in the requests
// themselves (no shared memory that a later frame could overwrite before the server has read it),
// and nothing waits for the server's answer.
class X11Present {
public:
    // Null unless the window is an X11 window whose surface this can send (and X11 is built in).
    static std::unique_ptr<X11Present> For(SDL_Window* window);
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Sends these rectangles of the window's surface; false when it could not, and then the
    // caller sends them through SDL.
    // They go out with the next Flush (or whatever next talks to the server): the frame's other
    // work after its picture runs before the server is woken to draw it.
    bool Send(const SDL_Rect* rects, int count);
    void Flush();

    // For a wait of the window's own: the connection to poll, and whether events already read
    // from it wait in the client's queue (then polling would sleep on them).
    int ConnectionFd() const;
    bool EventsQueued() const;

private:
    struct Impl;
    explicit X11Present(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
