#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// Puts texts made only of digits, spaces and colons (the clock, counters) together from glyphs
// drawn once per size. The font library would shape and draw the whole string again for every
// new value, which was most of what a clock second cost. The glyphs go exactly where the font
// library puts them: each at the floor of the summed advances, overlapping coverage OR-ed, so a
// text comes out bit for bit as the font library's own.
class GlyphRuns {
public:
    // The font files' bytes (kept mapped by the caller for as long as this lives).
    GlyphRuns(const void* regular, std::size_t regularSize, const void* bold, std::size_t boldSize);
    ~GlyphRuns();
    GlyphRuns(const GlyphRuns&) = delete;
    GlyphRuns& operator=(const GlyphRuns&) = delete;

    // Whether a text is one this can put together.
    static bool Composable(std::string_view text);

    struct Coverage {
        int w = 0, h = 0;
        std::vector<std::uint8_t> alpha;
    };
    // The coverage of a surface the font library drew, which this frees; false for none.
    static bool Take(SDL_Surface* drawn, Coverage& out);
    // The coverage of `text` in `font` (the face of that file at `pixels`); false when this size
    // cannot be put together, and then the caller draws the text itself.
    bool Compose(std::string_view text, TTF_Font* font, bool bold, int pixels, Coverage& out);

    // The first texts of each size are also drawn by the font library and compared: a size whose
    // glyphs do not add up to the whole (another font, another version of the library) is drawn
    // by the font library from then on.
    bool NeedsCheck(bool bold, int pixels) const;
    void Checked(bool bold, int pixels, bool same);

private:
    static constexpr int kChars = 12;  // 0-9, space, colon
    struct Size {
        bool usable = false;
        int checks = 0;
        int h = 0;
        long advance[kChars] = {};  // 1/64 pixel
        Coverage glyph[kChars];
    };
    Size& SizeOf(TTF_Font* font, bool bold, int pixels);

    struct Library;
    Library* ft_ = nullptr;
    std::map<std::pair<bool, int>, Size> sizes_;
};

}  // namespace engine
