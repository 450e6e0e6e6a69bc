#pragma once

#include <set>

namespace engine {

// Which characters the game's fonts draw. A player's name with one they do not is refused, so
// that no table shows it as boxes.
class FontCoverage {
public:
    virtual ~FontCoverage() = default;
    virtual bool Draws(char32_t c) const = 0;

    // The coverage game code asks; one that draws everything until the app or a test sets another.
    static FontCoverage& Current();
    static void SetCurrent(FontCoverage* f);
};

// Draws everything: what runs while nothing is wired.
class AnyFontCoverage : public FontCoverage {
public:
    bool Draws(char32_t) const override { return true; }
};

// A test double: draws everything but the characters a test names.
class FakeFontCoverage : public FontCoverage {
public:
    bool Draws(char32_t c) const override { return !missing.count(c); }
    std::set<char32_t> missing;
};

}  // namespace engine
