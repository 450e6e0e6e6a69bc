#include "platform/sdl/X11Present.h"

#include <SDL.h>

#include <algorithm>

#ifdef SUDOKU_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace engine {

#ifdef SUDOKU_X11

struct X11Present::Impl {
    SDL_Window* window = nullptr;
    Display* display = nullptr;
    ::Window xwindow = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    // An image header over SDL's surface pixels; it owns none of them.
    XImage* image = nullptr;
    const void* imagePixels = nullptr;
    int imageW = 0, imageH = 0, imagePitch = 0;

    ~Impl() {
        DropImage();
        if (gc) XFreeGC(display, gc);
    }

    void DropImage() {
        if (!image) return;
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }

    // The header for the surface as it is now; SDL makes a new surface when the window resizes.
    bool Track(SDL_Surface* s) {
        if (image && imagePixels == s->pixels && imageW == s->w && imageH == s->h && imagePitch == s->pitch) return true;
        DropImage();
        // Only a surface whose pixels are the visual's own, as SDL chose them from it.
        const SDL_PixelFormat* f = s->format;
        if (f->BytesPerPixel != 4 || f->Rmask != visual->red_mask || f->Gmask != visual->green_mask ||
            f->Bmask != visual->blue_mask)
            return false;
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, static_cast<char*>(s->pixels),
                             static_cast<unsigned>(s->w), static_cast<unsigned>(s->h), 32, s->pitch);
        if (!image) return false;
        // The pixels are in this machine's order; Xlib swaps them if the server's differs.
        image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
        if (image->bits_per_pixel != 32) {
            DropImage();
            return false;
        }
        imagePixels = s->pixels;
        imageW = s->w;
        imageH = s->h;
        imagePitch = s->pitch;
        return true;
    }
};

X11Present::X11Present(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Present::~X11Present() = default;

std::unique_ptr<X11Present> X11Present::For(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->display = info.info.x11.display;
    impl->xwindow = info.info.x11.window;
    // One round trip, once: the visual SDL made the window with, which its surface follows.
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(impl->display, impl->xwindow, &attributes) || !attributes.visual) return nullptr;
    impl->visual = attributes.visual;
    impl->depth = attributes.depth;
    impl->gc = XCreateGC(impl->display, impl->xwindow, 0, nullptr);
    if (!impl->gc) return nullptr;
    return std::unique_ptr<X11Present>(new X11Present(std::move(impl)));
}

bool X11Present::Send(const SDL_Rect* rects, int count) {
    SDL_Surface* s = SDL_GetWindowSurface(impl_->window);
    if (!s || !s->pixels || !impl_->Track(s)) return false;
    for (int i = 0; i < count; ++i) {
        int x = std::max(0, rects[i].x), y = std::max(0, rects[i].y);
        int right = std::min(s->w, rects[i].x + rects[i].w), bottom = std::min(s->h, rects[i].y + rects[i].h);
        if (right <= x || bottom <= y) continue;
        XPutImage(impl_->display, impl_->xwindow, impl_->gc, impl_->image, x, y, x, y, static_cast<unsigned>(right - x),
                  static_cast<unsigned>(bottom - y));
    }
    return true;
}

void X11Present::Flush() {
    // Written out now; the server draws them without anyone waiting for its answer.
    XFlush(impl_->display);
}

int X11Present::ConnectionFd() const { return ConnectionNumber(impl_->display); }
bool X11Present::EventsQueued() const { return XEventsQueued(impl_->display, QueuedAlready) > 0; }

#else

struct X11Present::Impl {};
X11Present::X11Present(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
X11Present::~X11Present() = default;
std::unique_ptr<X11Present> X11Present::For(SDL_Window*) { return nullptr; }
bool X11Present::Send(const SDL_Rect*, int) { return false; }
void X11Present::Flush() {}
int X11Present::ConnectionFd() const { return -1; }
bool X11Present::EventsQueued() const { return false; }

#endif

}  // namespace engine
