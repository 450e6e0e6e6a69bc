#pragma once

#include <string>

#include "platform/Fonts.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// The glyphs of the game's two faces, as the font library finds them: a character is drawn when
// both faces have it (names are shown in either). The faces are opened at the first question,
// which comes only when a name is edited, never on the way to the first frame.
class SdlFontCoverage : public FontCoverage {
public:
    SdlFontCoverage(const std::string& regularFont, const std::string& boldFont);
    ~SdlFontCoverage() override;
    SdlFontCoverage(const SdlFontCoverage&) = delete;
    SdlFontCoverage& operator=(const SdlFontCoverage&) = delete;
    bool Draws(char32_t c) const override;

private:
    void Open() const;
    std::string regularFont_, boldFont_;
    mutable bool opened_ = false, started_ = false;
    mutable TTF_Font* regular_ = nullptr;
    mutable TTF_Font* bold_ = nullptr;
};

}  // namespace engine
