/*
 * Passes text between the game and SDL's clipboard; failures are logged and returned, not thrown.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

#include "platform/Log.h"

namespace engine {

std::optional<std::string> SdlClipboard::ReadText() {
    // Having no text is an ordinary answer, so it is not logged.
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) {
        Log::Error(std::string("Clipboard: cannot read it: ") + SDL_GetError());
        return std::nullopt;
    }
    std::string out = text;
    // SDL allocated this buffer, so SDL_free must release it.
    SDL_free(text);
    return out;
}

bool SdlClipboard::WriteText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Error(std::string("Clipboard: cannot write it: ") + SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
