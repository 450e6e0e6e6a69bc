/*
 * Builds the coverage of a clock or counter text from cached glyphs. Compose gets the glyph set of
 * a weight and pixel size from SizeOf, which draws the twelve characters through SDL_ttf on first
 * use and reads their advances from its own FreeType faces. One pass over the text measures it and
 * a second merges the glyphs. The caller asks NeedsCheck, compares the result with a full drawing
 * and reports through Checked, which can turn a size off.
 */
#include "platform/sdl/GlyphRuns.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>

namespace engine {

namespace {

constexpr int kChecksPerSize = 2;
constexpr std::size_t kMaxSizes = 16;

// The order must match kAll in SizeOf, since both index the same glyph and advance arrays.
int IndexOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c == ' ') return 10;
    if (c == ':') return 11;
    return -1;
}

}  // namespace

struct GlyphRuns::Library {
    FT_Library lib = nullptr;
    FT_Face face[2] = {};  // regular, bold
};

// Failure is not reported here: without the library Compose returns false, and a null face leaves
// the sizes of that weight unusable.
GlyphRuns::GlyphRuns(const void* regular, std::size_t regularSize, const void* bold, std::size_t boldSize)
    : ft_(new Library) {
    if (FT_Init_FreeType(&ft_->lib) != 0) {
        ft_->lib = nullptr;
        return;
    }
    const void* data[2] = {regular, bold};
    std::size_t size[2] = {regularSize, boldSize};
    for (int i = 0; i < 2; ++i)
        if (!data[i] || FT_New_Memory_Face(ft_->lib, static_cast<const FT_Byte*>(data[i]), static_cast<FT_Long>(size[i]),
                                           0, &ft_->face[i]) != 0)
            ft_->face[i] = nullptr;
}

// Faces belong to the library, so they are closed before it.
GlyphRuns::~GlyphRuns() {
    for (FT_Face f : ft_->face)
        if (f) FT_Done_Face(f);
    if (ft_->lib) FT_Done_FreeType(ft_->lib);
    delete ft_;
}

bool GlyphRuns::Take(SDL_Surface* drawn, Coverage& out) {
    if (!drawn) return false;
    // The font library gives ARGB already; another format is converted.
    SDL_Surface* argb = drawn;
    if (drawn->format->format != SDL_PIXELFORMAT_ARGB8888) {
        argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
        // Freed before the test, so a failed conversion still releases the surface it was given.
        SDL_FreeSurface(drawn);
        if (!argb) return false;
    }
    out.w = argb->w;
    out.h = argb->h;
    out.alpha.resize(static_cast<std::size_t>(out.w) * out.h);
    for (int y = 0; y < out.h; ++y) {
        // Rows are found through pitch because they may be padded; the top byte of an ARGB8888
        // pixel is its alpha.
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < out.w; ++x) out.alpha[static_cast<std::size_t>(y) * out.w + x] = static_cast<std::uint8_t>(row[x] >> 24);
    }
    SDL_FreeSurface(argb);
    return true;
}

bool GlyphRuns::Composable(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (IndexOf(c) < 0) return false;
    return true;
}

GlyphRuns::Size& GlyphRuns::SizeOf(TTF_Font* font, bool bold, int pixels) {
    // A window resized again and again asks for size after size: keep a few.
    if (sizes_.size() >= kMaxSizes && !sizes_.contains({bold, pixels})) sizes_.erase(sizes_.begin());
    // A new entry starts unusable and is marked usable only at the very end. An early return
    // therefore caches the failure, and the size is not tried again while its entry stays.
    auto [it, fresh] = sizes_.try_emplace({bold, pixels});
    Size& s = it->second;
    if (!fresh) return s;
    FT_Face face = ft_->face[bold ? 1 : 0];
    // The font library sets sizes at 72 dpi (points are pixels) and hints lightly, which leaves
    // advances unrounded; its shaper takes them to 1/64 pixel rounding to nearest.
    if (!face || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixels) * 64, 0, 0) != 0) return s;
    static const char kAll[kChars + 1] = "0123456789 :";
    SDL_Color white{255, 255, 255, 255};
    for (int i = 0; i < kChars; ++i) {
        FT_Fixed a = 0;
        if (FT_Get_Advance(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(kAll[i])),
                           FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT, &a) != 0)
            return s;
        // From 16.16 to 26.6 fixed point, rounding to nearest: 8.5 pixels is 557056, which becomes
        // 544, or 8.5 * 64.
        s.advance[i] = static_cast<long>((a + (1 << 9)) >> 10);
        char one[2] = {kAll[i], 0};
        Coverage& c = s.glyph[i];
        if (!Take(TTF_RenderUTF8_Blended(font, one, white), c)) return s;
        // Every glyph is drawn in a box of the line's height; one that is not cannot be placed.
        if (i == 0) s.h = c.h;
        else if (c.h != s.h) return s;
    }
    s.usable = s.h > 0;
    return s;
}

bool GlyphRuns::Compose(std::string_view text, TTF_Font* font, bool bold, int pixels, Coverage& out) {
    if (!ft_->lib || !font || !Composable(text)) return false;
    Size& s = SizeOf(font, bold, pixels);
    if (!s.usable) return false;
    // The width is where the farthest glyph box or the pen ends.
    long pen = 0, w = 0;
    for (char c : text) {
        int i = IndexOf(c);
        // With advances of 544 and boxes 9 wide, "11" puts its glyphs at 0 and 8 and ends at 17.
        w = std::max(w, (pen >> 6) + s.glyph[i].w);
        pen += s.advance[i];
    }
    w = std::max(w, pen >> 6);
    out.w = static_cast<int>(w);
    out.h = s.h;
    out.alpha.assign(static_cast<std::size_t>(out.w) * out.h, 0);
    pen = 0;
    for (char c : text) {
        int i = IndexOf(c);
        const Coverage& g = s.glyph[i];
        int x0 = static_cast<int>(pen >> 6);
        for (int y = 0; y < g.h; ++y) {
            const std::uint8_t* from = g.alpha.data() + static_cast<std::size_t>(y) * g.w;
            std::uint8_t* to = out.alpha.data() + static_cast<std::size_t>(y) * out.w + x0;
            // The first pass made the width at least x0 + g.w for this glyph, so the write stays
            // inside the row. Both passes must step the pen alike.
            for (int x = 0; x < g.w; ++x) to[x] |= from[x];
        }
        pen += s.advance[i];
    }
    return true;
}

bool GlyphRuns::NeedsCheck(bool bold, int pixels) const {
    auto it = sizes_.find({bold, pixels});
    return it == sizes_.end() || it->second.checks < kChecksPerSize;
}

// A size no longer in the cache is ignored. If it is built again, its count of checks starts over.
void GlyphRuns::Checked(bool bold, int pixels, bool same) {
    auto it = sizes_.find({bold, pixels});
    if (it == sizes_.end()) return;
    ++it->second.checks;
    if (!same) it->second.usable = false;
}

}  // namespace engine
