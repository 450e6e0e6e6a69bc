#include "platform/desktop/PictureFile.h"

#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// The whole file, from a regular file only: opening or reading a FIFO would wait for a writer.
bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a file";
    } else if (st.st_size == 0) {
        error = "empty file";
    } else if (std::uintmax_t(st.st_size) > ImageLoader::kMaxBytes) {
        error = "file larger than " + std::to_string(ImageLoader::kMaxBytes) + " bytes";
    } else {
        bytes.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
            if (n <= 0) break;
            got += std::size_t(n);
        }
        ok = got == bytes.size();
        if (!ok) error = "cannot read the file";
    }
    close(fd);
    return ok;
}

}  // namespace

std::optional<PixelImage> DecodePictureFile(const std::string& path, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!ReadWhole(path, bytes, error)) return std::nullopt;
    // The header's size first: the pixel limit holds before anything is unpacked.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels)) {
        error = std::string("not an image: ") + stbi_failure_reason();
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) > ImageLoader::kMaxPixels) {
        error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is over the limit";
        return std::nullopt;
    }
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
    return image;
}

}  // namespace engine
