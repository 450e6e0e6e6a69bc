// The memory a photo avatar holds: the process's resident size before and after six photos of
// 6300 x 6300 pixels are picked one after another, each decoded by the desktop loader, cut to its
// square and drawn by the off-screen renderer at the tournaments strip's 108 units.
#include <benchmark/benchmark.h>

#include <stb/stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "online/ChangeAvatar.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/MainThread.h"
#include "platform/Pictures.h"
#include "platform/desktop/StbImageLoader.h"
#include "platform/sdl/Offscreen.h"

namespace {

constexpr int kSide = 6300;
constexpr int kPicks = 6;

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
        // Drops the rest of a line that is not wanted, so the next read starts at a key.
        status.ignore(1 << 12, '\n');
    }
    // Without a readable /proc entry both readings are 0, and so are the counters made from them.
    return 0;
}

// A photo with some detail, so the file is of a photo's size rather than a flat colour's.
std::string WritePhoto() {
    const std::string path = (std::filesystem::temp_directory_path() / "sudoku-bench-photo.png").string();
    // An earlier run's file is reused, so a change to kSide or the pattern takes effect only once
    // that file is deleted.
    if (std::filesystem::exists(path)) return path;
    std::vector<std::uint8_t> rgb(std::size_t(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * kSide + x) * 3];
            // The casts keep the low byte, so the values wrap: x = 40, y = 0 gives 280, stored as
            // 24.
            p[0] = std::uint8_t(x * 7 ^ y), p[1] = std::uint8_t(y * 3), p[2] = std::uint8_t((x + y) / 50);
        }
    stbi_write_png(path.c_str(), kSide, kSide, 3, rgb.data(), kSide * 3);
    return path;
}

void BM_SixPhotoPicks(benchmark::State& state) {
    const std::string photo = WritePhoto();
    engine::KeyValueStore store;
    // The current store and loader are pointers to locals of this function, so both are set back
    // to null before it returns.
    engine::KeyValueStore::SetCurrent(&store);
    engine::StbImageLoader images;
    engine::ImageLoader::SetCurrent(&images);
    double before = 0, after = 0;
    for (auto _ : state) {
        engine::Engine engine;
        engine::Node* holder = engine.Root().CreateChild("Avatar");
        auto* avatar = holder->AddBehaviour<ChangeAvatar>();
        avatar->allAvatarsSprite = {"avatars/avatar0"};
        engine::Node* shown = engine.Root().CreateChild("Picture");
        shown->SetRect(60, 60, 108, 108);
        shown->AddImage();
        avatar->_avatarsImage.push_back(shown);
        engine::OffscreenTarget target(1080, 1920, {SUDOKU_ASSETS "/fonts/DejaVuSans.ttf",
                                                    SUDOKU_ASSETS "/fonts/DejaVuSans-Bold.ttf", SUDOKU_ASSETS "/pictures"});
        // Promised work is awaited and drained before the step and the draw, so a pick's outcome
        // can show in the same frame.
        auto frame = [&] {
            engine::MainThread::AwaitPromised(60);
            engine::MainThread::Drain();
            engine.Step(1 / 60.0f);
            target.Draw(engine);
        };
        // A first frame before the baseline keeps the cost of starting up and first drawing out of
        // the picks' growth.
        frame();
        before = ResidentMiB();
        for (int i = 0; i < kPicks; ++i) {
            avatar->OnPicked(photo, ChangeAvatar::kPhotoSize);
            frame();
            frame();
        }
        // Read while the engine and the target are still alive, so the memory they hold is
        // counted.
        after = ResidentMiB();
        state.counters["texture_MiB"] = double(target.GetRenderer().PictureBytes()) / (1 << 20);
    }
    state.counters["rss_before_MiB"] = before;
    state.counters["rss_after_MiB"] = after;
    // Average growth over the picks: 100 MiB before and 160 after give 10. It is negative if
    // memory shrank.
    state.counters["per_pick_MiB"] = (after - before) / kPicks;
    engine::Pictures::Clear();
    engine::ImageLoader::SetCurrent(nullptr);
    engine::KeyValueStore::SetCurrent(nullptr);
}
// One iteration, since before and after keep only the last one's readings, and memory kept from an
// earlier round would raise the next baseline.
BENCHMARK(BM_SixPhotoPicks)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
