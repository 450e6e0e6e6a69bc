/*
 * Renders engine frames into an SDL surface in memory and hands them back as RGBA pictures or PNG
 * files. OffscreenTarget stacks a scene Renderer on a software SDL renderer that draws into the
 * surface. Draw and DrawChanges paint through that stack and flush it; Read and SavePng then
 * convert the surface. The surface keeps its pixels between calls, which is what lets DrawChanges
 * repaint only some areas.
 */
#include "platform/sdl/Offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <set>
#include <stdexcept>

#include "platform/Engine.h"
#include "platform/desktop/PictureFile.h"

namespace engine {

Color Picture::At(int x, int y) const {
    // Points outside give a clear colour instead of reading past the buffer.
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return Color::Bytes(p[0], p[1], p[2], p[3]);
}

std::size_t Picture::DistinctColors() const {
    std::set<std::uint32_t> seen;
    // Packs each pixel into one number, so colours that differ only in alpha count separately.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        seen.insert(std::uint32_t{rgba[i]} << 24 | std::uint32_t{rgba[i + 1]} << 16 | std::uint32_t{rgba[i + 2]} << 8 |
                    rgba[i + 3]);
    return seen.size();
}

namespace {

Picture FromSurface(SDL_Surface* s) {
    Picture pic;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R, G, B, A
    // A failed conversion shows as an empty 0 x 0 picture.
    if (!rgba) return pic;
    pic.width = rgba->w;
    pic.height = rgba->h;
    pic.rgba.resize(static_cast<std::size_t>(pic.width) * pic.height * 4);
    // Copied row by row because a surface's pitch may be larger than width * 4.
    for (int y = 0; y < pic.height; ++y)
        SDL_memcpy(&pic.rgba[static_cast<std::size_t>(y) * pic.width * 4], static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch,
                   static_cast<std::size_t>(pic.width) * 4);
    SDL_FreeSurface(rgba);
    return pic;
}

}  // namespace

std::optional<Picture> LoadPicture(const std::string& path) {
    std::string error;
    auto image = DecodePictureFile(path, error);
    if (!image) return std::nullopt;
    return Picture{image->width, image->height, std::move(image->rgba)};
}

struct OffscreenTarget::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Renderer> scene;
    // The order matters: the scene's textures belong to the SDL renderer, which in turn draws into
    // the surface. If the constructor throws halfway, this still runs and frees whatever was made.
    ~Impl() {
        scene.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

OffscreenTarget::OffscreenTarget(int width, int height, RendererAssets assets) : impl_(std::make_unique<Impl>()) {
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl_->surface) throw std::runtime_error(std::string("cannot make an off-screen surface: ") + SDL_GetError());
    impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->renderer) throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
    impl_->scene = std::make_unique<Renderer>(impl_->renderer, std::move(assets));
}

OffscreenTarget::~OffscreenTarget() = default;

void OffscreenTarget::Draw(Engine& engine) {
    impl_->scene->Draw(engine.Root(), engine.Overlay(), engine.Time());
    // SDL may queue drawing commands; without the flush the surface could still lack part of the
    // frame when it is read.
    SDL_RenderFlush(impl_->renderer);
}

const std::vector<PixelArea>& OffscreenTarget::DrawChanges(Engine& engine) {
    // The list belongs to the scene and is refilled by the next DrawChanges, so callers must copy
    // what they want to keep.
    const auto& areas = impl_->scene->DrawChanges(engine.Root(), engine.Overlay(), engine.Time());
    SDL_RenderFlush(impl_->renderer);
    return areas;
}

Picture OffscreenTarget::Read() const { return FromSurface(impl_->surface); }

bool OffscreenTarget::SavePng(const std::string& path, std::string& error) const {
    // Drop the unused alpha channel: the picture is opaque, and viewers show it as such.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(impl_->surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) {
        error = SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(rgb, path.c_str());
    // Released before the result is checked, so both outcomes free the copy.
    SDL_FreeSurface(rgb);
    if (rc != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

Renderer& OffscreenTarget::GetRenderer() { return *impl_->scene; }
int OffscreenTarget::Width() const { return impl_->surface->w; }
int OffscreenTarget::Height() const { return impl_->surface->h; }

}  // namespace engine
