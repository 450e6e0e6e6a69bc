#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>

#include <atomic>
#include <cerrno>
#include <unistd.h>

#include "platform/Engine.h"
#include "platform/Pictures.h"
#include "platform/Node.h"
#include "platform/sdl/Frontend.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/X11Compose.h"
#include "platform/sdl/X11Present.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

namespace {

// A quit asked by a signal must wake the loop at once: the signal may land on any of the
// program's threads, while the loop sleeps on the display connection until its next deadline
// and SDL hears of the signal only when it next reads its events.
std::atomic<int> g_signalWake{-1};
struct sigaction g_previousTerm {}, g_previousInt {};

void WakeOnSignal(int sig) {
    int saved = errno;
    if (int fd = g_signalWake.load(); fd >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto w = write(fd, &one, sizeof one);
    }
    // SDL's own handler turns it into its quit event.
    const struct sigaction& previous = sig == SIGTERM ? g_previousTerm : g_previousInt;
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) previous.sa_handler(sig);
    errno = saved;
}


constexpr int kDefaultWidth = 450, kDefaultHeight = 800;  // when no display tells its size
constexpr int kMinWidth = 270, kMinHeight = 480;
constexpr double kBusyFrame = 1.0 / 60;
// Up to this many changed pixels (256 KB, about what the X socket buffers) a frame sends them
// itself on X11; more go through SDL's shared memory, where one round trip costs less than
// waiting on the socket while the server drains it.
constexpr long kSentItselfPixels = 1L << 16;
// A loop woken only by its timer lets SDL pump at least this often.
constexpr Uint64 kPumpAtLeastMs = 10000;

std::optional<KeyPress> MapKey(const SDL_Keysym& k) {
    KeyPress p;
    p.ctrl = (k.mod & KMOD_CTRL) != 0;
    p.shift = (k.mod & KMOD_SHIFT) != 0;
    SDL_Keycode c = k.sym;
    if (c >= SDLK_0 && c <= SDLK_9) p.key = static_cast<Key>(static_cast<int>(Key::Digit0) + (c - SDLK_0));
    else if (c >= SDLK_KP_1 && c <= SDLK_KP_9) p.key = static_cast<Key>(static_cast<int>(Key::Digit1) + (c - SDLK_KP_1));
    else if (c == SDLK_KP_0) p.key = Key::Digit0;
    else if (c >= SDLK_a && c <= SDLK_z) p.key = static_cast<Key>(static_cast<int>(Key::A) + (c - SDLK_a));
    else {
        switch (c) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: p.key = Key::Escape; break;
        case SDLK_BACKSPACE: p.key = Key::Backspace; break;
        case SDLK_DELETE: p.key = Key::Delete; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: p.key = Key::Return; break;
        case SDLK_LEFT: p.key = Key::Left; break;
        case SDLK_RIGHT: p.key = Key::Right; break;
        case SDLK_UP: p.key = Key::Up; break;
        case SDLK_DOWN: p.key = Key::Down; break;
        case SDLK_TAB: p.key = Key::Tab; break;
        case SDLK_SPACE: p.key = Key::Space; break;
        default: return std::nullopt;
        }
    }
    return p;
}

bool RepeatsWhenHeld(Key k) {
    return k == Key::Left || k == Key::Right || k == Key::Up || k == Key::Down || k == Key::Backspace || k == Key::Delete;
}

class Window {
public:
    Window(Engine& engine, const FrontendOptions& options) : engine_(engine), options_(options) {
        // The window's class (X11) and app id (Wayland) name the launcher, so the desktop shows
        // the game's icon and name on it; a value in the environment wins.
        if (!options.appId.empty()) {
            setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
            setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
        }
        bool ownInputMethod = false;
        {
            // The input method waits for the first text field: it is not on the way to the first frame.
            X11Compose::HoldOffSdl holdOff;
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
            ownInputMethod = holdOff.Held();
        }
        // Without a display SDL falls back to drivers that show nothing; a window nobody can see
        // would run for ever.
        if (const char* driver = SDL_GetCurrentVideoDriver();
            driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw std::runtime_error("no display to open the window on (set DISPLAY, or use --screenshot)");
        }
        // Pictures scaled smoothly; the compositor may stay on (no flicker when idle).
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // SDL's software renderer draws a whole frame in about 2 ms at the default window size; a
        // GL driver (Mesa, measured) adds some 100 MB and 60 ms of start-up for nothing this game
        // needs. SDL_RENDER_DRIVER=opengl in the environment overrides this.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        int w = kDefaultWidth, h = kDefaultHeight;
        if (options.sizeGiven) {
            w = std::max(kMinWidth, options.width);
            h = std::max(kMinHeight, options.height);
        } else if (SDL_Rect usable{}; SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // A place no display shows any more still tells the shape the player last had.
            std::optional<double> shape;
            if (options.place && options.place->height > 0)
                shape = static_cast<double>(options.place->width) / options.place->height;
            WindowSize first = FirstWindowSize(usable.w, usable.h, shape);
            w = std::max(kMinWidth, first.width);
            h = std::max(kMinHeight, first.height);
        }
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
        if (options.place && !options.sizeGiven && OnADisplay(*options.place)) {
            x = options.place->x;
            y = options.place->y;
            w = std::max(kMinWidth, options.place->width);
            h = std::max(kMinHeight, options.place->height);
            if (options.place->maximized) flags |= SDL_WINDOW_MAXIMIZED;
        }
        place_ = {x, y, w, h, false};
        // Hidden until its first frame is drawn, so nobody ever sees an empty window.
        window_ = SDL_CreateWindow("Sudoku", x, y, w, h, flags);
        if (!window_) throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
        SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, 0);
        if (!sdl_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
        // SDL's software renderer draws straight into the window's own pixels, which stay as drawn
        // between frames: a frame then redraws and sends to the display only what changed.
        SDL_RendererInfo info{};
        incremental_ = SDL_GetRendererInfo(sdl_, &info) == 0 && info.name && std::string(info.name) == "software";
        if (incremental_) x11_ = X11Present::For(window_);
        renderer_.emplace(sdl_, options.assets);
        FollowOutputSize();
        if (ownInputMethod) compose_ = X11Compose::For(window_);
        // SDL starts with text input on; it is only wanted while a field has the focus.
        SDL_StopTextInput();
        // A network answer wakes the loop at once rather than at the next timer.
        wakeEvent_ = SDL_RegisterEvents(1);
        if (x11_) {
            int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (fd >= 0) wake_ = std::make_shared<WakeFd>(fd);
        }
        if (wake_) {
            g_signalWake.store(wake_->fd);
            struct sigaction sa {};
            sa.sa_handler = WakeOnSignal;
            sigemptyset(&sa.sa_mask);
            sa.sa_flags = SA_RESTART;
            sigaction(SIGTERM, &sa, &g_previousTerm);
            sigaction(SIGINT, &sa, &g_previousInt);
            wakesOnSignal_ = true;
        }
        if (wakeEvent_ != static_cast<Uint32>(-1)) {
            Uint32 type = wakeEvent_;
            // A worker may still hold the hook after the window is gone: it keeps the descriptor
            // open until then, so a late wake-up never writes into a file opened since.
            MainThread::SetWakeHook([type, wake = wake_] {
                SDL_Event e{};
                e.type = type;
                SDL_PushEvent(&e);
                if (wake) {
                    std::uint64_t one = 1;
                    [[maybe_unused]] auto w = write(wake->fd, &one, sizeof one);
                }
            });
        }
    }

    ~Window() {
        if (wakesOnSignal_) {
            sigaction(SIGTERM, &g_previousTerm, nullptr);
            sigaction(SIGINT, &g_previousInt, nullptr);
            g_signalWake.store(-1);
        }
        MainThread::SetWakeHook(nullptr);
        compose_.reset();
        x11_.reset();
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    int Run() {
        Uint64 last = SDL_GetPerformanceCounter();
        double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        while (!closing_) {
            // A game in the background runs no frames, as on a phone: the clock stands still and
            // nothing is caught up when it comes back.
            if (engine_.InBackground()) {
                SDL_Event ev;
                if (SDL_WaitEvent(&ev)) {
                    Handle(ev);
                    while (SDL_PollEvent(&ev)) Handle(ev);
                }
                last = SDL_GetPerformanceCounter();
                continue;
            }
            // Work posted by worker threads runs in the next frame (the engine drains the queue).
            bool busy = engine_.NeedsNextFrame() || renderer_->Animating() || MainThread::Pending() > 0;
            double now = (SDL_GetPerformanceCounter() - last) / frequency;
            double due = busy ? kBusyFrame : engine_.SecondsUntilDue();
            double wait = due - now;

            // With nothing due the loop sleeps until an event: a still screen never wakes.
            SDL_Event ev;

            bool got = false;
            if (!presented_ || wait <= 0) got = SDL_PollEvent(&ev);
            else if (!std::isfinite(due) || wait > 86400) got = WaitEvent(&ev, -1);
            // A millisecond more: waits count whole milliseconds, and waking before the deadline
            // would cost a second wake-up for the same tick.
            else got = WaitEvent(&ev, static_cast<int>(std::ceil(wait * 1000)) + 1);
            if (got) {
                Handle(ev);
                while (SDL_PollEvent(&ev)) Handle(ev);
            }
            if (closing_) break;

            Uint64 tick = SDL_GetPerformanceCounter();
            // Sleeping until the deadline was the engine's own choice, not a stall.
            engine_.StepAfterSleep((tick - last) / frequency, busy ? 0 : due);
            last = tick;
            if (engine_.QuitRequested()) break;

            if (engine::Revision() != drawnRevision_ || dirty_ || renderer_->Animating()) {
                drawnRevision_ = engine::Revision();
                UpdateTextInput();
                if (!minimised_) Present();
            }

            if (!shown_) {
                shown_ = true;
                SDL_ShowWindow(window_);
                KeepPlace();
                // The first frame is already drawn: send it the moment the window is mapped.
                resend_ = true;
                Present();
            }
            engine_.FrameShown();
        }
        engine_.Shutdown();
        if (options_.onClosed) {
            WindowPlace p = place_;
            p.maximized = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) != 0;
            options_.onClosed(p);
        }
        return 0;
    }


private:
    // The next event, waiting up to `ms` milliseconds for it (-1: for ever). SDL's own wait reads
    // the X connection a dozen times before it sleeps; on X11 this reads it once a wake-up and
    // sleeps on it and on the workers' wake-up. The frame's pixels go out just before the sleep,
    // so the display server, woken by them, takes the processor from a loop that has nothing
    // left to do.
    bool WaitEvent(SDL_Event* ev, int ms) {
        if (!x11_ || !wake_) {
            // SDL's wait sends what Xlib holds before it sleeps.
            return ms < 0 ? SDL_WaitEvent(ev) == 1 : SDL_WaitEventTimeout(ev, ms) == 1;
        }
        if (SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
        // Flushing can take in events that had already arrived; they are looked for after it.
        x11_->Flush();
        bool pump = true;
        if (!x11_->EventsQueued()) {
            pollfd fds[2] = {{x11_->ConnectionFd(), POLLIN, 0}, {wake_->fd, POLLIN, 0}};
            // A signal (SDL turns SIGTERM into a quit event) ends the wait early, as it should.
            int ready = poll(fds, 2, ms);
            if (ready > 0 && (fds[1].revents & POLLIN)) {
                std::uint64_t n = 0;
                [[maybe_unused]] auto r = read(wake_->fd, &n, sizeof n);
            }
            // The timer alone gives SDL nothing to read (its pump would read the connection four
            // times for nothing); its own upkeep (the screen saver held off) still runs now and then.
            pump = ready != 0 || x11_->EventsQueued() || SDL_GetTicks64() - pumped_ >= kPumpAtLeastMs;
        }
        if (pump) {
            SDL_PumpEvents();
            pumped_ = SDL_GetTicks64();
        }
        return SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }

    void Present() {
        if (!incremental_) {
            dirty_ = false;
            renderer_->Draw(engine_.Root(), engine_.Overlay(), engine_.Time());
            SDL_RenderPresent(sdl_);
        } else {
            bool resend = resend_;
            dirty_ = resend_ = false;
            const auto& areas = renderer_->DrawChanges(engine_.Root(), engine_.Overlay(), engine_.Time());
            if (!shown_) return;
            if (resend) {
                SDL_RenderFlush(sdl_);
                SDL_UpdateWindowSurface(window_);
            } else if (!areas.empty()) {
                SDL_RenderFlush(sdl_);
                rects_.clear();
                long pixels = 0;
                for (const auto& a : areas) {
                    rects_.push_back({a.x, a.y, a.w, a.h});
                    pixels += static_cast<long>(a.w) * a.h;
                }
                int n = static_cast<int>(rects_.size());
                if (!x11_ || pixels > kSentItselfPixels || !x11_->Send(rects_.data(), n))
                    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), n);
            } else {
                return;
            }
        }
        if (!shown_) return;
        if (!presented_) {
            presented_ = true;
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - options_.started).count();
            Log::Info("first frame presented " + std::to_string(static_cast<int>(std::lround(ms))) + " ms after start");
            if (options_.printStartup) std::printf("startup: first frame presented after %.1f ms\n", ms);
            std::fflush(stdout);
        }
    }

    // A maximised or minimised window keeps the place it had as a normal window, to come back to.
    void KeepPlace() {
        if (!window_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) return;
        SDL_GetWindowPosition(window_, &place_.x, &place_.y);
        SDL_GetWindowSize(window_, &place_.width, &place_.height);
    }

    // Whether most of the window's title strip would land on a display that is there now.
    static bool OnADisplay(const WindowPlace& p) {
        SDL_Rect strip{p.x, p.y, std::max(1, p.width), 40}, on{};
        for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_IntersectRect(&strip, &bounds, &on) &&
                on.w * 2 >= strip.w && on.h * 2 >= strip.h)
                return true;
        }
        return false;
    }

    void UpdateTextInput() {
        bool want = engine_.FocusedField() != nullptr;
        if (want == textInput_) return;
        textInput_ = want;
        if (want) SDL_StartTextInput();
        else SDL_StopTextInput();
        if (compose_) compose_->SetFocus(want);
    }

    // The screens are laid out for what the window shows of the canvas.
    void FollowOutputSize() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0 && w > 0 && h > 0)
            engine_.SetCanvas(Letterbox::Fit(static_cast<float>(w), static_cast<float>(h)).shown);
    }

    Vec2 ToCanvas(float x, float y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return Letterbox::Fit(static_cast<float>(w), static_cast<float>(h)).ToCanvas({x, y});
    }

    void Background(bool on) {
        if (on == engine_.InBackground()) return;
        engine_.SetBackground(on);
    }

    void Handle(const SDL_Event& ev) {
        switch (ev.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: closing_ = true; break;
        case SDL_APP_WILLENTERBACKGROUND: Background(true); break;
        case SDL_APP_DIDENTERFOREGROUND: Background(false); dirty_ = resend_ = true; break;
        case SDL_DROPFILE:
            if (ev.drop.file) {
                FileDrops::Deliver(ev.drop.file);
                SDL_free(ev.drop.file);
            }
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_MOVED: KeepPlace(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                KeepPlace();
                FollowOutputSize();
                [[fallthrough]];
            case SDL_WINDOWEVENT_EXPOSED: dirty_ = resend_ = true; break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                minimised_ = true;
                Background(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                if (minimised_) {
                    minimised_ = false;
                    Background(false);
                }
                dirty_ = resend_ = true;
                break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive again as mouse events; the finger events already carried them.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || pressed_) break;
            pressed_ = true;
            SDL_CaptureMouse(SDL_TRUE);
            engine_.PointerDown(ToCanvas(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || !pressed_ || finger_) break;
            engine_.PointerMove(ToCanvas(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !pressed_ || finger_) break;
            pressed_ = false;
            SDL_CaptureMouse(SDL_FALSE);
            engine_.PointerUp(ToCanvas(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)));
            break;
        case SDL_FINGERDOWN:
            // Only the first finger plays; others are ignored until it lifts.
            if (pressed_) break;
            pressed_ = true;
            finger_ = ev.tfinger.fingerId;
            engine_.PointerDown(FingerPoint(ev.tfinger));
            break;
        case SDL_FINGERMOTION:
            if (finger_ && *finger_ == ev.tfinger.fingerId) engine_.PointerMove(FingerPoint(ev.tfinger));
            break;
        case SDL_FINGERUP:
            if (!finger_ || *finger_ != ev.tfinger.fingerId) break;
            finger_.reset();
            pressed_ = false;
            engine_.PointerUp(FingerPoint(ev.tfinger));
            break;
        case SDL_KEYDOWN: {
            auto key = MapKey(ev.key.keysym);
            if (key && (!ev.key.repeat || RepeatsWhenHeld(key->key))) engine_.KeyDown(*key);
            break;
        }
        case SDL_TEXTINPUT:
            // With an input method of the window's own, its text is the one that counts.
            if (textInput_ && !(compose_ && compose_->Active())) engine_.TextInput(ev.text.text);
            break;
        case SDL_SYSWMEVENT:
            if (compose_ && textInput_)
                if (std::string text = compose_->TextOf(ev); !text.empty()) engine_.TextInput(text);
            break;
        default: break;
        }
    }

    Vec2 FingerPoint(const SDL_TouchFingerEvent& f) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return ToCanvas(f.x * static_cast<float>(w), f.y * static_cast<float>(h));
    }

    Engine& engine_;
    const FrontendOptions& options_;
    SDL_Window* window_ = nullptr;
    Uint32 wakeEvent_ = static_cast<Uint32>(-1);
    SDL_Renderer* sdl_ = nullptr;
    std::optional<Renderer> renderer_;
    std::unique_ptr<X11Present> x11_;  // null: every frame goes through SDL
    std::unique_ptr<X11Compose> compose_;  // null: SDL's own input method, if any
    struct WakeFd {
        int fd;
        explicit WakeFd(int f) : fd(f) {}
        ~WakeFd() { close(fd); }
        WakeFd(const WakeFd&) = delete;
        WakeFd& operator=(const WakeFd&) = delete;
    };
    std::shared_ptr<WakeFd> wake_;  // with x11_: written by the workers' wake-up and by signals
    bool wakesOnSignal_ = false;
    Uint64 pumped_ = 0;             // when SDL last read the connection, in SDL's milliseconds
    std::uint64_t drawnRevision_ = 0;
    bool dirty_ = true;
    bool resend_ = false;  // the window lost what it showed: send all of it again
    bool closing_ = false;
    bool minimised_ = false;
    bool presented_ = false;
    bool shown_ = false;
    bool incremental_ = false;
    std::vector<SDL_Rect> rects_;
    bool textInput_ = false;
    bool pressed_ = false;
    WindowPlace place_;
    std::optional<SDL_FingerID> finger_;
};

}  // namespace

int RunWindow(Engine& engine, const FrontendOptions& options) {
    Window window(engine, options);
    return window.Run();
}

}  // namespace engine
