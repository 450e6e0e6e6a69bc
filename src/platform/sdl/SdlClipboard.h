#pragma once

#include "platform/Clipboard.h"

namespace engine {

// SDL's clipboard: the desktop's (the X11 CLIPBOARD selection, or Wayland's). It needs SDL's video
// started, so it is wired for window runs only. On X11 what the game copied stays on the
// clipboard after it quits only where a clipboard manager keeps it.
class SdlClipboard : public Clipboard {
public:
    std::optional<std::string> ReadText() override;
    bool WriteText(const std::string& text) override;
};

}  // namespace engine
