/*
 * Turns an image file into RGBA pixels, scaled down when its longer side exceeds maxSize. LoadNow
 * does the work on the calling thread and reports failure as an empty optional with a reason in
 * error. Load runs LoadNow on a detached thread and passes both results to done through
 * MainThread. The checks go from cheap to costly: file kind, byte size, header, then decoding and
 * scaling.
 */
#include "platform/desktop/StbImageLoader.h"

#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/MainThread.h"

namespace engine {

std::optional<PixelImage> StbImageLoader::LoadNow(const std::string& path, int maxSize, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "not a file";
        return std::nullopt;
    }
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    // On failure file_size returns the largest value of its type, so ec is asked first to report
    // the real cause.
    if (ec || size == 0 || size > kMaxBytes) {
        error = ec ? ec.message() : size == 0 ? "empty file" : "file larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        error = "cannot read the file";
        return std::nullopt;
    }
    // The header's size first: the pixel limit holds before anything is unpacked.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels)) {
        error = std::string("not an image: ") + stbi_failure_reason();
        return std::nullopt;
    }
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int.
    if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) > kMaxPixels) {
        error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is over the limit";
        return std::nullopt;
    }
    // The final 4 forces four channels whatever the file holds, which the w * h * 4 copy below
    // relies on.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("cannot decode: ") + stbi_failure_reason();
        return std::nullopt;
    }
    PixelImage image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + std::size_t(w) * h * 4);
    stbi_image_free(pixels);

    maxSize = std::max(maxSize, 1);
    if (std::max(w, h) > maxSize) {
        double scale = double(maxSize) / std::max(w, h);
        PixelImage small;
        // 5000 x 2 with maxSize 1000 gives scale 0.2 and a height of 0.4, which rounds to 0; the
        // floor of 1 keeps a row.
        small.width = std::max(1, int(std::lround(w * scale)));
        small.height = std::max(1, int(std::lround(h * scale)));
        small.rgba.resize(std::size_t(small.width) * small.height * 4);
        if (!stbir_resize_uint8(image.rgba.data(), w, h, 0, small.rgba.data(), small.width, small.height, 0, 4)) {
            error = "cannot scale the picture";
            return std::nullopt;
        }
        image = std::move(small);
    }
    return image;
}

void StbImageLoader::Load(const std::string& path, int maxSize, Done done) {
    MainThread::Promise();
    // The path is copied because the caller's string may be gone before the thread reads it.
    std::thread([path, maxSize, done = std::move(done)]() mutable {
        std::string error;
        std::optional<PixelImage> image = LoadNow(path, maxSize, error);
        MainThread::PostPromised([done = std::move(done), image = std::move(image), error]() mutable {
            done(std::move(image), error);
        });
    }).detach();
}

}  // namespace engine
