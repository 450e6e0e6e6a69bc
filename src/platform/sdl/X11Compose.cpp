#include "platform/sdl/X11Compose.h"

#include <SDL.h>

#include <clocale>
#include <cstdlib>

#ifdef SUDOKU_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include "platform/Log.h"

namespace engine {

namespace {
// A server name nobody registers: Xlib finds no such input method at once and opens none.
constexpr const char* kNoInputMethod = "@im=sudoku-opens-its-own";
}  // namespace

X11Compose::HoldOffSdl::HoldOffSdl() {
#ifdef SUDOKU_X11
    const char* mods = std::getenv("XMODIFIERS");
    had_ = mods != nullptr;
    before_ = mods ? mods : "";
    // Only Xlib's own input method (no server named, or "none") is ours to open later.
    if (!before_.empty() && before_ != "@im=none") return;
    held_ = setenv("XMODIFIERS", kNoInputMethod, 1) == 0;
#endif
}

X11Compose::HoldOffSdl::~HoldOffSdl() {
    if (!held_) return;
    if (had_) setenv("XMODIFIERS", before_.c_str(), 1);
    else unsetenv("XMODIFIERS");
}

#ifdef SUDOKU_X11

struct X11Compose::Impl {
    Display* display = nullptr;
    ::Window window = 0;
    XIM im = nullptr;
    XIC ic = nullptr;
    bool tried = false;

    ~Impl() {
        if (ic) XDestroyIC(ic);
        if (im) XCloseIM(im);
    }

    void Open() {
        tried = true;
        // In the player's locale, as SDL would have opened it; the program's own stays as it was.
        const char* now = std::setlocale(LC_CTYPE, nullptr);
        std::string before = now ? now : "C";
        std::setlocale(LC_CTYPE, "");
        XSetLocaleModifiers("");
        im = XOpenIM(display, nullptr, nullptr, nullptr);
        std::setlocale(LC_CTYPE, before.c_str());
        if (!im) Log::Error("X11: no input method for the locale; text is typed without Compose");
    }
};

X11Compose::X11Compose(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Compose::~X11Compose() = default;

std::unique_ptr<X11Compose> X11Compose::For(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->display = info.info.x11.display;
    impl->window = info.info.x11.window;
    return std::unique_ptr<X11Compose>(new X11Compose(std::move(impl)));
}

void X11Compose::SetFocus(bool on) {
    Impl& d = *impl_;
    if (on && !d.tried) d.Open();
    if (on && d.im && !d.ic) {
        d.ic = XCreateIC(d.im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, d.window,
                         XNFocusWindow, d.window, nullptr);
        if (d.ic) XSetICFocus(d.ic);
    } else if (!on && d.ic) {
        // Its filter would take dead keys from the board too: it lives only while a field types.
        XUnsetICFocus(d.ic);
        XDestroyIC(d.ic);
        d.ic = nullptr;
    }
    // The raw key presses, which SDL hands on after the input method has filtered them.
    SDL_EventState(SDL_SYSWMEVENT, d.ic ? SDL_ENABLE : SDL_DISABLE);
}

bool X11Compose::Active() const { return impl_->ic != nullptr; }

std::string X11Compose::TextOf(const SDL_Event& event) {
    if (!impl_->ic || event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return {};
    XEvent xe = event.syswm.msg->msg.x11.event;
    if (xe.type != KeyPress || xe.xkey.window != impl_->window) return {};
    char buf[64];
    KeySym sym = 0;
    Status status = 0;
    int n = Xutf8LookupString(impl_->ic, &xe.xkey, buf, sizeof buf, &sym, &status);
    if (n <= 0 || (status != XLookupChars && status != XLookupBoth)) return {};
    std::string text(buf, static_cast<std::size_t>(n));
    // Backspace, Return, Tab and Escape are keys of their own, not text.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return {};
    return text;
}

#else

struct X11Compose::Impl {};
X11Compose::X11Compose(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Compose::~X11Compose() = default;
std::unique_ptr<X11Compose> X11Compose::For(SDL_Window*) { return nullptr; }
void X11Compose::SetFocus(bool) {}
bool X11Compose::Active() const { return false; }
std::string X11Compose::TextOf(const SDL_Event&) { return {}; }

#endif

}  // namespace engine
