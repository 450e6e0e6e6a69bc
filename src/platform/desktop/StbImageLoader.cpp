/*
 * Decodes a picture into RGBA pixels and shrinks it to a size limit, either on the calling thread
 * or on a detached one that posts the result through MainThread.
 */
#include "platform/desktop/StbImageLoader.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/MainThread.h"
#include "platform/desktop/PictureFile.h"

namespace engine {

std::optional<PixelImage> StbImageLoader::LoadNow(const std::string& path, int maxSize, std::string& error) {
    std::optional<PixelImage> image = DecodePictureFile(path, error);
    if (!image) return std::nullopt;
    int w = image->width, h = image->height;
    maxSize = std::max(maxSize, 1);
    // Pictures within the limit are never enlarged; 4000x3000 with maxSize 1000 gives scale 0.25
    // and 1000x750.
    if (std::max(w, h) > maxSize) {
        double scale = double(maxSize) / std::max(w, h);
        PixelImage small;
        // A very thin side could round to zero: 4000x1 at scale 0.25 would lose its height without
        // the floor of 1.
        small.width = std::max(1, int(std::lround(w * scale)));
        small.height = std::max(1, int(std::lround(h * scale)));
        small.rgba.resize(std::size_t(small.width) * small.height * 4);
        if (!stbir_resize_uint8(image->rgba.data(), w, h, 0, small.rgba.data(), small.width, small.height, 0, 4)) {
            error = "cannot scale the picture";
            return std::nullopt;
        }
        *image = std::move(small);
    }
    return image;
}

void StbImageLoader::Load(const std::string& path, int maxSize, Done done) {
    // Promised before the thread starts, so the promise always precedes its PostPromised, which
    // follows on failure too, with an empty image and the error.
    MainThread::Promise();
    std::thread([path, maxSize, done = std::move(done)]() mutable {
        std::string error;
        std::optional<PixelImage> image = LoadNow(path, maxSize, error);
        MainThread::PostPromised([done = std::move(done), image = std::move(image), error]() mutable {
            done(std::move(image), error);
        });
    }).detach();
}

}  // namespace engine
