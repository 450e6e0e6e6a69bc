/*
 * Crops and shrinks RGBA pixel buffers, and holds the process-wide state behind named pictures,
 * image loading, photo picking and file drops. A loader or picker set from outside is held by a
 * raw pointer that is not owned, and a do-nothing default serves while it is null. Loaders and
 * pickers here post their answers to the main-thread queue, so a callback never runs inside the
 * request; dropped files reach listeners directly.
 */
#include "platform/Pictures.h"

#include <algorithm>

#include "platform/MainThread.h"

namespace engine {

PixelImage PixelImage::Crop(int x, int y, int w, int h) const {
    PixelImage out;
    // The corner is clamped first, so width - x cannot go negative and the size clamp gets a valid
    // range. With width 100, x 90 and w 30, w becomes 10.
    x = std::clamp(x, 0, width);
    y = std::clamp(y, 0, height);
    w = std::clamp(w, 0, width - x);
    h = std::clamp(h, 0, height - y);
    out.width = w;
    out.height = h;
    out.rgba.resize(std::size_t(w) * h * 4);
    for (int row = 0; row < h; ++row) {
        auto from = rgba.begin() + (std::size_t(y + row) * width + x) * 4;
        std::copy(from, from + std::size_t(w) * 4, out.rgba.begin() + std::size_t(row) * w * 4);
    }
    return out;
}

PixelImage PixelImage::Fitted(int side) const {
    if (side <= 0 || (width <= side && height <= side)) return *this;
    const double scale = double(side) / std::max(width, height);
    PixelImage out;
    // The floor of 1 keeps thin images alive: 1000 x 2 fitted to 100 would otherwise round to
    // height 0.
    out.width = std::max(1, int(width * scale + 0.5));
    out.height = std::max(1, int(height * scale + 0.5));
    out.rgba.resize(std::size_t(out.width) * out.height * 4);
    for (int oy = 0; oy < out.height; ++oy) {
        // Neighbouring boxes share an edge, so no source row is skipped or counted twice: height 5
        // shrunk to 2 averages rows 0-1 and 2-4.
        const int y0 = oy * height / out.height, y1 = std::max(y0 + 1, (oy + 1) * height / out.height);
        for (int ox = 0; ox < out.width; ++ox) {
            const int x0 = ox * width / out.width, x1 = std::max(x0 + 1, (ox + 1) * width / out.width);
            std::uint64_t sum[4] = {};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 4; ++c) sum[c] += rgba[(std::size_t(y) * width + x) * 4 + c];
            const std::uint64_t n = std::uint64_t(y1 - y0) * (x1 - x0);
            // Adding n / 2 rounds to nearest: a sum of 7 over 4 pixels gives 2, not 1.
            for (int c = 0; c < 4; ++c) out.rgba[(std::size_t(oy) * out.width + ox) * 4 + c] = std::uint8_t((sum[c] + n / 2) / n);
        }
    }
    return out;
}

namespace {

struct Entry {
    std::shared_ptr<const PixelImage> image;
    std::uint64_t serial = 0;
};
std::map<std::string, Entry>& Table() {
    static std::map<std::string, Entry> table;
    return table;
}
std::uint64_t g_serial = 0;

NoImageLoader g_noLoader;
ImageLoader* g_loader = nullptr;
NoPhotoPicker g_noPicker;
PhotoPicker* g_picker = nullptr;

std::map<int, FileDrops::Listener>& DropListeners() {
    static std::map<int, FileDrops::Listener> listeners;
    return listeners;
}
int g_nextDrop = 1;

void Later(std::function<void()> f) { MainThread::Post(std::move(f)); }

}  // namespace

void Pictures::Put(const std::string& name, PixelImage image) {
    // The counter is shared by all names, so a name removed and put again still gets a new serial.
    // Holders of the old image keep it alive through their shared pointer.
    Table()[name] = {std::make_shared<const PixelImage>(std::move(image)), ++g_serial};
}
void Pictures::Remove(const std::string& name) { Table().erase(name); }
void Pictures::Clear() { Table().clear(); }
std::shared_ptr<const PixelImage> Pictures::Find(const std::string& name, std::uint64_t* serial) {
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    if (serial) *serial = it->second.serial;
    return it->second.image;
}

ImageLoader& ImageLoader::Current() { return g_loader ? *g_loader : g_noLoader; }
void ImageLoader::SetCurrent(ImageLoader* l) { g_loader = l; }

void NoImageLoader::Load(const std::string& path, int, Done done) {
    Later([done = std::move(done), path] { done(std::nullopt, "no image loading in this run: " + path); });
}

void FakeImageLoader::Load(const std::string& path, int maxSize, Done done) {
    loads.emplace_back(path, maxSize);
    // Looked up now, not when the answer runs, so a later Put or Remove does not alter a pending
    // load.
    auto it = files_.find(path);
    std::optional<PixelImage> image;
    if (it != files_.end()) image = it->second;
    Later([done = std::move(done), image = std::move(image)]() mutable {
        // A moved-from optional still reports a value, so the error text is right whichever
        // argument is evaluated first.
        done(std::move(image), image ? "" : "no such file");
    });
}

PhotoPicker& PhotoPicker::Current() { return g_picker ? *g_picker : g_noPicker; }
void PhotoPicker::SetCurrent(PhotoPicker* p) { g_picker = p; }

void NoPhotoPicker::PickImage(const std::string&, const std::string&, Done done) {
    Later([done = std::move(done)] { done(std::nullopt); });
}

void FakePhotoPicker::PickImage(const std::string& mimeType, const std::string&, Done done) {
    mimeTypes.push_back(mimeType);
    open_.push_back(std::move(done));
}

bool FakePhotoPicker::Answer(std::optional<std::string> path) {
    if (open_.empty()) return false;
    Done done = std::move(open_.front());
    open_.erase(open_.begin());
    Later([done = std::move(done), path = std::move(path)] { done(path); });
    return true;
}

int FileDrops::Listen(Listener l) {
    int id = g_nextDrop++;
    DropListeners()[id] = std::move(l);
    return id;
}
void FileDrops::Remove(int id) { DropListeners().erase(id); }
void FileDrops::Deliver(const std::string& path) {
    // Iterating a copy lets a listener call Listen or Remove without invalidating the loop.
    auto copy = DropListeners();
    for (auto& [id, l] : copy) l(path);
}

}  // namespace engine
