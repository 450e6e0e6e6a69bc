#include "platform/sdl/Renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Pictures.h"
#include "platform/Utf8.h"
#include "platform/Widgets.h"
#include "platform/desktop/PictureFile.h"
#include "platform/sdl/GlyphRuns.h"
#include "platform/sdl/Icons.h"
#include "platform/sdl/Shapes.h"
#include "platform/sdl/TextDirection.h"

namespace engine {

namespace {

constexpr SDL_Color kBarColor{24, 24, 28, 255};
constexpr SDL_Color kCanvasColor{255, 255, 255, 255};
constexpr double kPopSeconds = 0.3;
constexpr float kPopFrom = 0.8f;
// Texts, icons and corners are kept as coverage masks, each with textures in the few colours it
// was last drawn in. These bound the cache so that a long session cannot grow without end.
constexpr std::size_t kMaxMasks = Renderer::kCacheLimit;
constexpr std::size_t kMaxMaskBytes = Renderer::kCacheBytes;
constexpr std::size_t kColoursPerMask = 4;
constexpr int kMaxFontPixels = 512;
constexpr int kMaxIconPixels = 1024;
constexpr std::string_view kIconPrefix = "icon:";
constexpr std::size_t kMaxFaces = 12;  // font faces kept open, one per style and pixel size
constexpr int kMaskMargin = 2;  // clear pixels around a shape's coverage picture
// More separate changed areas than this are drawn as the one box around them.
constexpr std::size_t kMaxDamageAreas = 12;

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

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t serial = 0;  // of a picture made at run time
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

// Where a sibling's far edges must stop so a gap between them keeps a pixel (-1: anywhere).
struct Trim {
    int right = -1, bottom = -1;
};

}  // namespace

struct Renderer::Impl {
    SDL_Renderer* r = nullptr;
    RendererAssets assets;
    // Each font file is mapped once; a face is kept open for each size in use, so that the glyphs
    // it has drawn stay cached (setting another size on one face would throw them away) and a new
    // text such as the next second of the clock costs no file reads.
    struct FontFile {
        const void* data = nullptr;
        std::size_t size = 0;
        ~FontFile() {
            if (data) munmap(const_cast<void*>(data), size);
        }
    };
    FontFile regularFile, boldFile;
    struct Face {
        bool bold;
        int pixels;
        TTF_Font* font;
        std::uint64_t used;
    };
    std::vector<Face> faces;
    std::optional<GlyphRuns> runs;
    std::size_t runTexts = 0;

    // A coverage mask (text, icon or corner) and its textures, coloured in: SDL's software
    // renderer blends an uncoloured copy three times faster than one it has to tint.
    struct Mask {
        int w = 0, h = 0;
        std::vector<std::uint8_t> alpha;  // empty: could not be made (reported once)
        std::uint64_t used = 0;
        bool text = false;
        std::vector<std::pair<Uint32, SDL_Texture*>> coloured;  // most recently made last
        std::size_t Bytes() const { return alpha.size() * (1 + 4 * coloured.size()); }
    };
    std::unordered_map<std::string, Mask> masks;
    std::size_t maskBytes = 0;
    std::unordered_map<std::string, CachedTexture> pictures;  // null texture: failed, reported once
    // Lines cut to fit with an ellipsis, by size, face, width and line.
    std::unordered_map<std::string, std::string> fitted;
    std::vector<std::string> unknownIcons;

    std::uint64_t frame = 0;
    Letterbox box;
    bool animating = false;
    double time = 0;
    SDL_Rect clip{};

    struct Item {
        Node* node;
        Rect px;
        float scale;
        SDL_Rect clip;
        bool hidden;
    };
    std::vector<Item> items;
    bool canvasHidden = false;

    // Everything that decides how one item looks: two items with equal looks at the same place
    // in the drawing order draw the same pixels.
    struct Look {
        Rect px;
        float scale = 1;
        int clip[4] = {};
        float rotation = 0;
        bool image = false, text = false, field = false;
        Color imageColor, textColor;
        std::string sprite;
        float fill = 1, radius = 0, outline = 0;
        FillMethod method = FillMethod::None;
        std::string value;       // the text, or the field's text (its placeholder)
        std::string fieldValue;
        float fontSize = 0;
        Align align = Align::Center;
        bool bold = false, wrap = false, focused = false;
        bool operator==(const Look& o) const {
            return px == o.px && scale == o.scale && std::equal(clip, clip + 4, o.clip) && rotation == o.rotation &&
                   image == o.image && text == o.text && field == o.field && imageColor == o.imageColor &&
                   textColor == o.textColor && sprite == o.sprite && fill == o.fill && radius == o.radius &&
                   outline == o.outline && method == o.method && value == o.value && fieldValue == o.fieldValue &&
                   fontSize == o.fontSize && align == o.align && bold == o.bold && wrap == o.wrap && focused == o.focused;
        }
    };
    // What the output shows of one item: its look, and the pixels its drawing can reach.
    struct Record {
        const Node* node = nullptr;
        Look look;
        SDL_Rect bounds{};
        // Drawn through scaling or turning, whose pixels SDL may sample differently when cut by
        // a clip: a redraw never cuts it, it redraws all of it.
        bool whole = false;
        long from = -1;  // the same item's record in the last frame
        bool same = false;  // and it looks as it did
    };
    std::vector<Record> records;      // of the frame the output holds
    // The records' bounds side by side, and which must be drawn whole: a redraw of a few areas
    // reads these rather than every record.
    std::vector<SDL_Rect> recordBounds;
    std::vector<std::size_t> wholeRecords;
    std::vector<Record> nextRecords;
    bool recordsValid = false;
    int recordedW = 0, recordedH = 0;
    std::vector<SDL_Rect> damage;
    std::uint64_t recordedLayout = 0, recordedLooks = 0;
    std::vector<const Node*> changedLooks;
    std::unordered_map<const Node*, std::size_t> recordIndex;  // made on demand

    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;

    ~Impl() {
        for (auto& [k, m] : masks)
            for (auto& [c, t] : m.coloured) SDL_DestroyTexture(t);
        for (auto& [k, t] : pictures)
            if (t.texture) SDL_DestroyTexture(t.texture);
        for (auto& f : faces) TTF_CloseFont(f.font);
        TTF_Quit();
    }

    // ---- frame ----

    // Draws the frame. With `changesOnly`, the output still holds the last frame and only what
    // differs from it is drawn again; `out` receives the output rectangles that were drawn.
    void Draw(Node& root, Node& overlay, double now, bool changesOnly, std::vector<SDL_Rect>* out) {
        ++frame;
        time = now;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(r, &w, &h);
        box = Letterbox::Fit(static_cast<float>(w), static_cast<float>(h));
        // What the output shows of the canvas: the portrait canvas, and beside it in a wide output.
        Vec2 shownAt = box.ToOutput({box.shown.x, box.shown.y});
        SDL_Rect canvas = PixelRect(shownAt.x, shownAt.y, box.shown.w * box.scale, box.shown.h * box.scale);

        // Nothing moved, appeared or went away since the frame the output holds, only some texts
        // and colours changed: their own areas are all that is drawn, the tree is not walked.
        std::vector<const Node*>& changed = changedLooks;
        changed.clear();
        bool quick = changesOnly && recordsValid && w == recordedW && h == recordedH && !animating &&
                     LayoutRevision() == recordedLayout && LooksChangedSince(recordedLooks, changed);
        recordedLayout = LayoutRevision();
        recordedLooks = LookSerial();
        animating = false;
        bool full = false;
        if (quick) {
            QuickDamage(changed, canvas);
        } else {
            items.clear();
            recordIndex.clear();
            Transform xf{box.scale, box.x, box.y};
            Collect(root, {}, xf, canvas);
            Collect(overlay, {}, xf, canvas);
            FindHidden(canvas);
            full = !changesOnly || !recordsValid || w != recordedW || h != recordedH;
            if (!MakeRecords()) full = true;
            if (full) {
                records.swap(nextRecords);
                IndexRecords();
            }
            else FindDamage(canvas);
        }
        recordsValid = true;
        recordedW = w;
        recordedH = h;
        if (out) out->clear();

        if (full) {
            SDL_RenderSetClipRect(r, nullptr);
            // The bars around the canvas, then the canvas: every pixel is written once.
            const SDL_Rect bars[4] = {{0, 0, w, canvas.y},
                                      {0, canvas.y + canvas.h, w, h - canvas.y - canvas.h},
                                      {0, canvas.y, canvas.x, canvas.h},
                                      {canvas.x + canvas.w, canvas.y, w - canvas.x - canvas.w, canvas.h}};
            for (auto& bar : bars)
                if (bar.w > 0 && bar.h > 0) Fill(&bar, 1, kBarColor);
            if (!canvasHidden) Fill(&canvas, 1, kCanvasColor);
            DrawItems(canvas, nullptr);
            if (out) out->push_back({0, 0, w, h});
        } else {
            for (const SDL_Rect& area : damage) {
                SDL_RenderSetClipRect(r, &area);
                if (!canvasHidden) Fill(&area, 1, kCanvasColor);
                DrawItems(area, &area);
                if (out) out->push_back(area);
            }
        }
        SDL_RenderSetClipRect(r, nullptr);
        Evict();
    }

    // Draws the items that reach into `area` (all of them when `only` is null), each within its
    // own clip cut down to the area.
    void DrawItems(const SDL_Rect& area, const SDL_Rect* only) {
        clip = area;
        SDL_RenderSetClipRect(r, &clip);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            if (item.hidden) continue;
            SDL_Rect want = item.clip;
            if (only) {
                if (!SDL_HasIntersection(&recordBounds[i], only)) continue;
                if (!SDL_IntersectRect(&item.clip, only, &want)) continue;
            }
            if (!SDL_RectEquals(&want, &clip)) {
                clip = want;
                SDL_RenderSetClipRect(r, &clip);
            }
            DrawOwn(*item.node, item.px, item.scale);
        }
    }

    // The same as LookOf(it) == look, without copying a string.
    static bool LooksAsBefore(const Item& it, const Look& k) {
        const Node& n = *it.node;
        if (!(k.px == it.px) || k.scale != it.scale || k.clip[0] != it.clip.x || k.clip[1] != it.clip.y ||
            k.clip[2] != it.clip.w || k.clip[3] != it.clip.h || k.rotation != n.Rotation())
            return false;
        const Image* img = n.GetImage();
        if (k.image != (img != nullptr)) return false;
        if (img && !(k.imageColor == img->GetColor() && k.sprite == img->Sprite() && k.fill == img->FillAmount() &&
                     k.method == img->Fill() && k.radius == img->CornerRadius() && k.outline == img->Outline()))
            return false;
        const Text* t = n.GetText();
        if (k.text != (t != nullptr)) return false;
        if (t && !(k.value == t->Value() && k.textColor == t->GetColor() && k.fontSize == t->FontSize() &&
                   k.align == t->Alignment() && k.bold == t->Bold() && k.wrap == t->Wrap()))
            return false;
        const InputField* f = n.GetInputField();
        if (k.field != (f != nullptr)) return false;
        return !f || (k.fieldValue == f->Value() && k.focused == f->Focused());
    }

    Look LookOf(const Item& it) const {
        Look k;
        const Node& n = *it.node;
        k.px = it.px;
        k.scale = it.scale;
        k.clip[0] = it.clip.x, k.clip[1] = it.clip.y, k.clip[2] = it.clip.w, k.clip[3] = it.clip.h;
        k.rotation = n.Rotation();
        if (const Image* img = n.GetImage()) {
            k.image = true;
            k.imageColor = img->GetColor();
            k.sprite = img->Sprite();
            k.fill = img->FillAmount();
            k.method = img->Fill();
            k.radius = img->CornerRadius();
            k.outline = img->Outline();
        }
        if (const Text* t = n.GetText()) {
            k.text = true;
            k.value = t->Value();
            k.textColor = t->GetColor();
            k.fontSize = t->FontSize();
            k.align = t->Alignment();
            k.bold = t->Bold();
            k.wrap = t->Wrap();
        }
        if (const InputField* f = n.GetInputField()) {
            k.field = true;
            k.fieldValue = f->Value();
            k.focused = f->Focused();
        }
        return k;
    }

    // Records this frame's items, reusing the last frame's bounds for a look that did not change.
    // False when items that were in both frames changed their drawing order.
    bool MakeRecords() {
        nextRecords.clear();
        nextRecords.reserve(items.size());
        std::vector<char> matched(records.size(), 0);
        std::size_t cursor = 0;
        long lastMatch = -1;
        bool ordered = true;
        std::unordered_map<const Node*, std::size_t> index;
        for (const Item& it : items) {
            Record rec;
            rec.node = it.node;
            // The lists are nearly always in step; a lookup is needed only where they are not.
            long found = -1;
            if (cursor < records.size() && records[cursor].node == it.node) {
                found = static_cast<long>(cursor);
            } else if (!records.empty()) {
                if (index.empty())
                    for (std::size_t j = 0; j < records.size(); ++j) index.emplace(records[j].node, j);
                if (auto f = index.find(it.node); f != index.end() && !matched[f->second]) found = static_cast<long>(f->second);
            }
            rec.from = found;
            if (found >= 0) {
                matched[static_cast<std::size_t>(found)] = 1;
                if (found < lastMatch) ordered = false;
                lastMatch = found;
                cursor = static_cast<std::size_t>(found) + 1;
                Record& old = records[static_cast<std::size_t>(found)];
                if (LooksAsBefore(it, old.look)) {
                    // Unchanged: the old record moves on as it is (the old list is not read again).
                    old.from = found;
                    old.same = true;
                    nextRecords.push_back(std::move(old));
                    continue;
                }
            }
            rec.look = LookOf(it);
            Bound(it, rec);
            nextRecords.push_back(std::move(rec));
        }
        // Damage needs the old records beside the new ones; FindDamage swaps them in.
        matchedOld = std::move(matched);
        return ordered;
    }
    std::vector<char> matchedOld;

    // Where the drawing of an item can reach, in output pixels, within its clip.
    void Bound(const Item& it, Record& rec) {
        const Node& n = *it.node;
        const Rect& px = it.px;
        SDL_Rect o = PixelRect(px.x, px.y, px.w, px.h);
        // Shapes drawn from a coverage picture carry a clear margin around the shape.
        SDL_Rect reach{o.x - kMaskMargin, o.y - kMaskMargin, o.w + 2 * kMaskMargin, o.h + 2 * kMaskMargin};
        auto add = [&](float x, float y, float w, float h) {
            SDL_Rect a = PixelRect(x, y, w, h), u{};
            SDL_UnionRect(&reach, &a, &u);
            reach = u;
        };
        bool whole = n.Rotation() != 0;
        if (const Image* img = n.GetImage()) {
            bool partial = img->Fill() != FillMethod::None && img->FillAmount() < 1;
            if (!img->Sprite().empty() && !img->Sprite().starts_with(kIconPrefix)) whole = true;
            if (partial && (!img->Sprite().empty() || img->Fill() == FillMethod::Radial)) whole = true;
        }
        auto textReach = [&](const Text& style, const std::string& value) {
            if (value.empty()) return 0.0f;
            int pixels = std::clamp(static_cast<int>(std::lround(style.FontSize() * it.scale)), 1, kMaxFontPixels);
            int wrap = style.Wrap() ? std::max(1, static_cast<int>(px.w)) : 0;
            Align align = style.Alignment();
            Mask& m = TextMask(value, pixels, style.Bold(), wrap, HAlign(align));
            float x = HAlign(align) == 0 ? px.x : HAlign(align) == 1 ? px.x + (px.w - m.w) / 2 : px.x + px.w - m.w;
            float y = VAlign(align) == 0 ? px.y : VAlign(align) == 1 ? px.y + (px.h - m.h) / 2 : px.y + px.h - m.h;
            add(std::floor(x) - 1, std::floor(y) - 1, static_cast<float>(m.w) + 2, static_cast<float>(m.h) + 2);
            return x + m.w;
        };
        static const Text kDefaultStyle;
        const Text* text = n.GetText();
        if (const InputField* field = n.GetInputField()) {
            const Text& style = text ? *text : kDefaultStyle;
            float right = px.x;
            if (!field->Value().empty()) right = textReach(style, field->Value());
            if (text) textReach(style, text->Value());
            int hh = HAlign(style.Alignment());
            right = std::max({right, hh == 0 ? px.x : hh == 1 ? px.x + px.w / 2 : px.x + px.w});
            float height = style.FontSize() * it.scale * 1.1f;
            float width = std::max(1.0f, 3 * it.scale);
            add(right + width - 1, px.y + (px.h - height) / 2 - 1, width + 2, height + 2);
        } else if (text) {
            textReach(*text, text->Value());
        }
        if (n.Rotation() != 0) {
            // Turned about the rectangle's centre: the box around every corner of the reach.
            Spin spin(px.Center(), n.Rotation());
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (Vec2 c : {Vec2{float(reach.x), float(reach.y)}, Vec2{float(reach.x + reach.w), float(reach.y)},
                           Vec2{float(reach.x), float(reach.y + reach.h)}, Vec2{float(reach.x + reach.w), float(reach.y + reach.h)}}) {
                SDL_FPoint p = spin(c);
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            // The turned mask is centred on the shape and a little larger than it.
            float grow = std::hypot(static_cast<float>(reach.w), static_cast<float>(reach.h)) / 2 + kMaskMargin + 2;
            Vec2 c = px.Center();
            x0 = std::min(x0, c.x - grow), y0 = std::min(y0, c.y - grow);
            x1 = std::max(x1, c.x + grow), y1 = std::max(y1, c.y + grow);
            reach = {static_cast<int>(std::floor(x0)) - 1, static_cast<int>(std::floor(y0)) - 1,
                     static_cast<int>(std::ceil(x1 - x0)) + 3, static_cast<int>(std::ceil(y1 - y0)) + 3};
        }
        SDL_Rect cut{};
        if (!SDL_IntersectRect(&reach, &it.clip, &cut)) cut = {it.clip.x, it.clip.y, 0, 0};
        rec.bounds = cut;
        rec.whole = whole;
    }

    // The areas that differ between the recorded frame and this one, in output pixels.
    void FindDamage(const SDL_Rect& canvas) {
        damage.clear();
        auto hurt = [&](const SDL_Rect& a) {
            if (a.w > 0 && a.h > 0) damage.push_back(a);
        };
        for (std::size_t j = 0; j < records.size(); ++j)
            if (!matchedOld[j]) hurt(records[j].bounds);
        for (const Record& rec : nextRecords) {
            if (rec.from < 0) {
                hurt(rec.bounds);
                continue;
            }
            if (rec.same) continue;
            const Record& old = records[static_cast<std::size_t>(rec.from)];
            hurt(old.bounds);
            hurt(rec.bounds);
        }
        records.swap(nextRecords);
        IndexRecords();
        Settle(canvas);
    }

    void IndexRecords() {
        recordBounds.resize(records.size());
        wholeRecords.clear();
        for (std::size_t i = 0; i < records.size(); ++i) {
            recordBounds[i] = records[i].bounds;
            if (records[i].whole) wholeRecords.push_back(i);
        }
    }

    // The damage of look changes alone: the items, their places and clips are the last frame's.
    void QuickDamage(const std::vector<const Node*>& changed, const SDL_Rect& canvas) {
        damage.clear();
        if (recordIndex.empty())
            for (std::size_t i = 0; i < records.size(); ++i) recordIndex.emplace(records[i].node, i);
        for (const Node* n : changed) {
            auto f = recordIndex.find(n);
            // Not drawn (hidden, off the canvas): its look shows nowhere.
            if (f == recordIndex.end()) continue;
            const Item& it = items[f->second];
            Record& rec = records[f->second];
            if (LooksAsBefore(it, rec.look)) continue;
            if (rec.bounds.w > 0 && rec.bounds.h > 0) damage.push_back(rec.bounds);
            rec.look = LookOf(it);
            bool wasWhole = rec.whole;
            Bound(it, rec);
            recordBounds[f->second] = rec.bounds;
            if (rec.whole != wasWhole) {
                std::erase(wholeRecords, f->second);
                if (rec.whole) wholeRecords.insert(std::lower_bound(wholeRecords.begin(), wholeRecords.end(), f->second), f->second);
            }
            if (rec.bounds.w > 0 && rec.bounds.h > 0) damage.push_back(rec.bounds);
        }
        Settle(canvas);
    }

    void Settle(const SDL_Rect& canvas) {
        if (damage.empty()) return;
        // A drawing that must not be cut joins the damage whole, until nothing more joins.
        for (bool grew = true; grew;) {
            Merge(canvas);
            grew = false;
            for (std::size_t i : wholeRecords) {
                const SDL_Rect& bounds = recordBounds[i];
                if (bounds.w <= 0) continue;
                for (const SDL_Rect& d : damage) {
                    SDL_Rect both{};
                    if (SDL_IntersectRect(&bounds, &d, &both) && !SDL_RectEquals(&both, &bounds)) {
                        damage.push_back(bounds);
                        grew = true;
                        break;
                    }
                }
            }
        }
    }

    // Overlapping areas become one; many small ones become the box around them all.
    void Merge(const SDL_Rect& canvas) {
        for (auto& d : damage) {
            SDL_Rect in{};
            if (!SDL_IntersectRect(&d, &canvas, &in)) in = {canvas.x, canvas.y, 0, 0};
            d = in;
        }
        std::erase_if(damage, [](const SDL_Rect& d) { return d.w <= 0 || d.h <= 0; });
        for (bool joined = true; joined;) {
            joined = false;
            for (std::size_t i = 0; i < damage.size() && !joined; ++i)
                for (std::size_t j = i + 1; j < damage.size(); ++j) {
                    if (!SDL_HasIntersection(&damage[i], &damage[j])) continue;
                    SDL_Rect u{};
                    SDL_UnionRect(&damage[i], &damage[j], &u);
                    damage[i] = u;
                    damage.erase(damage.begin() + static_cast<long>(j));
                    joined = true;
                    break;
                }
        }
        if (damage.size() > kMaxDamageAreas) {
            SDL_Rect u = damage[0];
            for (const SDL_Rect& d : damage) SDL_UnionRect(&u, &d, &u);
            damage = {u};
        }
    }

    // The active nodes in drawing order, each with its place in pixels and the clip it is drawn in.
    // A line between two side-by-side rectangles (the gap a small board's cells leave over its
    // background) rounds away when it is thinner than a pixel; pull the first one's edge back.
    static std::vector<Trim> KeepGaps(const Node& n, Vec2 pos, Transform xf) {
        std::vector<Trim> trims;
        const std::size_t k = n.ChildCount();
        if (k < 2) return trims;
        struct Side {
            bool drawn;
            Rect r;          // canvas
            int x0, x1, y0, y1;  // pixel edges
        };
        std::vector<Side> sides(k);
        auto px = [&](float canvas, float offset) { return static_cast<int>(std::lround(canvas * xf.s + offset)); };
        int drawn = 0;
        for (std::size_t i = 0; i < k; ++i) {
            const Node* c = n.Child(i);
            Side& s = sides[i];
            s.drawn = c->ActiveSelf() && c->GetImage() && c->Rotation() == 0;
            if (!s.drawn) continue;
            ++drawn;
            s.r = {pos.x + c->Position().x, pos.y + c->Position().y, c->Size().x, c->Size().y};
            s.x0 = px(s.r.x, xf.tx), s.x1 = px(s.r.x + s.r.w, xf.tx);
            s.y0 = px(s.r.y, xf.ty), s.y1 = px(s.r.y + s.r.h, xf.ty);
        }
        if (drawn < 2) return trims;
        auto pull = [&](int& edge, int to) { edge = edge < 0 ? to : std::min(edge, to); };
        for (std::size_t i = 0; i < k; ++i) {
            const Side& a = sides[i];
            if (!a.drawn) continue;
            for (std::size_t j = 0; j < k; ++j) {
                const Side& b = sides[j];
                if (j == i || !b.drawn) continue;
                bool rows = a.r.y < b.r.y + b.r.h && b.r.y < a.r.y + a.r.h;
                bool columns = a.r.x < b.r.x + b.r.w && b.r.x < a.r.x + a.r.w;
                bool lostAcross = rows && b.r.x > a.r.x + a.r.w && a.x1 >= b.x0 && b.x0 - 1 > a.x0;
                bool lostDown = columns && b.r.y > a.r.y + a.r.h && a.y1 >= b.y0 && b.y0 - 1 > a.y0;
                if ((lostAcross || lostDown) && trims.empty()) trims.resize(k);
                if (lostAcross) pull(trims[i].right, b.x0 - 1);
                if (lostDown) pull(trims[i].bottom, b.y0 - 1);
            }
        }
        return trims;
    }

    void Collect(Node& n, Vec2 origin, Transform xf, SDL_Rect within, Trim trim = {}) {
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
        if (trim.right >= 0) px.w = trim.right - px.x;
        if (trim.bottom >= 0) px.h = trim.bottom - px.y;
        if (Visible(px, n.Rotation(), within) && (n.GetImage() || n.GetText() || n.GetInputField()))
            items.push_back({&n, px, xf.s, within, false});

        if (n.ChildCount() == 0) return;
        if (n.ClipsChildren()) {
            SDL_Rect mine = PixelRect(px.x, px.y, px.w, px.h), both{};
            if (!SDL_IntersectRect(&within, &mine, &both)) return;
            within = both;
        }
        std::vector<Trim> trims = KeepGaps(n, pos, xf);
        for (std::size_t i = 0; i < n.ChildCount(); ++i) Collect(*n.Child(i), pos, xf, within, trims.empty() ? Trim{} : trims[i]);
    }

    // Marks what a later opaque, upright, square-cornered rectangle covers completely (a full-screen
    // panel over the board, the board's background under its cells), so it is not drawn at all:
    // filling pixels is most of what a software frame costs.
    void FindHidden(const SDL_Rect& canvas) {
        struct Cover {
            SDL_Rect area;
            std::size_t index;
        };
        std::vector<Cover> covers;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& it = items[i];
            const Image* img = it.node->GetImage();
            if (!img || !img->Sprite().empty() || img->GetColor().a < 1 || it.node->Rotation() != 0 ||
                img->CornerRadius() * it.scale >= 0.5f || img->Outline() > 0 ||
                (img->Fill() != FillMethod::None && img->FillAmount() < 1))
                continue;
            SDL_Rect mine = PixelRect(it.px.x, it.px.y, it.px.w, it.px.h), area{};
            if (SDL_IntersectRect(&mine, &it.clip, &area)) covers.push_back({area, i});
        }
        // The few largest covers do nearly all the work and keep this pass short.
        std::sort(covers.begin(), covers.end(), [](const Cover& a, const Cover& b) {
            return static_cast<long>(a.area.w) * a.area.h > static_cast<long>(b.area.w) * b.area.h;
        });
        if (covers.size() > 8) covers.resize(8);
        auto inside = [](const SDL_Rect& a, const SDL_Rect& b) {
            return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
        };
        canvasHidden = false;
        for (auto& c : covers) canvasHidden = canvasHidden || inside(canvas, c.area);
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            // Text and turned drawing may reach past the node's rectangle, up to its clip.
            bool spills = it.node->GetText() || it.node->GetInputField() || it.node->Rotation() != 0;
            SDL_Rect mine = PixelRect(it.px.x, it.px.y, it.px.w, it.px.h), area = it.clip;
            if (!spills && !SDL_IntersectRect(&mine, &it.clip, &area)) continue;
            for (auto& c : covers)
                if (c.index > i && inside(area, c.area)) {
                    it.hidden = true;
                    break;
                }
        }
    }

    static bool Visible(const Rect& px, float rotation, const SDL_Rect& clip) {
        float grow = rotation != 0 ? std::max(px.w, px.h) / 2 : 0;
        return px.x - grow < clip.x + clip.w && px.x + px.w + grow > clip.x && px.y - grow < clip.y + clip.h &&
               px.y + px.h + grow > clip.y;
    }

    void DrawOwn(Node& n, const Rect& px, float scale) {
        Spin spin(px.Center(), n.Rotation());
        if (Image* img = n.GetImage(); img && img->GetColor().a > 0) {
            const std::string& sprite = img->Sprite();
            if (sprite.empty())
                DrawShape(*img, px, scale, n.Rotation());
            else if (sprite.starts_with(kIconPrefix))
                DrawIcon(*img, sprite.substr(kIconPrefix.size()), px, spin, n.Rotation());
            else
                DrawPicture(*img, px, spin, n.Rotation());
        }
        if (InputField* field = n.GetInputField())
            DrawField(*field, n.GetText(), px, scale, n.Rotation());
        else if (Text* text = n.GetText(); text && !text->Value().empty() && text->GetColor().a > 0)
            DrawText(*text, text->Value(), text->GetColor(), px, scale, n.Rotation());
    }

    // ---- shapes ----

    void DrawShape(const Image& img, const Rect& px, float scale, float rotation) {
        FillMethod method = img.Fill();
        float amount = method == FillMethod::None ? 1 : img.FillAmount();
        if (amount <= 0 || px.w <= 0 || px.h <= 0) return;
        SDL_Color c = ToSdl(img.GetColor());
        float radius = img.CornerRadius() * scale;
        float line = img.Outline() * scale;
        bool hollow = line > 0 && px.w > 2 * line && px.h > 2 * line;
        bool partial = amount < 1;

        // Upright shapes are whole-pixel rectangles plus cached corner pictures: sharp, and cheap
        // for SDL's software renderer.
        if (rotation == 0 && !(partial && method == FillMethod::Radial)) {
            if (!partial) {
                Upright(px, radius, hollow ? line : 0, c);
            } else {
                Rect area = Crop(px, method, amount);
                WithClip(PixelRect(area.x, area.y, area.w, area.h), [&] { Upright(px, radius, hollow ? line : 0, c); });
            }
            return;
        }
        // Turned shapes and radial fills are drawn from a coverage picture of the whole shape: SDL's
        // triangles are not watertight, and a see-through colour would show their seams.
        SDL_Rect o = PixelRect(px.x, px.y, px.w, px.h);
        Mask& m = ShapeMask(o.w, o.h, std::min({radius, o.w / 2.0f, o.h / 2.0f}), hollow ? line : 0,
                            partial ? method : FillMethod::None, amount);
        SDL_Texture* t = Coloured(m, c);
        if (!t) return;
        Vec2 centre = px.Center();
        float w = static_cast<float>(m.w), h = static_cast<float>(m.h);
        Rect dst = rotation == 0 ? Rect{o.x - kMaskMargin * 1.0f, o.y - kMaskMargin * 1.0f, w, h}
                                 : Rect{centre.x - w / 2, centre.y - h / 2, w, h};
        Blit(t, m.w, m.h, dst, nullptr, Color::White(), Spin(centre, rotation), rotation);
    }

    // Coverage of a w x h rounded rectangle (hollow when edge > 0), cut by a partial fill.
    Mask& ShapeMask(int w, int h, float rr, float edge, FillMethod method, float amount) {
        // A quarter of a pixel of corner and a 1/1024 of fill look the same and share a picture.
        std::string key = "shape " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(std::lround(rr * 4)) +
                          " " + std::to_string(std::lround(edge * 4)) + " " + std::to_string(static_cast<int>(method)) + " " +
                          std::to_string(std::lround(amount * 1024));
        return MaskFor(key, [&](Mask& m) {
            // A clear margin: SDL turns a picture without smoothing the picture's own border.
            m.w = w + 2 * kMaskMargin;
            m.h = h + 2 * kMaskMargin;
            m.alpha.resize(static_cast<std::size_t>(m.w) * m.h);
            float hx = w / 2.0f, hy = h / 2.0f;
            float ri = std::max(rr - edge, 0.0f);
            float end = amount * 2 * std::numbers::pi_v<float>;
            Vec2 endDir = shapes::ClockDirection(end);
            for (int j = 0; j < m.h; ++j)
                for (int i = 0; i < m.w; ++i) {
                    float x = i - kMaskMargin + 0.5f - hx, y = j - kMaskMargin + 0.5f - hy;  // from the centre
                    float d = RoundedBox(x, y, hx, hy, rr);
                    if (edge > 0) d = std::max(d, -RoundedBox(x, y, hx - edge, hy - edge, ri));
                    float a = std::clamp(0.5f - d, 0.0f, 1.0f);
                    if (method == FillMethod::Horizontal) a *= std::clamp(w * amount - (x + hx) + 0.5f, 0.0f, 1.0f);
                    if (method == FillMethod::Vertical) a *= std::clamp((y + hy) - h * (1 - amount) + 0.5f, 0.0f, 1.0f);
                    if (method == FillMethod::Radial && a > 0) a *= Wedge({x, y}, end, endDir);
                    m.alpha[static_cast<std::size_t>(j) * m.w + i] = static_cast<std::uint8_t>(a * 255 + 0.5f);
                }
        });
    }

    // Signed distance from a point (relative to the centre) to a rounded box of half sizes hx, hy.
    static float RoundedBox(float x, float y, float hx, float hy, float radius) {
        float qx = std::fabs(x) - hx + radius, qy = std::fabs(y) - hy + radius;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    }

    // How much of a pixel lies in the wedge from straight up clockwise to `end`, with a soft edge
    // of one pixel along the two rays.
    static float Wedge(Vec2 p, float end, Vec2 endDir) {
        auto rayDistance = [&](Vec2 dir) {
            float along = p.x * dir.x + p.y * dir.y;
            return along > 0 ? std::fabs(p.x * dir.y - p.y * dir.x) : std::hypot(p.x, p.y);
        };
        float edge = std::min(rayDistance({0, -1}), rayDistance(endDir));
        bool inside = shapes::ClockAngle(p) <= end;
        return std::clamp(0.5f + (inside ? edge : -edge), 0.0f, 1.0f);
    }

    // Solid rectangles: opaque ones are copied rather than blended, which is many times faster.
    void Fill(const SDL_Rect* rects, int count, SDL_Color c) {
        SDL_SetRenderDrawBlendMode(r, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        SDL_RenderFillRects(r, rects, count);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    }

    // An upright rectangle with round corners, filled or (line > 0) hollow: straight parts as
    // whole-pixel rectangles, each corner a cached coverage picture. No two parts overlap, so a
    // see-through colour blends evenly.
    void Upright(const Rect& px, float radius, float line, SDL_Color c) {
        SDL_Rect o = PixelRect(px.x, px.y, px.w, px.h);
        int edge = line > 0 ? std::max(1, static_cast<int>(std::lround(line))) : 0;
        float rr = std::min({radius, o.w / 2.0f, o.h / 2.0f});
        if (rr < 0.5f) {
            if (edge == 0 || 2 * edge >= o.w || 2 * edge >= o.h) {
                Fill(&o, 1, c);
            } else {
                SDL_Rect sides[4] = {{o.x, o.y, o.w, edge}, {o.x, o.y + o.h - edge, o.w, edge},
                                     {o.x, o.y + edge, edge, o.h - 2 * edge}, {o.x + o.w - edge, o.y + edge, edge, o.h - 2 * edge}};
                Fill(sides, 4, c);
            }
            return;
        }
        int k = std::max(static_cast<int>(std::ceil(rr)), edge);
        int kl = std::min(k, o.w / 2), kr = std::min(k, o.w - kl);
        int kt = std::min(k, o.h / 2), kb = std::min(k, o.h - kt);
        const SDL_Rect corners[4] = {{o.x, o.y, kl, kt}, {o.x + o.w - kr, o.y, kr, kt},
                                     {o.x, o.y + o.h - kb, kl, kb}, {o.x + o.w - kr, o.y + o.h - kb, kr, kb}};
        for (int i = 0; i < 4; ++i) {
            if (corners[i].w <= 0 || corners[i].h <= 0) continue;
            if (SDL_Texture* t = Coloured(CornerMask(rr, edge, corners[i].w, corners[i].h, i), c))
                SDL_RenderCopy(r, t, nullptr, &corners[i]);
        }
        std::vector<SDL_Rect> parts;
        if (edge == 0) {
            parts = {{o.x + kl, o.y, o.w - kl - kr, kt}, {o.x, o.y + kt, o.w, o.h - kt - kb}, {o.x + kl, o.y + o.h - kb, o.w - kl - kr, kb}};
        } else {
            parts = {{o.x + kl, o.y, o.w - kl - kr, edge}, {o.x + kl, o.y + o.h - edge, o.w - kl - kr, edge},
                     {o.x, o.y + kt, edge, o.h - kt - kb}, {o.x + o.w - edge, o.y + kt, edge, o.h - kt - kb}};
        }
        std::erase_if(parts, [](const SDL_Rect& p) { return p.w <= 0 || p.h <= 0; });
        if (!parts.empty()) Fill(parts.data(), static_cast<int>(parts.size()), c);
    }

    // Coverage of one corner box (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right) of a
    // rounded rectangle with radius rr, hollow with this edge width when edge > 0.
    Mask& CornerMask(float rr, int edge, int w, int h, int corner) {
        std::string key = "corner " + std::to_string(std::lround(rr * 8)) + " " + std::to_string(edge) + " " +
                          std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(corner);
        return MaskFor(key, [&](Mask& m) {
            m.w = w;
            m.h = h;
            m.alpha.resize(static_cast<std::size_t>(w) * h);
            float ri = std::max(rr - edge, 0.0f);
            float ci = edge + ri;  // centre of the inner corner
            auto box = [](float qx, float qy, float radius) {
                return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            };
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    // Distances measured from the corner's own outer edges.
                    float x = corner % 2 == 1 ? w - (i + 0.5f) : i + 0.5f;
                    float y = corner >= 2 ? h - (j + 0.5f) : j + 0.5f;
                    float d = box(rr - x, rr - y, rr);
                    if (edge > 0) d = std::max(d, -box(ci - x, ci - y, ri));
                    m.alpha[static_cast<std::size_t>(j) * w + i] =
                        static_cast<std::uint8_t>(std::clamp(0.5f - d, 0.0f, 1.0f) * 255 + 0.5f);
                }
        });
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

    void Flush(SDL_Texture* texture) {
        if (!indices.empty())
            SDL_RenderGeometry(r, texture, verts.data(), static_cast<int>(verts.size()), indices.data(),
                               static_cast<int>(indices.size()));
        verts.clear();
        indices.clear();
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

    CachedTexture TextureOf(const PixelImage& image) {
        CachedTexture t;
        t.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        if (t.texture) {
            SDL_UpdateTexture(t.texture, nullptr, image.rgba.data(), image.width * 4);
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
            t.w = image.width;
            t.h = image.height;
        }
        return t;
    }

    // A picture made at run time ("mem:<name>"), renewed when its pixels change.
    CachedTexture* MadePicture(const std::string& sprite) {
        std::uint64_t serial = 0;
        auto image = Pictures::Find(sprite.substr(std::strlen(Pictures::kPrefix)), &serial);
        auto it = pictures.find(sprite);
        if (it != pictures.end() && (!image || it->second.serial != serial)) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            pictures.erase(it);
            it = pictures.end();
        }
        if (!image || image->Empty()) return nullptr;
        if (it == pictures.end()) {
            CachedTexture t = TextureOf(*image);
            t.serial = serial;
            it = pictures.emplace(sprite, t).first;
        }
        return &it->second;
    }

    void DrawPicture(const Image& img, const Rect& px, const Spin& spin, float rotation) {
        if (img.Sprite().rfind(Pictures::kPrefix, 0) == 0) {
            if (CachedTexture* t = MadePicture(img.Sprite()); t && t->texture)
                Blit(t->texture, t->w, t->h, px, &img, img.GetColor(), spin, rotation);
            return;
        }
        auto it = pictures.find(img.Sprite());
        if (it == pictures.end()) {
            std::string path = assets.picturesDir + "/" + img.Sprite() + ".png";
            std::string error;
            CachedTexture t;
            if (auto image = DecodePictureFile(path, error)) {
                t = TextureOf(*image);
                if (!t.texture) error = SDL_GetError();
            }
            if (!t.texture) Log::Error("picture not found or unreadable: " + path + " (" + error + ")");
            it = pictures.emplace(img.Sprite(), t).first;
        }
        if (it->second.texture)
            Blit(it->second.texture, it->second.w, it->second.h, px, &img, img.GetColor(), spin, rotation);
    }

    void DrawIcon(const Image& img, std::string_view name, const Rect& px, const Spin& spin, float rotation) {
        // Icons keep their shape: a square as large as the rectangle allows, centred in it.
        float side = std::min(px.w, px.h);
        int size = std::clamp(static_cast<int>(std::lround(side)), 1, kMaxIconPixels);
        Mask& m = MaskFor("icon " + std::string(name) + " " + std::to_string(size), [&](Mask& mask) {
            mask.alpha = icons::Rasterize(name, size);
            mask.w = mask.h = size;
            if (mask.alpha.empty() && std::find(unknownIcons.begin(), unknownIcons.end(), name) == unknownIcons.end()) {
                unknownIcons.emplace_back(name);
                Log::Error("unknown icon: icon:" + std::string(name));
            }
        });
        SDL_Texture* t = Coloured(m, ToSdl(img.GetColor()));
        if (!t) return;
        Rect dst{px.x + (px.w - size) / 2, px.y + (px.h - size) / 2, static_cast<float>(size), static_cast<float>(size)};
        if (rotation == 0) {
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
        }
        Blit(t, size, size, dst, &img, Color::White(), spin, rotation);
    }

    // The cached mask of a key, made by `make` when missing.
    template <class Make>
    Mask& MaskFor(const std::string& key, Make&& make) {
        auto it = masks.find(key);
        if (it == masks.end()) {
            Mask m;
            make(m);
            maskBytes += m.Bytes();
            it = masks.emplace(key, std::move(m)).first;
        }
        it->second.used = frame;
        return it->second;
    }

    // The mask as a texture in this colour; null for an empty mask.
    SDL_Texture* Coloured(Mask& m, SDL_Color c) {
        if (m.alpha.empty() || m.w <= 0 || m.h <= 0) return nullptr;
        Uint32 key = Uint32{c.r} << 24 | Uint32{c.g} << 16 | Uint32{c.b} << 8 | c.a;
        for (auto& [k, t] : m.coloured)
            if (k == key) return t;
        // Written in place: a new text (the clock's every second) copies its pixels once.
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, m.w, m.h);
        if (!t) return nullptr;
        void* out = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(t, nullptr, &out, &pitch) != 0) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        Uint32 rgb = Uint32{c.r} << 16 | Uint32{c.g} << 8 | c.b;
        for (int y = 0; y < m.h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out) + static_cast<std::ptrdiff_t>(y) * pitch);
            const std::uint8_t* a = m.alpha.data() + static_cast<std::size_t>(y) * m.w;
            for (int x = 0; x < m.w; ++x) row[x] = Uint32((a[x] * c.a + 127) / 255) << 24 | rgb;
        }
        SDL_UnlockTexture(t);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Smooth when turned; a straight copy is pixel for pixel either way.
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        maskBytes -= m.Bytes();
        // A colour that animates would otherwise leave a texture behind for every frame.
        if (m.coloured.size() >= kColoursPerMask) {
            SDL_DestroyTexture(m.coloured.front().second);
            m.coloured.erase(m.coloured.begin());
        }
        m.coloured.emplace_back(key, t);
        maskBytes += m.Bytes();
        return t;
    }

    TTF_Font* FontAt(bool isBold, int pixels) {
        for (auto& f : faces)
            if (f.bold == isBold && f.pixels == pixels) {
                f.used = frame;
                return f.font;
            }
        const FontFile& file = isBold ? boldFile : regularFile;
        TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(file.data, static_cast<int>(file.size)), 1, pixels);
        if (!font) return nullptr;
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (faces.size() >= kMaxFaces) {
            auto oldest = std::min_element(faces.begin(), faces.end(), [](auto& a, auto& b) { return a.used < b.used; });
            TTF_CloseFont(oldest->font);
            faces.erase(oldest);
        }
        faces.push_back({isBold, pixels, font, frame});
        return font;
    }

    static void MapFont(const std::string& path, FontFile& file) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_size <= 0) {
            if (fd >= 0) close(fd);
            throw std::runtime_error("cannot open font " + path + ": " + std::strerror(errno));
        }
        void* data = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (data == MAP_FAILED) throw std::runtime_error("cannot open font " + path + ": " + std::strerror(errno));
        file.data = data;
        file.size = static_cast<std::size_t>(st.st_size);
    }

    // The coverage of a text at a pixel size, wrapped at `wrap` pixels when that is not 0.
    Mask& TextMask(const std::string& value, int pixels, bool isBold, int wrap, int align) {
        bool lines = wrap > 0 || value.find('\n') != std::string::npos;
        std::string key = "text " + std::to_string(pixels) + (isBold ? " b " : " r ") + std::to_string(wrap) + " " +
                          std::to_string(lines ? align : 0) + " " + value;
        return MaskFor(key, [&](Mask& m) {
            m.text = true;
            TTF_Font* f = FontAt(isBold, pixels);
            if (!f) {
                Log::Error("cannot draw text \"" + value.substr(0, 40) + "\": " + TTF_GetError());
                return;
            }
            GlyphRuns::Coverage c;
            if (!lines && runs && runs->Compose(value, f, isBold, pixels, c)) {
                bool same = true;
                if (runs->NeedsCheck(isBold, pixels)) {
                    GlyphRuns::Coverage drawn;
                    Rasterise(drawn, f, value, false, 0);
                    same = drawn.w == c.w && drawn.h == c.h && drawn.alpha == c.alpha;
                    runs->Checked(isBold, pixels, same);
                    if (!same) {
                        Log::Info("text of " + std::to_string(pixels) + " px is drawn whole: its glyphs do not add up");
                        c = std::move(drawn);
                    }
                }
                if (same) ++runTexts;
            } else if (!Rasterise(c, f, value, wrap, align)) {
                Log::Error("cannot draw text \"" + value.substr(0, 40) + "\": " + TTF_GetError());
                return;
            }
            m.w = c.w, m.h = c.h, m.alpha = std::move(c.alpha);
        });
    }

    // Sets the direction and script the font library shapes the next text with ({} for the
    // left-to-right default every other text uses).
    static void Shape(TTF_Font* f, const DirectionRun& run) {
        TTF_SetFontDirection(f, run.rightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(f, run.script);
    }

    // The width of a line as Rasterise draws it, without drawing it.
    static int Width(TTF_Font* f, const std::string& value) {
        int total = 0;
        for (const DirectionRun& run : VisualRuns(value)) {
            int w = 0, h = 0;
            Shape(f, run);
            if (TTF_SizeUTF8(f, run.text.c_str(), &w, &h) == 0) total += w;
            Shape(f, {});
        }
        return total;
    }

    // The longest start of a line that fits in `width` pixels with an ellipsis after it, cut
    // between characters (never before a combining mark); the line itself when it fits. With
    // `tail`, the longest end of it after an ellipsis instead (a field being typed into).
    const std::string& Fitted(const std::string& value, int pixels, bool isBold, int width, bool tail = false) {
        std::string key = std::to_string(pixels) + (isBold ? " b " : " r ") + (tail ? "t " : "h ") + std::to_string(width) +
                          " " + value;
        auto it = fitted.find(key);
        if (it != fitted.end()) return it->second;
        if (fitted.size() > kMaxMasks) fitted.clear();
        std::string result = value;
        TTF_Font* f = FontAt(isBold, pixels);
        auto cps = DecodeUtf8(value);
        if (f && cps && Width(f, value) > width) {
            auto mark = [](char32_t c) {
                return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05C7) || (c >= 0x064B && c <= 0x065F) ||
                       c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) || c == 0x200C || c == 0x200D;
            };
            auto cut = [&](std::size_t n) {
                if (tail) {
                    std::size_t from = cps->size() - n;
                    while (from < cps->size() && mark((*cps)[from])) ++from;
                    return "\u2026" + EncodeUtf8(cps->substr(from));
                }
                while (n > 0 && n < cps->size() && mark((*cps)[n])) --n;
                std::u32string head = cps->substr(0, n);
                while (!head.empty() && (head.back() == U' ' || head.back() == 0x00A0)) head.pop_back();
                // Cut in right-to-left letters, the ellipsis goes with them, on their left.
                const bool rtl = !head.empty() && IsRightToLeft(head.back());
                return EncodeUtf8(head) + (rtl ? "\u2026\u200F" : "\u2026");
            };
            std::size_t lo = 0, hi = cps->size();
            while (lo < hi) {
                std::size_t mid = (lo + hi + 1) / 2;
                if (Width(f, cut(mid)) <= width) lo = mid;
                else hi = mid - 1;
            }
            result = cut(lo);
        }
        return fitted.emplace(std::move(key), std::move(result)).first->second;
    }

    // The font library's drawing of a text, as coverage; wrapped at `wrap` pixels when that is
    // not 0, or when the text has line breaks.
    static bool Rasterise(GlyphRuns::Coverage& c, TTF_Font* f, const std::string& value, int wrap, int align) {
        SDL_Color white{255, 255, 255, 255};
        if (wrap <= 0 && value.find('\n') == std::string::npos) {
            if (!HasRightToLeft(value)) return GlyphRuns::Take(TTF_RenderUTF8_Blended(f, value.c_str(), white), c);
            // Each run shaped in its own direction and script, then laid side by side: one font
            // at one size, so every run has the same height and baseline.
            std::vector<GlyphRuns::Coverage> parts;
            for (const DirectionRun& run : VisualRuns(value)) {
                Shape(f, run);
                GlyphRuns::Coverage part;
                bool ok = GlyphRuns::Take(TTF_RenderUTF8_Blended(f, run.text.c_str(), white), part);
                Shape(f, {});
                if (!ok) return false;
                parts.push_back(std::move(part));
            }
            c = {};
            for (auto& p : parts) c.w += p.w, c.h = std::max(c.h, p.h);
            c.alpha.assign(static_cast<std::size_t>(c.w) * c.h, 0);
            int x = 0;
            for (auto& p : parts) {
                for (int y = 0; y < p.h; ++y)
                    std::copy_n(p.alpha.begin() + static_cast<std::ptrdiff_t>(y) * p.w, p.w,
                                c.alpha.begin() + static_cast<std::ptrdiff_t>(y) * c.w + x);
                x += p.w;
            }
            return true;
        }
        TTF_SetFontWrappedAlign(f, align == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                : TTF_WRAPPED_ALIGN_RIGHT);
        return GlyphRuns::Take(TTF_RenderUTF8_Blended_Wrapped(f, value.c_str(), white, static_cast<Uint32>(wrap)), c);
    }

    // Draws a text in the rectangle; returns the right edge of what it drew (for the caret).
    float DrawText(const Text& style, const std::string& value, Color color, const Rect& px, float scale, float rotation) {
        int pixels = std::clamp(static_cast<int>(std::lround(style.FontSize() * scale)), 1, kMaxFontPixels);
        int wrap = style.Wrap() ? std::max(1, static_cast<int>(px.w)) : 0;
        Align align = style.Alignment();
        const bool cut = style.Ellipsis() && wrap == 0 && value.find('\n') == std::string::npos;
        const std::string& shown = cut ? Fitted(value, pixels, style.Bold(), std::max(1, static_cast<int>(px.w))) : value;
        Mask& m = TextMask(shown, pixels, style.Bold(), wrap, HAlign(align));
        if (m.alpha.empty() || m.w <= 0 || m.h <= 0) return px.x;
        float x = HAlign(align) == 0 ? px.x : HAlign(align) == 1 ? px.x + (px.w - m.w) / 2 : px.x + px.w - m.w;
        float y = VAlign(align) == 0 ? px.y : VAlign(align) == 1 ? px.y + (px.h - m.h) / 2 : px.y + px.h - m.h;
        if (rotation == 0) {
            // Whole pixels: glyphs rendered at the output's scale stay exactly as rendered.
            x = std::round(x);
            y = std::round(y);
            // A redraw of a small area passes over texts beside it (a title sharing its row).
            SDL_Rect at{static_cast<int>(x), static_cast<int>(y), m.w, m.h};
            if (!SDL_HasIntersection(&at, &clip)) return x + m.w;
        }
        SDL_Texture* t = Coloured(m, ToSdl(color));
        if (!t) return px.x;
        Spin spin(px.Center(), rotation);
        Blit(t, m.w, m.h, {x, y, static_cast<float>(m.w), static_cast<float>(m.h)}, nullptr, Color::White(), spin, rotation);
        return x + m.w;
    }

    // An input field shows its value in its text's style, or, while the value is empty and the
    // field not focused, the text itself as a faint placeholder; a focused field shows a caret.
    void DrawField(const InputField& field, const Text* text, const Rect& px, float scale, float rotation) {
        static const Text kDefaultStyle;
        const Text& style = text ? *text : kDefaultStyle;
        Color color = style.GetColor();
        float right = px.x;
        if (!field.Value().empty()) {
            // Too long for its box, a field shows the end of its text, where the caret is.
            int pixels = std::clamp(static_cast<int>(std::lround(style.FontSize() * scale)), 1, kMaxFontPixels);
            const std::string& shown =
                style.Wrap() ? field.Value() : Fitted(field.Value(), pixels, style.Bold(), std::max(1, static_cast<int>(px.w)), true);
            right = DrawText(style, shown, color, px, scale, rotation);
        } else {
            if (text && !text->Value().empty() && !field.Focused()) {
                Color faint = color;
                faint.a *= 0.45f;
                DrawText(style, text->Value(), faint, px, scale, rotation);
            }
            int h = HAlign(style.Alignment());
            right = h == 0 ? px.x : h == 1 ? px.x + px.w / 2 : px.x + px.w;
        }
        if (!field.Focused()) return;
        float height = style.FontSize() * scale * 1.1f;
        float width = std::max(1.0f, 3 * scale);
        float y = px.y + (px.h - height) / 2;
        SDL_Rect caret = PixelRect(right + width, y, width, height);
        Fill(&caret, 1, ToSdl(color));
    }

    // Drops the least recently drawn masks (never one drawn in this frame) once there are too many.
    void Evict() {
        if (masks.size() <= kMaxMasks && maskBytes <= kMaxMaskBytes) return;
        std::vector<std::pair<std::uint64_t, const std::string*>> order;
        for (auto& [k, m] : masks)
            if (m.used != frame) order.push_back({m.used, &k});
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::vector<std::string> drop;
        std::size_t count = masks.size(), bytes = maskBytes;
        for (auto& [used, key] : order) {
            if (count <= kMaxMasks * 3 / 4 && bytes <= kMaxMaskBytes * 3 / 4) break;
            bytes -= masks.at(*key).Bytes();
            --count;
            drop.push_back(*key);
        }
        for (auto& k : drop) {
            auto it = masks.find(k);
            for (auto& [c, t] : it->second.coloured) SDL_DestroyTexture(t);
            maskBytes -= it->second.Bytes();
            masks.erase(it);
        }
    }
};

Renderer::Renderer(SDL_Renderer* target, RendererAssets assets) : impl_(std::make_unique<Impl>()) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start the font library: ") + TTF_GetError());
    impl_->r = target;
    impl_->assets = std::move(assets);
    // The size is set per text; 32 is only where a font has to start.
    Impl::MapFont(impl_->assets.regularFont, impl_->regularFile);
    Impl::MapFont(impl_->assets.boldFont, impl_->boldFile);
    // A file that is not a font fails here rather than at the first text.
    if (impl_->assets.glyphRuns)
        impl_->runs.emplace(impl_->regularFile.data, impl_->regularFile.size, impl_->boldFile.data, impl_->boldFile.size);
    if (!impl_->FontAt(false, 32) || !impl_->FontAt(true, 32))
        throw std::runtime_error("cannot open font " + impl_->assets.regularFont + " or " + impl_->assets.boldFont + ": " +
                                 TTF_GetError());
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
}

Renderer::~Renderer() = default;

void Renderer::Draw(Node& root, Node& overlay, double time) { impl_->Draw(root, overlay, time, false, nullptr); }
const std::vector<PixelArea>& Renderer::DrawChanges(Node& root, Node& overlay, double time) {
    std::vector<SDL_Rect> areas;
    impl_->Draw(root, overlay, time, true, &areas);
    drawn_.clear();
    for (auto& a : areas) drawn_.push_back({a.x, a.y, a.w, a.h});
    return drawn_;
}
void Renderer::Invalidate() { impl_->recordsValid = false; }
const Letterbox& Renderer::Box() const { return impl_->box; }
bool Renderer::Animating() const { return impl_->animating; }
std::size_t Renderer::GlyphRunTexts() const { return impl_->runTexts; }

std::size_t Renderer::CachedTexts() const {
    std::size_t n = 0;
    for (auto& [k, m] : impl_->masks) n += m.text ? 1 : 0;
    return n;
}
std::size_t Renderer::CachedBytes() const { return impl_->maskBytes; }
std::size_t Renderer::PictureBytes() const {
    std::size_t bytes = 0;
    for (auto& [k, t] : impl_->pictures) bytes += std::size_t(t.w) * t.h * 4;
    return bytes;
}

}  // namespace engine
