#pragma once

#include "platform/Pictures.h"

namespace engine {

// Image files decoded with stb_image on a worker thread (PNG, JPEG, BMP, GIF, TGA).
class StbImageLoader : public ImageLoader {
public:
    void Load(const std::string& path, int maxSize, Done done) override;
    // The work itself, on the calling thread.
    static std::optional<PixelImage> LoadNow(const std::string& path, int maxSize, std::string& error);
};

}  // namespace engine
