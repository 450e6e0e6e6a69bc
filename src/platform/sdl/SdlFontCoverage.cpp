/*
 * Answers whether both faces have a character, loading the fonts once and keeping them until
 * destruction.
 */
#include "platform/sdl/SdlFontCoverage.h"

#include <SDL_ttf.h>

#include "platform/Log.h"

namespace engine {

SdlFontCoverage::SdlFontCoverage(const std::string& regularFont, const std::string& boldFont)
    : regularFont_(regularFont), boldFont_(boldFont) {}

void SdlFontCoverage::Open() const {
    // Set before anything can fail, so a failure is neither retried nor logged again at the next
    // question.
    opened_ = true;
    started_ = TTF_Init() == 0;
    if (started_) {
        regular_ = TTF_OpenFont(regularFont_.c_str(), 16);
        bold_ = TTF_OpenFont(boldFont_.c_str(), 16);
    }
    if (!regular_ || !bold_) Log::Error("cannot read the fonts' characters: " + std::string(TTF_GetError()));
}

SdlFontCoverage::~SdlFontCoverage() {
    if (regular_) TTF_CloseFont(regular_);
    if (bold_) TTF_CloseFont(bold_);
    // Comes after the fonts are closed, and only to balance a TTF_Init that succeeded.
    if (started_) TTF_Quit();
}

bool SdlFontCoverage::Draws(char32_t c) const {
    if (!opened_) Open();
    // Without the fonts nothing can be told; the renderer reports them missing anyway.
    if (!regular_ || !bold_) return true;
    return TTF_GlyphIsProvided32(regular_, c) && TTF_GlyphIsProvided32(bold_, c);
}

}  // namespace engine
