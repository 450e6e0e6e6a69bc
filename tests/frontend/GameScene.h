#pragma once

#include <memory>

#include "app/HomeScene.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/StateRegistry.h"
#include "platform/desktop/SqliteStore.h"

namespace fronttest {

// The game's whole scene as the program builds it, on a store in memory, for tests that draw it.
// The store outlives the engine, and the shared state is reset on both sides.
class GameScene {
public:
    explicit GameScene(engine::Rect canvas = {0, 0, engine::kCanvasWidth, engine::kCanvasHeight})
        : store_(Prepare()), engine_(std::make_unique<engine::Engine>()) {
        engine_->AddFrameEndHook([this] { store_->CommitFrame(); });
        engine_->SetCanvas(canvas);
        BuildHomeScene(engine_->Root(), LaunchOptions{});
    }
    ~GameScene() {
        engine_.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        engine::StateRegistry::ResetAll();
    }
    GameScene(const GameScene&) = delete;
    GameScene& operator=(const GameScene&) = delete;

    engine::Engine& engine() { return *engine_; }

private:
    static std::unique_ptr<engine::KeyValueStore> Prepare() {
        auto store = engine::OpenStoreInMemory();
        engine::KeyValueStore::SetCurrent(store.get());
        engine::StateRegistry::ResetAll();
        engine::Resources::SetRoot(SUDOKU_ASSETS);
        return store;
    }

    engine::LogCapture quiet_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace fronttest
