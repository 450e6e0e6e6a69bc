/*
 * Sets up in an order the later steps depend on: the store is current before the first-run flags
 * are set and the scene is built, and the engine runs for a while after the build and again after
 * the game starts. Benchmarks then drive the game through sm and the store through CommitFrame.
 */
#pragma once
// The home scene with an Easy game in play on a file-backed store and a free cell selected, as
// the benchmarks of play start from.
#include <cstdio>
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

struct Scene {
    std::string path;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::Engine> engine;
    engine::LogCapture quiet;
    SudokuManager* sm = nullptr;
    int cell = -1;

    explicit Scene(std::string file) : path(std::move(file)) {
        // SQLite keeps its -wal and -shm files beside the database, so all three go and no earlier
        // run's rows come back.
        std::remove(path.c_str());
        std::remove((path + "-wal").c_str());
        std::remove((path + "-shm").c_str());
        engine::Resources::SetRoot(SUDOKU_ASSETS);
        store = engine::OpenStoreFile(path);
        engine::KeyValueStore::SetCurrent(store.get());
        FirstExperience::SetisFirstGame(false);
        FirstExperience::SetisEnterFirst(false);
        engine = std::make_unique<engine::Engine>();
        BuildHomeScene(engine->Root(), LaunchOptions{});
        sm = SudokuManager::intance;
        engine->RunFor(0.5);
        MainMenu::intance->StartGame(0);
        engine->RunFor(1.0);
        for (int i = 0; i < 81 && cell < 0; ++i)
            if (sm->blocks[i]->canEdit && sm->blocks[i]->num == 0) cell = i;
        sm->OnBlockClick(sm->blocks[cell]);
        store->CommitFrame();
    }
    ~Scene() {
        // The engine goes while its store is still open and current; the store is closed last.
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        store.reset();
    }
};
