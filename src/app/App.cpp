#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/CommandLine.h"
#include "app/HomeScene.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/Sound.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/DataFolderLock.h"
#include "platform/desktop/DesktopBrowser.h"
#include "platform/desktop/DesktopDeviceInfo.h"
#include "platform/desktop/HttpRemoteConfigService.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/desktop/SystemCalendar.h"
#include "platform/sdl/Frontend.h"
#include "platform/sdl/SdlSoundPlayer.h"

namespace {

// The exit status of a start that found the game already running on its data folder.
constexpr int kAlreadyRunning = 3;

// A clock set on the command line: it starts at the given moment and runs on with the engine's
// real time, so a run without a window shows the same day and countdowns every time.
class StartedCalendar : public engine::Calendar {
public:
    explicit StartedCalendar(engine::DateTime start) : start_(start) {}
    engine::DateTime Now() const override {
        double t = engine::Engine::Exists() ? engine::Engine::Current().RealTime() : 0;
        return start_.AddSeconds(static_cast<std::int64_t>(t));
    }

private:
    engine::DateTime start_;
};

std::string AssetPath(const std::string& asset) { return (std::filesystem::path(engine::Resources::Root()) / asset).string(); }

// Debian's fonts-dejavu-core holds the same files as assets/fonts; they are used when there.
std::string FontPath(const std::string& file) {
    std::error_code ec;
    std::filesystem::path system = std::filesystem::path(SUDOKU_SYSTEM_FONTS) / file;
    if (std::filesystem::is_regular_file(system, ec)) return system.string();
    return engine::Resources::RequirePath("fonts/" + file);
}

// Everything a normal run needs and owns, set up in order and torn down in reverse.
int Run(const AppOptions& options, std::chrono::steady_clock::time_point started) {
    if (!options.assetsDir.empty()) engine::Resources::SetRoot(options.assetsDir);

    engine::Settings& settings = engine::Settings::Current();
    settings.Load();
    if (!options.server.empty()) settings.Set(engine::Settings::kServerUrl, options.server);
    if (!options.remoteConfig.empty()) settings.Set(engine::Settings::kRemoteConfigUrl, options.remoteConfig);
    if (!options.storeUrl.empty()) settings.Set(engine::Settings::kStoreUrl, options.storeUrl);
    if (!options.dataDir.empty()) settings.Set(engine::Settings::kDataDir, options.dataDir);

    // The files the front end cannot do without; a missing one stops the start here.
    engine::FrontendOptions front;
    front.started = started;
    front.printStartup = options.printStartup;
    // Without its texts the game shows nothing worth seeing.
    engine::Resources::RequirePath("strings/UI Text.json");
    front.assets.regularFont = FontPath("DejaVuSans.ttf");
    front.assets.boldFont = FontPath("DejaVuSans-Bold.ttf");
    front.assets.picturesDir = AssetPath("pictures");
    front.screenshot = options.screenshot;
    front.after = options.after.value_or(0);
    front.script = options.script;
    if (options.width) {
        front.width = *options.width;
        front.height = *options.height;
        front.sizeGiven = true;
    }

    // An off-screen run without --data-dir is a look at the game: it must never touch the
    // player's saved game, so it keeps neither a store file nor a log file.
    bool keepsData = !options.Offscreen() || !options.dataDir.empty();
    // Held until the store has closed: destroyed after it.
    engine::DataFolderLock folderLock;
    std::unique_ptr<engine::KeyValueStore> store;
    if (keepsData) {
        std::string dir = settings.DataDir();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "sudoku: cannot create the data folder %s: %s\n", dir.c_str(), ec.message().c_str());
            return 1;
        }
        // A second game on the same folder would mix its records with the first's: it leaves
        // before it writes anything, the log included.
        std::string lockError;
        auto lock = folderLock.Acquire(dir, &lockError);
        if (lock == engine::DataFolderLock::Result::HeldElsewhere) {
            std::fprintf(stderr, "sudoku: the game is already running on the data folder %s\n", dir.c_str());
            return kAlreadyRunning;
        }
        engine::Log::SetFile(settings.DataPath("sudoku.log"));
        if (lock == engine::DataFolderLock::Result::Unavailable)
            engine::Log::Error("Cannot lock the data folder (" + lockError + "); running without the lock");
        store = engine::OpenStoreFile(settings.DataPath("save.db"));
    } else {
        store = engine::OpenStoreInMemory();
    }
    engine::KeyValueStore::SetCurrent(store.get());

    // The only place the desktop's own services are wired: everything else (tests above all) gets
    // the inert doubles the interfaces fall back to.
    engine::SystemCalendar calendar;
    StartedCalendar fixedStart(options.clock.value_or(engine::DateTime::Min()));
    engine::DesktopDeviceInfo device;
    engine::DesktopBrowser browser;
    engine::CurlHttpClient http;
    engine::Random random(engine::Random::TimeSeed());
    engine::HttpRemoteConfigService remote(settings.RemoteConfigUrl());
    if (options.clock) engine::Calendar::SetCurrent(&fixedStart);
    else engine::Calendar::SetCurrent(&calendar);
    engine::DeviceInfo::SetCurrent(&device);
    engine::Browser::SetCurrent(&browser);
    engine::HttpClient::SetCurrent(&http);
    engine::Random::SetCurrent(&random);
    engine::RemoteConfigService::SetCurrent(&remote);
    struct Unwire {
        ~Unwire() {
            engine::RemoteConfigService::SetCurrent(nullptr);
            engine::Random::SetCurrent(nullptr);
            engine::HttpClient::SetCurrent(nullptr);
            engine::Browser::SetCurrent(nullptr);
            engine::DeviceInfo::SetCurrent(nullptr);
            engine::Calendar::SetCurrent(nullptr);
        }
    } unwire;

    int status = 1;
    {
        engine::SdlSession sdl;
        std::unique_ptr<engine::SoundPlayer> sound;
        if (!options.Offscreen()) sound = std::make_unique<engine::SdlSoundPlayer>(AssetPath("sounds"));
        engine::SoundPlayer::SetCurrent(sound.get());
        struct Restore {
            engine::KeyValueStore* store;
            ~Restore() {
                engine::SoundPlayer::SetCurrent(nullptr);
                // The end of the run may wait for the disk, a little, while the log is still open.
                store->Flush();
                engine::KeyValueStore::SetCurrent(nullptr);
                engine::Log::SetFile("");
            }
        } restore{store.get()};

        engine::Localization::Current().Load();
        // Texts start in the system's language when the game has it; the player's own choice of
        // language comes with the language screen.
        {
            auto& texts = engine::Localization::Current();
            std::string code = engine::DeviceInfo::Current().SystemLanguageCode();
            for (const auto& locale : texts.Locales())
                if (locale == code) texts.SelectLocale(code);
        }

        engine::Engine engine;
        engine.AddFrameEndHook([] { engine::KeyValueStore::Current().CommitFrame(); });
        engine.AddSuspendHook([] { engine::KeyValueStore::Current().Save(); });
        BuildHomeScene(engine.Root(), options.launch);
        status = options.Offscreen() ? engine::RunOffscreen(engine, front) : engine::RunWindow(engine, front);
    }
    return status;
}

}  // namespace

int RunApp(int argc, const char* const* argv) {
    auto started = std::chrono::steady_clock::now();
    AppOptions options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "sudoku: %s\nTry 'sudoku --help'.\n", error.c_str());
        return 1;
    }
    if (options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    try {
        return Run(options, started);
    } catch (const engine::MissingAsset& e) {
        std::fprintf(stderr, "sudoku: missing asset: %s\n", AssetPath(e.Asset()).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sudoku: %s\n", e.what());
        return 1;
    }
}
