#pragma once

#include <optional>
#include <string>

#include "platform/Pictures.h"

namespace engine {

// Decodes a picture file (PNG, JPEG, BMP, GIF, TGA) to RGBA: every picture the game shows, its
// own assets and the player's photos, comes through here. A few bytes can claim a picture of
// gigabytes, so a file that is not a regular file, is over ImageLoader::kMaxBytes or whose header
// claims more than ImageLoader::kMaxPixels is refused before anything is unpacked; error says why.
std::optional<PixelImage> DecodePictureFile(const std::string& path, std::string& error);

}  // namespace engine
