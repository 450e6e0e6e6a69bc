// One second of play as the window runs it: the clock's tick (the engine's frame, with the store
// write of the game time) and the redraw of what the tick changed, against a redraw of the whole
// window; and a digit entered in a real frame. Sizes are the default window and the full canvas.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameScene.h"
#include "platform/sdl/Offscreen.h"

namespace {

engine::RendererAssets Assets() {
    return {SUDOKU_ASSETS "/fonts/DejaVuSans.ttf", SUDOKU_ASSETS "/fonts/DejaVuSans-Bold.ttf", SUDOKU_ASSETS "/pictures"};
}

// The game in play as after a minute, its store committed every frame, and a target drawn.
struct Play : Scene {
    std::unique_ptr<engine::OffscreenTarget> target;
    Play(int width, int height) : Scene("/tmp/sudoku_bench_tick.db") {
        engine->AddFrameEndHook([this] { store->CommitFrame(); });
        engine->RunFor(2.0);
        target = std::make_unique<engine::OffscreenTarget>(width, height, Assets());
        target->GetRenderer().DrawChanges(engine->Root(), engine->Overlay(), engine->Time());
    }
    ~Play() { target.reset(); }
    // The window sleeps between ticks: one frame that carries a whole second of real time.
    void Tick() { engine->Step(1.0f); }
};

void BM_ClockTickFrame(benchmark::State& state) {
    Play play(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) play.Tick();
}
BENCHMARK(BM_ClockTickFrame)->Args({450, 800})->Unit(benchmark::kMicrosecond);

void BM_ClockTickRedrawChanges(benchmark::State& state) {
    Play play(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::int64_t pixels = 0, ticks = 0;
    for (auto _ : state) {
        play.Tick();
        const auto& areas = play.target->GetRenderer().DrawChanges(play.engine->Root(), play.engine->Overlay(), play.engine->Time());
        for (const auto& a : areas) pixels += static_cast<std::int64_t>(a.w) * a.h;
        ++ticks;
    }
    state.counters["pixels_per_tick"] = ticks ? static_cast<double>(pixels) / ticks : 0;
}
BENCHMARK(BM_ClockTickRedrawChanges)->Args({450, 800})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

void BM_ClockTickRedrawAll(benchmark::State& state) {
    Play play(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        play.Tick();
        play.target->GetRenderer().Draw(play.engine->Root(), play.engine->Overlay(), play.engine->Time());
    }
}
BENCHMARK(BM_ClockTickRedrawAll)->Args({450, 800})->Args({1080, 1920})->Unit(benchmark::kMicrosecond);

// A digit typed into the selected cell and taken out again, each in its own frame with its redraw.
void BM_DigitKeyFrameRedrawChanges(benchmark::State& state) {
    Play play(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    auto& r = play.target->GetRenderer();
    int d = 0;
    for (auto _ : state) {
        d = d % 9 + 1;
        play.engine->KeyDown({static_cast<engine::Key>(static_cast<int>(engine::Key::Digit0) + d)});
        play.engine->Step(1.0f / 60);
        r.DrawChanges(play.engine->Root(), play.engine->Overlay(), play.engine->Time());
        play.engine->KeyDown({engine::Key::Backspace});
        play.engine->Step(1.0f / 60);
        r.DrawChanges(play.engine->Root(), play.engine->Overlay(), play.engine->Time());
        if (play.sm->stateList.size() > 400) play.sm->stateList.clear();
    }
}
BENCHMARK(BM_DigitKeyFrameRedrawChanges)->Args({450, 800})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
