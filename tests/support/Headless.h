#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/Analytics.h"
#include "platform/AppUpdate.h"
#include "platform/Browser.h"
#include "platform/Calendar.h"
#include "platform/Device.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/PushService.h"
#include "platform/Random.h"
#include "platform/Reachability.h"
#include "platform/RemoteConfigService.h"
#include "platform/Sound.h"
#include "platform/StateRegistry.h"
#include "platform/desktop/SqliteStore.h"

namespace support {

// The game's platform as a test runs it: an SQLite store in memory, a calendar, network, browser,
// device, random source, remote configuration and sound that the test controls, and an engine
// stepped by hand. Every process-wide game state starts as a new run of the program finds it.
class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        engine::StateRegistry::ResetAll();
        FreshStore();
        engine::Calendar::SetCurrent(&calendar);
        engine::HttpClient::SetCurrent(&http);
        engine::Browser::SetCurrent(&browser);
        engine::DeviceInfo::SetCurrent(&device);
        engine::Random::SetCurrent(&random);
        engine::RemoteConfigService::SetCurrent(&remote);
        engine::SoundPlayer::SetCurrent(&sound);
        engine::Reachability::SetCurrent(&reachability);
        engine::AnalyticsService::SetCurrent(&analytics);
        engine::PushService::SetCurrent(&push);
        engine::AppUpdateService::SetCurrent(&updates);
        auto& texts = engine::Localization::Current();
        if (!texts.IsInitialized()) texts.Load();
        texts.SelectLocale("en");
    }

    void TearDown() override {
        engine.reset();
        engine::AppUpdateService::SetCurrent(nullptr);
        engine::PushService::SetCurrent(nullptr);
        engine::AnalyticsService::SetCurrent(nullptr);
        engine::Reachability::SetCurrent(nullptr);
        engine::SoundPlayer::SetCurrent(nullptr);
        engine::RemoteConfigService::SetCurrent(nullptr);
        engine::Random::SetCurrent(nullptr);
        engine::DeviceInfo::SetCurrent(nullptr);
        engine::Browser::SetCurrent(nullptr);
        engine::HttpClient::SetCurrent(nullptr);
        engine::Calendar::SetCurrent(nullptr);
        engine::KeyValueStore::SetCurrent(nullptr);
        engine::Localization::Current().SelectLocale("en");
    }

    // A device with no saved data.
    void FreshStore() {
        store = engine::OpenStoreInMemory();
        engine::KeyValueStore::SetCurrent(store.get());
    }

    // A new engine on the same store, as the next run of the program: statics start over.
    engine::Engine& NewRun() {
        engine.reset();
        engine::StateRegistry::ResetAll();
        engine = std::make_unique<engine::Engine>();
        return *engine;
    }

    void Frame() { engine->Step(1 / 60.f); }

    // Reads that fall back to a default log an error line; keep them off the test output.
    engine::LogCapture log;
    std::unique_ptr<engine::KeyValueStore> store;
    engine::FixedCalendar calendar{engine::DateTime::From(2024, 3, 14, 10, 0, 0)};
    engine::ScriptedHttpClient http;
    engine::FakeBrowser browser;
    engine::FakeDeviceInfo device;
    engine::Random random{12345};
    engine::StaticRemoteConfigService remote;
    engine::SilentSoundPlayer sound;
    engine::FakeReachability reachability;
    engine::RecordingAnalytics analytics;
    engine::FakePushService push;
    engine::FakeAppUpdateService updates;
    std::unique_ptr<engine::Engine> engine;
};

}  // namespace support
