#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"

struct SDL_Renderer;

namespace engine {

class Node;

// A rectangle of output pixels.
struct PixelArea {
    int x = 0, y = 0, w = 0, h = 0;
};

// What the renderer reads from disk.
struct RendererAssets {
    std::string regularFont;  // a TrueType file
    std::string boldFont;
    std::string picturesDir;  // "<name>.png" for Image::Sprite "<name>"
    // Texts of digits, spaces and colons put together from cached glyphs (off: every text is
    // drawn by the font library, as tests compare).
    bool glyphRuns = true;
};

// Draws the scene tree onto an SDL renderer: the portrait canvas scaled to fit the output (a wider
// output shows the canvas beside it too, a taller one has bars), every shape and text drawn at the
// output's real pixel scale so it stays sharp.
class Renderer {
public:
    // Most texts, icons and corners kept ready to draw, and the memory they may hold.
    static constexpr std::size_t kCacheLimit = 768;
    static constexpr std::size_t kCacheBytes = std::size_t{48} << 20;

    // Throws std::runtime_error when a font cannot be opened.
    Renderer(SDL_Renderer* target, RendererAssets assets);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the output and draws the active nodes under each root, the second on top. `time` is
    // the game time, for the animator's short state effects.
    void Draw(Node& root, Node& overlay, double time);
    // Draws again only what changed since the last frame drawn, into an output that still holds
    // that frame, and returns the output areas it drew (none when nothing changed). The pixels are
    // those Draw would give. The first call, a call after Invalidate() and a call for an output of
    // another size draw everything.
    const std::vector<PixelArea>& DrawChanges(Node& root, Node& overlay, double time);
    // The output no longer holds the last frame (the window was exposed or resized).
    void Invalidate();

    // Where the canvas went in the last Draw.
    const Letterbox& Box() const;
    // True when the last Draw showed an effect that is still playing, so the caller keeps drawing.
    bool Animating() const;
    // What the caches of texts, icons and corners hold.
    std::size_t CachedTexts() const;
    std::size_t CachedBytes() const;
    // The pixels of the pictures it holds as textures (files and pictures made at run time).
    std::size_t PictureBytes() const;
    // How many texts were put together from cached glyphs rather than drawn by the font library.
    std::size_t GlyphRunTexts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<PixelArea> drawn_;
};

}  // namespace engine
