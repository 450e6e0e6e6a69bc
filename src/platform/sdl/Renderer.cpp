#include "platform/sdl/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Node.h"
#include "platform/Widgets.h"
#include "platform/sdl/Icons.h"
#include "platform/Log.h"
#include "platform/sdl/Shapes.h"

namespace engine {

namespace {

constexpr SDL_Color kBarColor{24, 24, 28, 255};
constexpr SDL_Color kCanvasColor{255, 255, 255, 255};
constexpr double kPopSeconds = 0.3;
constexpr float kPopFrom = 0.8f;
// Text textures are small but many (every label at every size it was shown); these bound the
// cache so a long session cannot grow without end.
constexpr std::size_t kMaxTexts = 512;
constexpr std::size_t kMaxTextBytes = std::size_t{32} << 20;
constexpr std::size_t kMaxIcons = 128;
constexpr int kMaxFontPixels = 512;
constexpr int kMaxIconPixels = 1024;
constexpr std::string_view kIconPrefix = "icon:";

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Canvas to output: a uniform scale and a shift (the letterbox, and pop-in effects).
struct Transform {
    float s = 1, tx = 0, ty = 0;
    Vec2 operator()(Vec2 p) const { return {p.x * s + tx, p.y * s + ty}; }
    // The same, first scaled by k about the canvas point c.
    Transform About(Vec2 c, float k) const { return {s * k, s * c.x * (1 - k) + tx, s * c.y * (1 - k) + ty}; }
};

// Turns a node's own drawing about its centre, in output pixels.
struct Spin {
    Vec2 centre{};
    float cos = 1, sin = 0;
    bool on = false;
    Spin() = default;
    Spin(Vec2 c, float degrees) : centre(c) {
        if (degrees == 0) return;
        float a = degrees * std::numbers::pi_v<float> / 180;
        cos = std::cos(a);
        sin = std::sin(a);
        on = true;
    }
    SDL_FPoint operator()(Vec2 p) const {
        if (!on) return {p.x, p.y};
        Vec2 d = p - centre;
        return {centre.x + d.x * cos - d.y * sin, centre.y + d.x * sin + d.y * cos};
    }
};

struct TextKey {
    std::string text;
    int pixels = 0;
    bool bold = false;
    int wrap = 0;   // wrap width in pixels, 0 = one line (or lines split at '\n' only)
    int align = 0;  // line alignment of wrapped text
    bool operator==(const TextKey&) const = default;
};

struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const {
        std::size_t h = std::hash<std::string>{}(k.text);
        h ^= std::hash<int>{}(k.pixels * 131 + k.wrap * 7 + k.align * 3 + (k.bold ? 1 : 0)) + 0x9e3779b9 + (h << 6) + (h >> 2);
        return h;
    }
};

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t used = 0;
};

int HAlign(Align a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int VAlign(Align a) { return static_cast<int>(a) / 3; }  // 0 top, 1 middle, 2 bottom

// Edges rounded to whole pixels; a visible rectangle never rounds away to nothing.
SDL_Rect PixelRect(float x, float y, float w, float h) {
    int x0 = static_cast<int>(std::lround(x)), y0 = static_cast<int>(std::lround(y));
    int x1 = static_cast<int>(std::lround(x + w)), y1 = static_cast<int>(std::lround(y + h));
    if (w > 0 && x1 <= x0) x1 = x0 + 1;
    if (h > 0 && y1 <= y0) y1 = y0 + 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

struct Renderer::Impl {
    SDL_Renderer* r = nullptr;
    RendererAssets assets;
    TTF_Font* regular = nullptr;
    TTF_Font* bold = nullptr;
    int regularPixels = 0, boldPixels = 0;

    std::unordered_map<TextKey, CachedTexture, TextKeyHash> texts;
    std::size_t textBytes = 0;
    std::map<std::pair<std::string, int>, CachedTexture> icons;
    std::unordered_map<std::string, CachedTexture> pictures;  // null texture: failed, reported once
    std::vector<std::string> unknownIcons;

    std::uint64_t frame = 0;
    Letterbox box;
    bool animating = false;
    double time = 0;
    SDL_Rect clip{};

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;

    ~Impl() {
        for (auto& [k, t] : texts) SDL_DestroyTexture(t.texture);
        for (auto& [k, t] : icons) SDL_DestroyTexture(t.texture);
        for (auto& [k, t] : pictures)
            if (t.texture) SDL_DestroyTexture(t.texture);
        if (regular) TTF_CloseFont(regular);
        if (bold) TTF_CloseFont(bold);
        TTF_Quit();
    }

    // ---- frame ----

    void Draw(Node& root, Node& overlay, double now) {
        ++frame;
        time = now;
        animating = false;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        box = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));

        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, kBarColor.r, kBarColor.g, kBarColor.b, kBarColor.a);
        SDL_RenderClear(r);
        clip = PixelRect(box.x, box.y, box.w, box.h);
        SDL_SetRenderDrawColor(r, kCanvasColor.r, kCanvasColor.g, kCanvasColor.b, kCanvasColor.a);
        SDL_RenderFillRect(r, &clip);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_RenderSetClipRect(r, &clip);

        Transform xf{box.scale, box.x, box.y};
        DrawNode(root, {}, xf);
        DrawNode(overlay, {}, xf);

        SDL_RenderSetClipRect(r, nullptr);
        Evict();
    }

    void DrawNode(Node& n, Vec2 origin, Transform xf) {
        if (!n.ActiveSelf()) return;
        Vec2 pos = origin + n.Position();
        Rect rect{pos.x, pos.y, n.Size().x, n.Size().y};

        if (Animator* an = n.GetAnimator(); an && !an->State().empty()) {
            double t = time - an->StateStart();
            if (t >= 0 && t < kPopSeconds) {
                float u = static_cast<float>(t / kPopSeconds);
                float ease = 1 - (1 - u) * (1 - u) * (1 - u);
                xf = xf.About(rect.Center(), kPopFrom + (1 - kPopFrom) * ease);
                animating = true;
            }
        }

        Vec2 tl = xf({rect.x, rect.y});
        Rect px{tl.x, tl.y, rect.w * xf.s, rect.h * xf.s};
        if (Visible(px, n.Rotation())) DrawOwn(n, px, xf.s);

        if (n.ChildCount() == 0) return;
        SDL_Rect saved = clip;
        if (n.ClipsChildren()) {
            SDL_Rect mine = PixelRect(px.x, px.y, px.w, px.h), both{};
            if (!SDL_IntersectRect(&clip, &mine, &both)) return;
            clip = both;
            SDL_RenderSetClipRect(r, &clip);
        }
        for (std::size_t i = 0; i < n.ChildCount(); ++i) DrawNode(*n.Child(i), pos, xf);
        if (n.ClipsChildren()) {
            clip = saved;
            SDL_RenderSetClipRect(r, &clip);
        }
    }

    bool Visible(const Rect& px, float rotation) const {
        float grow = rotation != 0 ? std::max(px.w, px.h) / 2 : 0;
        return px.x - grow < clip.x + clip.w && px.x + px.w + grow > clip.x && px.y - grow < clip.y + clip.h &&
               px.y + px.h + grow > clip.y;
    }

    void DrawOwn(Node& n, const Rect& px, float scale) {
        Spin spin(px.Center(), n.Rotation());
        if (Image* img = n.GetImage(); img && img->GetColor().a > 0) {
            const std::string& sprite = img->Sprite();
            if (sprite.empty())
                DrawShape(*img, px, scale, spin, n.Rotation());
            else if (sprite.starts_with(kIconPrefix))
                DrawIcon(*img, sprite.substr(kIconPrefix.size()), px, spin, n.Rotation());
            else
                DrawPicture(*img, px, spin, n.Rotation());
        }
        if (InputField* field = n.GetInputField())
            DrawField(*field, n.GetText(), px, scale, n.Rotation());
        else if (Text* text = n.GetText(); text && !text->Value().empty() && text->GetColor().a > 0)
            DrawText(*text, text->Value(), text->GetColor(), px, scale, n.Rotation(), false);
    }

    // ---- shapes ----

    void DrawShape(const Image& img, const Rect& px, float scale, const Spin& spin, float rotation) {
        FillMethod method = img.Fill();
        float amount = method == FillMethod::None ? 1 : img.FillAmount();
        if (amount <= 0 || px.w <= 0 || px.h <= 0) return;
        SDL_Color c = ToSdl(img.GetColor());
        float radius = std::min(img.CornerRadius() * scale, std::min(px.w, px.h) / 2);
        float line = img.Outline() * scale;
        bool hollow = line > 0 && px.w > 2 * line && px.h > 2 * line;
        bool partial = amount < 1;

        // Square, upright rectangles are the board's grid and cells: whole-pixel rectangles keep
        // them sharp and cost least.
        if (radius < 0.5f && rotation == 0 && !(partial && method == FillMethod::Radial)) {
            Rect area = Crop(px, method, amount);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            if (!hollow) {
                SDL_Rect rect = PixelRect(area.x, area.y, area.w, area.h);
                SDL_RenderFillRect(r, &rect);
                return;
            }
            WithClip(PixelRect(area.x, area.y, area.w, area.h), [&] {
                int t = std::max(1, static_cast<int>(std::lround(line)));
                SDL_Rect o = PixelRect(px.x, px.y, px.w, px.h);
                SDL_Rect sides[4] = {{o.x, o.y, o.w, t}, {o.x, o.y + o.h - t, o.w, t},
                                     {o.x, o.y + t, t, o.h - 2 * t}, {o.x + o.w - t, o.y + t, t, o.h - 2 * t}};
                SDL_RenderFillRects(r, sides, 4);
            });
            return;
        }

        int segments = shapes::CornerSegments(radius);
        auto outer = shapes::RoundedRect(px, radius, segments);
        if (!hollow) {
            if (partial && method == FillMethod::Radial) {
                Radial({{shapes::Offset(outer, 0.5f), 0.0f}, {shapes::Offset(outer, -0.5f), 1.0f}}, px.Center(), amount,
                       c, spin, true);
                return;
            }
            if (partial && method == FillMethod::Horizontal)
                outer = shapes::ClipHalfPlane(outer, {1, 0}, px.x + px.w * amount);
            else if (partial && method == FillMethod::Vertical)
                outer = shapes::ClipHalfPlane(outer, {0, -1}, -(px.y + px.h * (1 - amount)));
            FillConvex(outer, c, spin);
            return;
        }
        Rect in{px.x + line, px.y + line, px.w - 2 * line, px.h - 2 * line};
        auto inner = shapes::RoundedRect(in, std::max(0.0f, radius - line), segments);
        if (partial && method == FillMethod::Radial) {
            Radial({{shapes::Offset(outer, 0.5f), 0.0f},
                    {shapes::Offset(outer, -0.5f), 1.0f},
                    {shapes::Offset(inner, 0.5f), 1.0f},
                    {shapes::Offset(inner, -0.5f), 0.0f}},
                   px.Center(), amount, c, spin, false);
        } else if (partial) {
            // The clip rectangle is upright; a turned, partly filled outline is drawn unturned.
            Rect area = Crop(px, method, amount);
            WithClip(PixelRect(area.x, area.y, area.w, area.h), [&] { Ring(outer, inner, line, c, Spin{}); });
        } else {
            Ring(outer, inner, line, c, spin);
        }
    }

    static Rect Crop(const Rect& px, FillMethod method, float amount) {
        if (amount >= 1) return px;
        if (method == FillMethod::Horizontal) return {px.x, px.y, px.w * amount, px.h};
        if (method == FillMethod::Vertical) return {px.x, px.y + px.h * (1 - amount), px.w, px.h * amount};
        return px;
    }

    template <class F>
    void WithClip(SDL_Rect area, F&& draw) {
        SDL_Rect saved = clip, both{};
        if (!SDL_IntersectRect(&clip, &area, &both)) return;
        clip = both;
        SDL_RenderSetClipRect(r, &clip);
        draw();
        clip = saved;
        SDL_RenderSetClipRect(r, &clip);
    }

    void Vertex(SDL_FPoint p, SDL_Color c, float alpha = 1) {
        SDL_Color k = c;
        k.a = static_cast<Uint8>(std::lround(c.a * alpha));
        verts.push_back({p, k, {0, 0}});
    }

    void Flush(SDL_Texture* texture = nullptr) {
        if (!indices.empty())
            SDL_RenderGeometry(r, texture, verts.data(), static_cast<int>(verts.size()), indices.data(),
                               static_cast<int>(indices.size()));
        verts.clear();
        indices.clear();
    }

    // Closed loops of equal length joined by a band of triangles.
    void Band(int a, int b, int n) {
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            indices.insert(indices.end(), {a + i, a + j, b + j, a + i, b + j, b + i});
        }
    }

    // Loops from the outside in, each with its alpha; neighbouring loops are joined by bands.
    void Loops(const std::vector<std::pair<std::vector<Vec2>, float>>& loops, SDL_Color c, const Spin& spin,
               bool fillLast) {
        int n = static_cast<int>(loops.front().first.size());
        for (std::size_t l = 0; l < loops.size(); ++l) {
            for (auto& p : loops[l].first) Vertex(spin(p), c, loops[l].second);
            if (l > 0) Band(static_cast<int>((l - 1) * n), static_cast<int>(l * n), n);
        }
        if (fillLast) {
            int base = static_cast<int>((loops.size() - 1) * n);
            for (int i = 1; i + 1 < n; ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
        }
        Flush();
    }

    // A convex polygon with a one-pixel soft edge, which reads as anti-aliased at any scale.
    void FillConvex(const std::vector<Vec2>& poly, SDL_Color c, const Spin& spin) {
        if (poly.size() < 3) return;
        Loops({{shapes::Offset(poly, 0.5f), 0.0f}, {shapes::Offset(poly, -0.5f), 1.0f}}, c, spin, true);
    }

    void Ring(const std::vector<Vec2>& outer, const std::vector<Vec2>& inner, float width, SDL_Color c,
              const Spin& spin) {
        if (width >= 1) {
            Loops({{shapes::Offset(outer, 0.5f), 0.0f},
                   {shapes::Offset(outer, -0.5f), 1.0f},
                   {shapes::Offset(inner, 0.5f), 1.0f},
                   {shapes::Offset(inner, -0.5f), 0.0f}},
                  c, spin, false);
        } else {
            // Thinner than a pixel: a faint line of the same weight.
            Loops({{shapes::Offset(outer, 0.5f), 0.0f},
                   {shapes::Offset(outer, -width / 2), width},
                   {shapes::Offset(inner, -0.5f), 0.0f}},
                  c, spin, false);
        }
    }

    // A radial fill: rays from the centre cut each loop (outside in, each with its alpha) at the
    // fill's angles; neighbouring loops are joined by bands, the last one to the centre if asked.
    void Radial(const std::vector<std::pair<std::vector<Vec2>, float>>& loops, Vec2 centre, float amount,
                SDL_Color c, const Spin& spin, bool toCentre) {
        float end = amount * 2 * std::numbers::pi_v<float>;
        auto angles = shapes::RadialAngles(loops.front().first, centre, end);
        int k = static_cast<int>(loops.size());
        for (float a : angles) {
            Vec2 d = shapes::ClockDirection(a);
            for (auto& [loop, alpha] : loops) Vertex(spin(shapes::RayExit(loop, centre, d)), c, alpha);
        }
        int rays = static_cast<int>(angles.size());
        for (int i = 0; i + 1 < rays; ++i)
            for (int l = 0; l + 1 < k; ++l) {
                int a = i * k + l, b = (i + 1) * k + l;
                indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1});
            }
        if (toCentre) {
            int hub = static_cast<int>(verts.size());
            Vertex(spin(centre), c, loops.back().second);
            for (int i = 0; i + 1 < rays; ++i) indices.insert(indices.end(), {hub, i * k + k - 1, (i + 1) * k + k - 1});
        }
        Flush();
    }

    // ---- textures: pictures, icons, text ----

    void Blit(SDL_Texture* tex, int tw, int th, const Rect& dst, const Image* img, Color tint, const Spin& spin,
              float rotation) {
        SDL_Color c = ToSdl(tint);
        FillMethod method = img ? img->Fill() : FillMethod::None;
        float amount = method == FillMethod::None ? 1 : img->FillAmount();
        if (amount <= 0) return;
        if (method == FillMethod::Radial && amount < 1) {
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
            std::vector<Vec2> corners{{dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
            Vec2 centre = dst.Center();
            auto uv = [&](Vec2 p) { return SDL_FPoint{(p.x - dst.x) / dst.w, (p.y - dst.y) / dst.h}; };
            verts.push_back({spin(centre), c, uv(centre)});
            for (float a : shapes::RadialAngles(corners, centre, amount * 2 * std::numbers::pi_v<float>)) {
                Vec2 p = shapes::RayExit(corners, centre, shapes::ClockDirection(a));
                verts.push_back({spin(p), c, uv(p)});
            }
            for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
            Flush(tex);
            return;
        }
        SDL_Rect src{0, 0, tw, th};
        SDL_FRect out{dst.x, dst.y, dst.w, dst.h};
        if (amount < 1 && method == FillMethod::Horizontal) {
            src.w = std::max(1, static_cast<int>(std::lround(tw * amount)));
            out.w = dst.w * amount;
        } else if (amount < 1 && method == FillMethod::Vertical) {
            src.h = std::max(1, static_cast<int>(std::lround(th * amount)));
            src.y = th - src.h;
            out.h = dst.h * amount;
            out.y = dst.y + dst.h - out.h;
        }
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_FPoint pivot{spin.centre.x - out.x, spin.centre.y - out.y};
        SDL_RenderCopyExF(r, tex, &src, &out, rotation, &pivot, SDL_FLIP_NONE);
    }

    void DrawPicture(const Image& img, const Rect& px, const Spin& spin, float rotation) {
        auto it = pictures.find(img.Sprite());
        if (it == pictures.end()) {
            std::string path = assets.picturesDir + "/" + img.Sprite() + ".png";
            CachedTexture t;
            t.texture = IMG_LoadTexture(r, path.c_str());
            if (t.texture) {
                SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
                SDL_QueryTexture(t.texture, nullptr, nullptr, &t.w, &t.h);
            } else {
                Log::Error("picture not found or unreadable: " + path + " (" + IMG_GetError() + ")");
            }
            it = pictures.emplace(img.Sprite(), t).first;
        }
        if (it->second.texture)
            Blit(it->second.texture, it->second.w, it->second.h, px, &img, img.GetColor(), spin, rotation);
    }

    void DrawIcon(const Image& img, std::string_view name, const Rect& px, const Spin& spin, float rotation) {
        // Icons keep their shape: a square as large as the rectangle allows, centred in it.
        float side = std::min(px.w, px.h);
        int size = std::clamp(static_cast<int>(std::lround(side)), 1, kMaxIconPixels);
        std::pair<std::string, int> key{std::string(name), size};
        auto it = icons.find(key);
        if (it == icons.end()) {
            auto mask = icons::Rasterize(name, size);
            if (mask.empty()) {
                if (std::find(unknownIcons.begin(), unknownIcons.end(), name) == unknownIcons.end()) {
                    unknownIcons.emplace_back(name);
                    Log::Error("unknown icon: icon:" + std::string(name));
                }
                return;
            }
            it = icons.emplace(key, MaskTexture(mask, size, size)).first;
        }
        it->second.used = frame;
        Rect dst{px.x + (px.w - size) / 2, px.y + (px.h - size) / 2, static_cast<float>(size), static_cast<float>(size)};
        if (rotation == 0) {
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
        }
        if (it->second.texture) Blit(it->second.texture, size, size, dst, &img, img.GetColor(), spin, rotation);
    }

    // A white texture whose alpha is the mask, tinted when drawn.
    CachedTexture MaskTexture(const std::vector<std::uint8_t>& mask, int w, int h) {
        CachedTexture t;
        t.w = w;
        t.h = h;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return t;
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) row[x] = (Uint32{mask[static_cast<std::size_t>(y) * w + x]} << 24) | 0x00FFFFFFu;
        }
        t.texture = SDL_CreateTextureFromSurface(r, s);
        SDL_FreeSurface(s);
        if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        return t;
    }

    TTF_Font* FontAt(bool isBold, int pixels) {
        TTF_Font* f = isBold ? bold : regular;
        int& current = isBold ? boldPixels : regularPixels;
        if (current != pixels) {
            TTF_SetFontSize(f, pixels);
            current = pixels;
        }
        return f;
    }

    // The cached texture of a text at a pixel size, or null when it cannot be drawn.
    const CachedTexture* TextTexture(const std::string& value, int pixels, bool isBold, int wrap, int align) {
        TextKey key{value, pixels, isBold, wrap, wrap > 0 || value.find('\n') != std::string::npos ? align : 0};
        auto it = texts.find(key);
        if (it == texts.end()) {
            TTF_Font* f = FontAt(isBold, pixels);
            SDL_Color white{255, 255, 255, 255};
            SDL_Surface* s = nullptr;
            if (wrap > 0 || value.find('\n') != std::string::npos) {
                TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT
                                           : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                        : TTF_WRAPPED_ALIGN_RIGHT);
                s = TTF_RenderUTF8_Blended_Wrapped(f, value.c_str(), white, static_cast<Uint32>(wrap));
            } else {
                s = TTF_RenderUTF8_Blended(f, value.c_str(), white);
            }
            CachedTexture t;
            if (s) {
                t.texture = SDL_CreateTextureFromSurface(r, s);
                t.w = s->w;
                t.h = s->h;
                SDL_FreeSurface(s);
            }
            if (!t.texture) {
                Log::Error("cannot draw text \"" + value.substr(0, 40) + "\": " + TTF_GetError());
            } else {
                SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
                textBytes += static_cast<std::size_t>(t.w) * t.h * 4;
            }
            it = texts.emplace(std::move(key), t).first;
        }
        it->second.used = frame;
        return it->second.texture ? &it->second : nullptr;
    }

    // Draws a text in the rectangle; returns the right edge of what it drew (for the caret).
    float DrawText(const Text& style, const std::string& value, Color color, const Rect& px, float scale, float rotation,
                   bool measureOnly) {
        int pixels = std::clamp(static_cast<int>(std::lround(style.FontSize() * scale)), 1, kMaxFontPixels);
        int wrap = style.Wrap() ? std::max(1, static_cast<int>(px.w)) : 0;
        Align align = style.Alignment();
        const CachedTexture* t = TextTexture(value, pixels, style.Bold(), wrap, HAlign(align));
        if (!t) return px.x;
        float x = HAlign(align) == 0 ? px.x : HAlign(align) == 1 ? px.x + (px.w - t->w) / 2 : px.x + px.w - t->w;
        float y = VAlign(align) == 0 ? px.y : VAlign(align) == 1 ? px.y + (px.h - t->h) / 2 : px.y + px.h - t->h;
        if (rotation == 0) {
            // Whole pixels: glyphs rendered at the output's scale stay exactly as rendered.
            x = std::round(x);
            y = std::round(y);
        }
        if (!measureOnly) {
            Spin spin(px.Center(), rotation);
            Blit(t->texture, t->w, t->h, {x, y, static_cast<float>(t->w), static_cast<float>(t->h)}, nullptr, color,
                 spin, rotation);
        }
        return x + t->w;
    }

    // An input field shows its value in its text's style, or, while the value is empty and the
    // field not focused, the text itself as a faint placeholder; a focused field shows a caret.
    void DrawField(const InputField& field, const Text* text, const Rect& px, float scale, float rotation) {
        static const Text kDefaultStyle;
        const Text& style = text ? *text : kDefaultStyle;
        Color color = style.GetColor();
        float right = px.x;
        if (!field.Value().empty()) {
            right = DrawText(style, field.Value(), color, px, scale, rotation, false);
        } else {
            if (text && !text->Value().empty() && !field.Focused()) {
                Color faint = color;
                faint.a *= 0.45f;
                DrawText(style, text->Value(), faint, px, scale, rotation, false);
            }
            int h = HAlign(style.Alignment());
            right = h == 0 ? px.x : h == 1 ? px.x + px.w / 2 : px.x + px.w;
        }
        if (!field.Focused()) return;
        float height = style.FontSize() * scale * 1.1f;
        float width = std::max(1.0f, 3 * scale);
        float y = px.y + (px.h - height) / 2;
        SDL_Color c = ToSdl(color);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_Rect caret = PixelRect(right + width, y, width, height);
        SDL_RenderFillRect(r, &caret);
    }

    void Evict() {
        if (texts.size() > kMaxTexts || textBytes > kMaxTextBytes) {
            std::vector<std::pair<std::uint64_t, const TextKey*>> order;
            for (auto& [k, t] : texts)
                if (t.used != frame) order.push_back({t.used, &k});
            std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
            std::vector<TextKey> drop;
            std::size_t count = texts.size(), bytes = textBytes;
            for (auto& [used, k] : order) {
                if (count <= kMaxTexts * 3 / 4 && bytes <= kMaxTextBytes * 3 / 4) break;
                const CachedTexture& t = texts.at(*k);
                bytes -= static_cast<std::size_t>(t.w) * t.h * (t.texture ? 4 : 0);
                --count;
                drop.push_back(*k);
            }
            for (auto& k : drop) {
                auto it = texts.find(k);
                if (it->second.texture) {
                    textBytes -= static_cast<std::size_t>(it->second.w) * it->second.h * 4;
                    SDL_DestroyTexture(it->second.texture);
                }
                texts.erase(it);
            }
        }
        if (icons.size() > kMaxIcons) {
            std::vector<std::pair<std::uint64_t, std::pair<std::string, int>>> order;
            for (auto& [k, t] : icons)
                if (t.used != frame) order.push_back({t.used, k});
            std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i < order.size() && icons.size() > kMaxIcons * 3 / 4; ++i) {
                auto it = icons.find(order[i].second);
                SDL_DestroyTexture(it->second.texture);
                icons.erase(it);
            }
        }
    }
};

Renderer::Renderer(SDL_Renderer* target, RendererAssets assets) : impl_(std::make_unique<Impl>()) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start the font library: ") + TTF_GetError());
    impl_->r = target;
    impl_->assets = std::move(assets);
    // The size is set per text; 32 is only where a font has to start.
    impl_->regular = TTF_OpenFont(impl_->assets.regularFont.c_str(), 32);
    if (!impl_->regular)
        throw std::runtime_error("cannot open font " + impl_->assets.regularFont + ": " + TTF_GetError());
    impl_->bold = TTF_OpenFont(impl_->assets.boldFont.c_str(), 32);
    if (!impl_->bold) throw std::runtime_error("cannot open font " + impl_->assets.boldFont + ": " + TTF_GetError());
    impl_->regularPixels = impl_->boldPixels = 32;
    TTF_SetFontHinting(impl_->regular, TTF_HINTING_LIGHT);
    TTF_SetFontHinting(impl_->bold, TTF_HINTING_LIGHT);
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() = default;

void Renderer::Draw(Node& root, Node& overlay, double time) { impl_->Draw(root, overlay, time); }
const Letterbox& Renderer::Box() const { return impl_->box; }
bool Renderer::Animating() const { return impl_->animating; }
std::size_t Renderer::CachedTexts() const { return impl_->texts.size(); }

}  // namespace engine
