// One frame of the idle home scene: the engine's update plus an off-screen draw of the whole tree
// at the canvas's full 1080x1920 size (and at window sizes), and the frame the window loop runs when nothing changed
// (update only: the revision is unchanged, so the draw is skipped).
#include <benchmark/benchmark.h>

#include "app/HomeScene.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/sdl/Offscreen.h"

namespace {

engine::RendererAssets Assets() {
    return {SUDOKU_ASSETS "/fonts/DejaVuSans.ttf", SUDOKU_ASSETS "/fonts/DejaVuSans-Bold.ttf", SUDOKU_ASSETS "/pictures"};
}

struct Home {
    engine::Engine engine;
    engine::OffscreenTarget target;
    explicit Home(int width = 1080, int height = 1920) : target(width, height, Assets()) {
        BuildHomeScene(engine.Root(), LaunchOptions{});
        // Let start-up sequences settle, and fill the text and icon caches as a running game has.
        engine.RunFor(2.0);
        target.Draw(engine);
    }
};

void BM_IdleFrameUpdateAndDraw(benchmark::State& state) {
    Home home(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        home.engine.Step(1.0f / 60);
        home.target.Draw(home.engine);
    }
}
// The full canvas, and the default window's size at the usual two pixel densities.
BENCHMARK(BM_IdleFrameUpdateAndDraw)->Args({1080, 1920})->Args({900, 1600})->Args({450, 800})->Unit(benchmark::kMillisecond);

void BM_UnchangedFrameUpdateOnly(benchmark::State& state) {
    Home home;
    std::uint64_t drawn = engine::Revision();
    std::int64_t draws = 0;
    for (auto _ : state) {
        home.engine.Step(1.0f / 60);
        if (engine::Revision() != drawn) {
            // The clock's text changes once a second; that frame is a changed one, not timed here.
            state.PauseTiming();
            drawn = engine::Revision();
            home.target.Draw(home.engine);
            ++draws;
            state.ResumeTiming();
        }
    }
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_UnchangedFrameUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
