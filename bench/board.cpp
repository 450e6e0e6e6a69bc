// A digit entry and an undo as the player makes them: the board change, the save of the whole
// board, the full refresh and the end-of-frame commit to a file-backed store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GameScene.h"
#include "board/GameManager.h"

namespace {


void Report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["max_us"] = us.back();
}

double Micros(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// What a frame with a digit entry costs; with untilWritten, until the store's writer has put it
// on disk as well (the frame itself never waits for that).
void DigitEntry(benchmark::State& state, bool untilWritten) {
    Scene scene("/tmp/sudoku_bench_board.db");
    std::vector<double> us;
    int d = 1;
    for (auto _ : state) {
        d = d % 9 + 1;
        auto t0 = std::chrono::steady_clock::now();
        scene.sm->SetNumber(d);
        scene.store->CommitFrame();
        if (untilWritten) scene.store->Flush();
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(Micros(t0, t1));
        state.SetIterationTime(Micros(t0, t1) / 1e6);
        // Undo steps are never dropped in play; keep the list the size of a long game instead.
        if (scene.sm->stateList.size() > 400) scene.sm->stateList.clear();
    }
    Report(state, us);
}
void BM_DigitEntry(benchmark::State& state) { DigitEntry(state, false); }
BENCHMARK(BM_DigitEntry)->UseManualTime()->Unit(benchmark::kMicrosecond);
void BM_DigitEntryUntilWritten(benchmark::State& state) { DigitEntry(state, true); }
BENCHMARK(BM_DigitEntryUntilWritten)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Undo(benchmark::State& state) {
    Scene scene("/tmp/sudoku_bench_board.db");
    std::vector<double> us;
    int d = 1;
    for (auto _ : state) {
        d = d % 9 + 1;
        scene.sm->SetNumber(d);
        scene.store->CommitFrame();
        auto t0 = std::chrono::steady_clock::now();
        scene.sm->OnUndoAction();
        scene.store->CommitFrame();
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(Micros(t0, t1));
        state.SetIterationTime(Micros(t0, t1) / 1e6);
    }
    Report(state, us);
}
BENCHMARK(BM_Undo)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
