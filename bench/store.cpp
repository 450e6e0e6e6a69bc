// A board-sized store write plus the end-of-frame commit, on a real file, 10,000 times: what the
// frame pays (the hand-over to the store's writer), and what it takes until the write is on disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/desktop/SqliteStore.h"

namespace {

// About the size of a saved board: 81 cells with notes, as JSON.
std::string BoardJson(int seed) {
    std::string s = "{\"blocks\":[";
    for (int i = 0; i < 81; ++i) {
        if (i) s += ',';
        s += "{\"number\":" + std::to_string((i + seed) % 10) +
             ",\"isGiven\":false,\"isError\":false,\"notes\":[1,0,1,0,0,1,0,0,1]}";
    }
    s += "],\"level\":" + std::to_string(seed) + "}";
    return s;
}

void Run(benchmark::State& state, bool untilWritten) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sudoku-bench-store-" + std::to_string(getpid()));
    fs::remove_all(dir);
    std::vector<std::string> boards;
    for (int i = 0; i < 16; ++i) boards.push_back(BoardJson(i));
    std::vector<double> micros;
    micros.reserve(std::size_t(state.max_iterations));
    {
        auto store = engine::OpenStoreFile((dir / "prefs.db").string());
        int i = 0;
        for (auto _ : state) {
            auto start = std::chrono::steady_clock::now();
            store->SetString("savedGame", boards[std::size_t(i++ % 16)]);
            store->SetInt("CurrError", i);
            store->CommitFrame();
            if (untilWritten) store->Flush();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
    }
    fs::remove_all(dir);
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, std::size_t(q * double(micros.size())))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    state.counters["value_bytes"] = double(boards[0].size());
}

void BM_StoreWriteAndCommit(benchmark::State& state) { Run(state, false); }
void BM_StoreWriteUntilWritten(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_StoreWriteAndCommit)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreWriteUntilWritten)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
