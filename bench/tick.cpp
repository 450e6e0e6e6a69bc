// One second of play as the window runs it: the clock's tick (the engine's frame, with the store
// write of the game time) and the redraw of what the tick changed, against a redraw of the whole
// window; and a digit entered in a real frame. Sizes are the default window and the full canvas.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/HomeScene.h"
#include "board/SudokuManager.h"
#include "menus/FirstExperience.h"
#include "menus/MainMenu.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/sdl/Offscreen.h"

namespace {

engine::RendererAssets Assets() {
    return {SUDOKU_ASSETS "/fonts/DejaVuSans.ttf", SUDOKU_ASSETS "/fonts/DejaVuSans-Bold.ttf", SUDOKU_ASSETS "/pictures"};
}

// A game in play on Easy level 0, the clock running, a free cell selected, as after a minute.
struct Play {
    std::string path = "/tmp/sudoku_bench_tick.db";
    engine::LogCapture quiet;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::OffscreenTarget> target;
    SudokuManager* sm = nullptr;

    Play(int width, int height) {
        std::remove(path.c_str());
        std::remove((path + "-wal").c_str());
        std::remove((path + "-shm").c_str());
        engine::Resources::SetRoot(SUDOKU_ASSETS);
        store = engine::OpenStoreFile(path);
        engine::KeyValueStore::SetCurrent(store.get());
        FirstExperience::SetisFirstGame(false);
        FirstExperience::SetisEnterFirst(false);
        engine = std::make_unique<engine::Engine>();
        engine->AddFrameEndHook([this] { store->CommitFrame(); });
        BuildHomeScene(engine->Root(), LaunchOptions{});
        sm = SudokuManager::intance;
        engine->RunFor(0.5);
        MainMenu::intance->StartGame(0);
        engine->RunFor(2.0);
        for (int i = 0; i < 81; ++i)
            if (sm->blocks[i]->canEdit && sm->blocks[i]->num == 0) {
                sm->OnBlockClick(sm->blocks[i]);
                break;
            }
        engine->RunFor(1.0);
        target = std::make_unique<engine::OffscreenTarget>(width, height, Assets());
        target->GetRenderer().DrawChanges(engine->Root(), engine->Overlay(), engine->Time());
    }
    ~Play() {
        target.reset();
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        store.reset();
    }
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
