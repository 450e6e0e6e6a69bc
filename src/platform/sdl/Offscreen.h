#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/Renderer.h"

namespace engine {

class Engine;

// An RGBA picture in memory, row by row, 4 bytes a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Color At(int x, int y) const;
    std::size_t DistinctColors() const;
};

// Reads a picture file as the game reads its own (PictureFile.h); nullopt when it cannot.
std::optional<Picture> LoadPicture(const std::string& path);

// Draws into memory with SDL's software renderer: no window, no display, no video driver.
class OffscreenTarget {
public:
    // Throws std::runtime_error when the surface, the renderer or a font cannot be made.
    OffscreenTarget(int width, int height, RendererAssets assets);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    void Draw(Engine& engine);
    // Draws only what changed since the last frame drawn here, as the window does; returns the
    // areas drawn.
    const std::vector<PixelArea>& DrawChanges(Engine& engine);
    // The last drawn frame.
    Picture Read() const;
    // Writes the last drawn frame; false with a message when it cannot.
    bool SavePng(const std::string& path, std::string& error) const;

    Renderer& GetRenderer();
    int Width() const;
    int Height() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
