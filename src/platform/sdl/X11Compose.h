#pragma once

#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

// The locale's input method on X11, opened when a text field first takes the keyboard rather
// than when the window opens: opening it reads the locale's Compose table, half a megabyte in a
// UTF-8 locale, which held the first frame back by some 9 ms. While a field has the keyboard it
// turns key presses into text, dead keys and Compose sequences included.
class X11Compose {
public:
    // Around the start of SDL's video: keeps SDL from opening the input method itself, unless
    // the player's environment names one (an input method server, or IBus and Fcitx, which SDL
    // reaches over the desktop bus), which is then SDL's as before.
    class HoldOffSdl {
    public:
        HoldOffSdl();
        ~HoldOffSdl();
        HoldOffSdl(const HoldOffSdl&) = delete;
        HoldOffSdl& operator=(const HoldOffSdl&) = delete;
        // Whether SDL was kept from opening it, so that the window is to open its own.
        bool Held() const { return held_; }

    private:
        bool held_ = false;
        bool had_ = false;
        std::string before_;
    };

    // Null unless the window is an X11 window (and X11 is built in).
    static std::unique_ptr<X11Compose> For(SDL_Window* window);
    ~X11Compose();
    X11Compose(const X11Compose&) = delete;
    X11Compose& operator=(const X11Compose&) = delete;

    // A field takes the keyboard (the input method opens the first time) or gives it back.
    void SetFocus(bool on);
    // Whether key presses become text here rather than through SDL's text events.
    bool Active() const;
    // The text an event of the window's (SDL_SYSWMEVENT) makes; empty for any other.
    std::string TextOf(const SDL_Event& event);

private:
    struct Impl;
    explicit X11Compose(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
