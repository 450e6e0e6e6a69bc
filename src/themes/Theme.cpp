#include "themes/Theme.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr engine::Color Hex(unsigned rgb) {
    return engine::Color::Bytes((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

// In the dark theme "dark" and "light" keep their roles, foreground and surface, so the same
// elements stay readable: darkColor is the text colour, lightColor the panel colour.
//
// A conflict must read without its hue: its background stands at least 3:1 from a plain and a
// highlighted cell in lightness, and the wrong digit on it is the pale (or, at night, the deep)
// opposite of the background, far from a player digit.
const std::vector<Theme> kThemes = {
    // Classic: white board, navy givens, blue entries.
    {Hex(0x1E2A45), Hex(0xFFFFFF), Hex(0x1E2A45), Hex(0x1F4FBF), Hex(0xFFF4F4), Hex(0x4F5B70), Hex(0xFFFFFF),
     Hex(0xC6D9F7), Hex(0xE3EBF7), Hex(0xDB4A51), Hex(0xF2F4F8), Hex(0x3A4A6B), Hex(0x2F62D6), Hex(0xC9D2E0)},
    // Night.
    {Hex(0xE6EAF2), Hex(0x1B2030), Hex(0xE6EAF2), Hex(0x9CC0FF), Hex(0x1B0F14), Hex(0xBCC4D2), Hex(0x1F2536),
     Hex(0x33456B), Hex(0x2B3449), Hex(0xD25C66), Hex(0x141824), Hex(0x8A93A8), Hex(0x7EA6F7), Hex(0x394258)},
    // Sand.
    {Hex(0x3B2A1A), Hex(0xFFFBF3), Hex(0x3B2A1A), Hex(0x8E4308), Hex(0xFFF4F4), Hex(0x6B5440), Hex(0xFFFBF3),
     Hex(0xF1D5A8), Hex(0xF7EBD6), Hex(0xE93E47), Hex(0xF5EEE1), Hex(0x7A5A3A), Hex(0xA9530F), Hex(0xE0D0B6)},
    // Mint.
    {Hex(0x16352B), Hex(0xFFFFFF), Hex(0x16352B), Hex(0x0D7050), Hex(0xFFF4F4), Hex(0x3E5C51), Hex(0xFFFFFF),
     Hex(0xBFE8D6), Hex(0xE2F4EC), Hex(0xDD5252), Hex(0xEEF6F2), Hex(0x2F6A55), Hex(0x0E7A56), Hex(0xC4DED2)},
    // Lavender.
    {Hex(0x2A1F45), Hex(0xFFFFFF), Hex(0x2A1F45), Hex(0x6232B8), Hex(0xFFF4F4), Hex(0x54497A), Hex(0xFFFFFF),
     Hex(0xD9CCF5), Hex(0xEEE8FA), Hex(0xDF3E5D), Hex(0xF4F1FA), Hex(0x54437F), Hex(0x6A3DC2), Hex(0xD6CDEA)},
};

const std::vector<std::string> kNames = {"Classic", "Night", "Sand", "Mint", "Lavender"};

double Channel(float c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const engine::Color& c) {
    return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b);
}
}  // namespace

const std::vector<Theme>& BuiltInThemes() { return kThemes; }
const std::vector<std::string>& BuiltInThemeNames() { return kNames; }

double ContrastRatio(const engine::Color& a, const engine::Color& b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
