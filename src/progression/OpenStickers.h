#pragma once

#include <vector>

#include "platform/Record.h"

// Which stickers the player owns: entry p * 9 + k is sticker k of pack p (both from 0).
struct OpenStickers {
    std::vector<bool> stickers;
};
ENGINE_RECORD(OpenStickers, stickers)
