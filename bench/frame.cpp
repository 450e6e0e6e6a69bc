// One frame of the idle home scene: the engine's update plus an off-screen draw of the whole tree
// at the canvas's full 1080x1920 size, and the frame the window loop runs when nothing changed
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
    engine::OffscreenTarget target{1080, 1920, Assets()};
    Home() {
        BuildHomeScene(engine.Root(), LaunchOptions{});
        // Let start-up sequences settle, and fill the text and icon caches as a running game has.
        engine.RunFor(2.0);
        target.Draw(engine);
    }
};

void BM_IdleFrameUpdateAndDraw(benchmark::State& state) {
    Home home;
    for (auto _ : state) {
        home.engine.Step(1.0f / 60);
        home.target.Draw(home.engine);
    }
}
BENCHMARK(BM_IdleFrameUpdateAndDraw)->Unit(benchmark::kMillisecond);

void BM_UnchangedFrameUpdateOnly(benchmark::State& state) {
    Home home;
    std::uint64_t drawn = engine::Revision();
    std::int64_t draws = 0;
    for (auto _ : state) {
        home.engine.Step(1.0f / 60);
        if (engine::Revision() != drawn) {
            drawn = engine::Revision();
            home.target.Draw(home.engine);
            ++draws;
        }
    }
    // Draws that happened anyway (the clock's tick changes a text once a second).
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_UnchangedFrameUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
