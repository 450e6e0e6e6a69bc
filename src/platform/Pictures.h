#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Decoded pixels, 8-bit RGBA, row by row from the top.
struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Empty() const { return width <= 0 || height <= 0; }
    // The w x h block starting at (x, y); clipped to the image.
    PixelImage Crop(int x, int y, int w, int h) const;
    // Scaled down to fit in a side x side square (each pixel the mean of those it covers); an
    // image that fits already is returned as it is.
    PixelImage Fitted(int side) const;
};

// Pictures made while the game runs (a photo cut to a square), drawn by an image whose sprite is
// "mem:<name>". Main thread only.
class Pictures {
public:
    static constexpr const char* kPrefix = "mem:";
    // Replaces any picture of that name; its serial changes so a renderer's copy is renewed.
    static void Put(const std::string& name, PixelImage image);
    static void Remove(const std::string& name);
    // The picture and its serial; null when there is none.
    static std::shared_ptr<const PixelImage> Find(const std::string& name, std::uint64_t* serial = nullptr);
    static void Clear();
};

// Loads an image file, scaled down so its larger side is at most maxSize pixels. Refuses files
// over the byte limit and images over the pixel limit before decoding them, so a small file that
// claims a huge picture is never unpacked.
class ImageLoader {
public:
    using Done = std::function<void(std::optional<PixelImage>, std::string error)>;
    static constexpr std::uintmax_t kMaxBytes = 32u << 20;
    static constexpr std::uint64_t kMaxPixels = 40'000'000;

    virtual ~ImageLoader() = default;
    // `done` runs on the main thread, from the main-thread queue, exactly once.
    virtual void Load(const std::string& path, int maxSize, Done done) = 0;

    static ImageLoader& Current();
    static void SetCurrent(ImageLoader* l);
};

// Loads nothing: what runs while nothing is wired.
class NoImageLoader : public ImageLoader {
public:
    void Load(const std::string& path, int maxSize, Done done) override;
};

// A test double: the images a test put at paths; any other path cannot be read.
class FakeImageLoader : public ImageLoader {
public:
    void Load(const std::string& path, int maxSize, Done done) override;
    void Put(const std::string& path, PixelImage image) { files_[path] = std::move(image); }
    void Remove(const std::string& path) { files_.erase(path); }
    std::vector<std::pair<std::string, int>> loads;

private:
    std::map<std::string, PixelImage> files_;
};

// The device's photo picker: one image of a MIME type, answered with a path, or nothing when the
// player cancels.
class PhotoPicker {
public:
    using Done = std::function<void(std::optional<std::string> path)>;
    virtual ~PhotoPicker() = default;
    // `done` runs on the main thread, exactly once.
    virtual void PickImage(const std::string& mimeType, const std::string& title, Done done) = 0;

    static PhotoPicker& Current();
    static void SetCurrent(PhotoPicker* p);
};

// Has no gallery: every pick is cancelled.
class NoPhotoPicker : public PhotoPicker {
public:
    void PickImage(const std::string& mimeType, const std::string& title, Done done) override;
};

// A test double: keeps the pick open until the test answers it.
class FakePhotoPicker : public PhotoPicker {
public:
    void PickImage(const std::string& mimeType, const std::string& title, Done done) override;
    // Answers the oldest open pick; false when none is open.
    bool Answer(std::optional<std::string> path);
    std::size_t Open() const { return open_.size(); }
    std::vector<std::string> mimeTypes;

private:
    std::vector<Done> open_;
};

// Files dropped onto the window. The front end delivers them on the main thread; a screen that
// takes them listens while it lives.
class FileDrops {
public:
    using Listener = std::function<void(const std::string& path)>;
    static int Listen(Listener l);
    static void Remove(int id);
    static void Deliver(const std::string& path);
};

}  // namespace engine
