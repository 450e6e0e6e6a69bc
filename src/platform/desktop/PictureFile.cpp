/*
 * Turns a picture file into RGBA pixels, refusing bad input in order of cost. ReadWhole checks the
 * file's type and size before allocating, ClaimedSize reads the dimensions from the header, and
 * only then does DecodePictureFile let stb unpack the pixels. Each refusal leaves its reason in
 * error and yields no image.
 */
#include "platform/desktop/PictureFile.h"

#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
    // The check uses the open descriptor, not the path, so the file examined is the one read even
    // if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a file";
    } else if (st.st_size == 0) {
        error = "empty file";
    } else if (std::uintmax_t(st.st_size) > ImageLoader::kMaxBytes) {
        error = "file larger than " + std::to_string(ImageLoader::kMaxBytes) + " bytes";
    } else {
        bytes.resize(std::size_t(st.st_size));
        std::size_t got = 0;
        // pread may return fewer bytes than asked, so reading goes on from the offset reached. An
        // error or an early end, as when the file shrinks, leaves got short and the read fails.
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

// The size the file's header claims. A PNG's is read here, as stb refuses one too large for it
// without saying how large.
bool ClaimedSize(const std::vector<unsigned char>& bytes, std::uint64_t& w, std::uint64_t& h) {
    static const unsigned char kPngStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The compared start is 16 bytes long; width and height follow as four bytes each at 16 and
    // 20, hence at least 24 bytes.
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), kPngStart, sizeof kPngStart) == 0) {
        // PNG numbers are big-endian: 00 00 04 00 is 4 * 256 = 1024. Widening before the shift
        // keeps a high first byte from overflowing int.
        auto be32 = [&](std::size_t at) {
            return std::uint64_t(bytes[at]) << 24 | std::uint64_t(bytes[at + 1]) << 16 | std::uint64_t(bytes[at + 2]) << 8 |
                   std::uint64_t(bytes[at + 3]);
        };
        w = be32(16);
        h = be32(20);
        return true;
    }
    int iw = 0, ih = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &iw, &ih, &channels)) return false;
    w = std::uint64_t(std::max(iw, 0));
    h = std::uint64_t(std::max(ih, 0));
    return true;
}

}  // namespace

std::optional<PixelImage> DecodePictureFile(const std::string& path, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!ReadWhole(path, bytes, error)) return std::nullopt;
    // The header's size first: the pixel limit holds before anything is unpacked.
    std::uint64_t claimedW = 0, claimedH = 0;
    if (!ClaimedSize(bytes, claimedW, claimedH)) {
        error = std::string("not an image: ") + stbi_failure_reason();
        return std::nullopt;
    }
    // Both sides come from at most 32 bits, so their product fits in 64 bits and cannot wrap to a
    // small number that passes.
    if (claimedW == 0 || claimedH == 0 || claimedW * claimedH > ImageLoader::kMaxPixels) {
        error = "picture of " + std::to_string(claimedW) + " x " + std::to_string(claimedH) + " pixels is over the limit";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb return four channels whatever the file holds; channels receives the
    // file's own count.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        error = std::string("cannot decode: ") + stbi_failure_reason();
        return std::nullopt;
    }
    PixelImage image;
    image.width = w;
    image.height = h;
    // The cast makes the whole product std::size_t; a 2 x 3 picture copies 24 bytes. The image
    // then owns its copy, and stb's buffer can be freed.
    image.rgba.assign(pixels, pixels + std::size_t(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

}  // namespace engine
