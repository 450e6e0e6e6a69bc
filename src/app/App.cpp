#include "app/App.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "app/HomeScene.h"
#include "app/LoadManager.h"
#include "app/PrintLevels.h"
#include "app/WindowPlaceFile.h"
#include "platform/Analytics.h"
#include "platform/AppUpdate.h"
#include "platform/Clipboard.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Identity.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Pictures.h"
#include "platform/PuzzlePrinter.h"
#include "platform/Random.h"
#include "platform/Reachability.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/Sound.h"
#include "platform/desktop/CairoPuzzlePrinter.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/DataFolderLock.h"
#include "platform/desktop/DesktopBrowser.h"
#include "platform/desktop/DesktopDeviceInfo.h"
#include "platform/desktop/FileAnalytics.h"
#include "platform/desktop/DesktopIdentity.h"
#include "platform/desktop/DesktopPhotoPicker.h"
#include "platform/desktop/HttpRemoteConfigService.h"
#include "platform/desktop/ReleaseFeedUpdateService.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/desktop/StbImageLoader.h"
#include "platform/desktop/SystemCalendar.h"
#include "platform/desktop/TcpReachability.h"
#include "platform/sdl/Frontend.h"
#include "platform/sdl/SdlClipboard.h"
#include "platform/sdl/SdlFontCoverage.h"
#include "platform/sdl/SdlSoundPlayer.h"
#include "services/Language.h"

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

// --print: the PDF of some levels, written without a window, a store or a log. The difficulty's
// name under each board is in the language of --lang, else the system's.
int RunPrint(const AppOptions& options) {
    if (!options.assetsDir.empty()) engine::Resources::SetRoot(options.assetsDir);
    auto& texts = engine::Localization::Current();
    texts.Load();
    engine::DesktopDeviceInfo device;
    if (!texts.SelectLocale(options.launch.lang.value_or(device.SystemLanguageCode())))
        texts.SelectLocale(engine::Localization::kFallbackLocale);
    const AppOptions::Print& print = *options.print;
    std::string error;
    std::optional<engine::PrintJob> job = LevelsToPrint(print.difficulty, print.first, print.count, print.perPage, error);
    if (job) {
        engine::CairoPuzzlePrinter printer(FontPath("DejaVuSans.ttf"), FontPath("DejaVuSans-Bold.ttf"));
        if (printer.WritePdf(*job, print.file, error)) {
            int pages = engine::PageCount(*job);
            std::printf("sudoku: wrote %s (levels %d to %d on %d %s)\n", print.file.c_str(), print.first,
                        print.first + print.count - 1, pages, pages == 1 ? "page" : "pages");
            return 0;
        }
    }
    std::fprintf(stderr, "sudoku: --print: %s\n", error.c_str());
    return 1;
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
    if (!options.analyticsUrl.empty()) settings.Set(engine::Settings::kAnalyticsUrl, options.analyticsUrl);
    if (!options.releaseFeed.empty()) settings.Set(engine::Settings::kReleaseFeedUrl, options.releaseFeed);
    engine::Log::SetVerbose(options.verbose);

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
    bool readOnly = false;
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
        // Without the lock another game may be using the folder: this run reads it and writes
        // nothing of the player's there.
        if (lock == engine::DataFolderLock::Result::Unavailable) {
            readOnly = true;
            engine::Log::Warning("Cannot lock the data folder (" + lockError +
                                 "); running read-only: nothing is saved in this run");
        }
        store = engine::OpenStoreFile(settings.DataPath("save.db"),
                                      readOnly ? engine::StoreAccess::ReadOnly : engine::StoreAccess::ReadWrite);
    } else {
        store = engine::OpenStoreInMemory();
    }
    engine::KeyValueStore::SetCurrent(store.get());

    // The window opens where the player left it, in the player's own data folder.
    front.appId = "com.example.Sudoku";
    if (keepsData && !options.Offscreen()) {
        std::string placeFile = settings.DataPath("window.json");
        if (auto p = ReadWindowPlace(placeFile)) front.place = engine::WindowPlace{p->x, p->y, p->width, p->height, p->maximized};
        if (!readOnly) {
            front.onClosed = [placeFile](const engine::WindowPlace& p) {
                WriteWindowPlace(placeFile, {p.x, p.y, p.width, p.height, p.maximized});
            };
        }
    }

    // A run that starts on the loading screen decides there whether it plays online; one that
    // opens straight on the home screen is a look at the game: nothing is fetched or kept for the
    // analytics, and a game server given to it is asked as ever.
    const bool throughLoading = !options.Offscreen() || options.loadingScreen;

    // The only place the desktop's own services are wired: everything else (tests above all) gets
    // the inert doubles the interfaces fall back to.
    engine::SystemCalendar calendar;
    StartedCalendar fixedStart(options.clock.value_or(engine::DateTime::Min()));
    engine::DesktopDeviceInfo device;
    engine::DesktopBrowser browser;
    engine::CurlHttpClient http;
    // The hosted services answer within a few seconds or not at all: a request that hangs must
    // not hold the quit for long either.
    engine::CurlHttpClient servicesHttp(std::chrono::seconds(5));
    // A run on a clock given on the command line draws the same numbers every time too, so its
    // pictures repeat exactly.
    engine::Random random(options.clock ? static_cast<std::uint64_t>(options.clock->UnixSeconds())
                                        : engine::Random::TimeSeed());
    engine::HttpRemoteConfigService remote(settings.RemoteConfigUrl(), &servicesHttp);
    std::vector<std::string> hosts;
    for (const std::string& url : {settings.RemoteConfigUrl(), settings.AnalyticsUrl(), settings.ServerUrl()})
        if (!url.empty()) hosts.push_back(url);
    engine::TcpReachability reachability(hosts, std::chrono::milliseconds(1500), options.Offscreen());
    std::unique_ptr<engine::FileAnalytics> analytics;
    if (keepsData && !readOnly && throughLoading) {
        engine::FileAnalytics::Options o;
        o.path = settings.DataPath("analytics.jsonl");
        o.url = settings.AnalyticsUrl();
        o.client = &servicesHttp;
        analytics = std::make_unique<engine::FileAnalytics>(std::move(o));
    }
    engine::ReleaseFeedUpdateService updates(settings.ReleaseFeedUrl(),
                                             engine::ReleaseFeedUpdateService::VersionCode(device.AppVersion()),
                                             settings.StoreUrl(), &servicesHttp);
    if (options.clock) engine::Calendar::SetCurrent(&fixedStart);
    else engine::Calendar::SetCurrent(&calendar);
    engine::DeviceInfo::SetCurrent(&device);
    engine::Browser::SetCurrent(&browser);
    engine::HttpClient::SetCurrent(&http);
    engine::Random::SetCurrent(&random);
    engine::RemoteConfigService::SetCurrent(&remote);
    engine::Reachability::SetCurrent(&reachability);
    engine::AnalyticsService::SetCurrent(analytics.get());
    engine::AppUpdateService::SetCurrent(&updates);
    engine::DesktopIdentity identity;
    engine::SdlFontCoverage fonts(front.assets.regularFont, front.assets.boldFont);
    engine::FontCoverage::SetCurrent(&fonts);
    engine::StbImageLoader images;
    engine::DesktopPhotoPicker picker;
    engine::IdentityProvider::SetCurrent(&identity);
    engine::ImageLoader::SetCurrent(&images);
    engine::PhotoPicker::SetCurrent(&picker);
    engine::CairoPuzzlePrinter printer(front.assets.regularFont, front.assets.boldFont);
    engine::PuzzlePrinter::SetCurrent(&printer);
    // SDL's clipboard needs its video, which only the window starts.
    engine::SdlClipboard clipboard;
    if (!options.Offscreen()) engine::Clipboard::SetCurrent(&clipboard);
    struct Unwire {
        ~Unwire() {
            engine::Clipboard::SetCurrent(nullptr);
            engine::PuzzlePrinter::SetCurrent(nullptr);
            engine::FontCoverage::SetCurrent(nullptr);
            engine::PhotoPicker::SetCurrent(nullptr);
            engine::ImageLoader::SetCurrent(nullptr);
            engine::IdentityProvider::SetCurrent(nullptr);
            engine::AppUpdateService::SetCurrent(nullptr);
            engine::AnalyticsService::SetCurrent(nullptr);
            engine::Reachability::SetCurrent(nullptr);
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

        auto& texts = engine::Localization::Current();
        texts.Load();
        if (options.launch.lang) {
            const auto& codes = texts.Locales();
            auto at = std::find(codes.begin(), codes.end(), *options.launch.lang);
            if (at != codes.end()) Language::forcedIndex = static_cast<int>(at - codes.begin());
        }
        // The first frame is in the language the game will use: the player's choice, else the system's.
        texts.SelectLocaleAt(Language::numberOfTheLanguage());

        engine::Engine engine;
        // The window commits once the frame is on screen, where a small commit can be made at
        // once without waking the store's writer; runs without one commit as every frame ends.
        if (options.Offscreen()) engine.AddFrameEndHook([] { engine::KeyValueStore::Current().CommitFrame(); });
        else engine.AddFrameShownHook([] { engine::KeyValueStore::Current().CommitHere(); });
        engine.AddSuspendHook([] { engine::KeyValueStore::Current().Save(); });
        if (throughLoading) {
            LoadManager* loading = BuildLoadingScreen(engine.Root());
            loading->homeLoader = [&engine, &options] { return BuildHomeScene(engine.Root(), options.launch, false); };
            loading->onHomeShown = [started, print = options.printStartup] {
                double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                engine::Log::Info("home screen shown " + std::to_string(static_cast<int>(ms)) + " ms after start");
                if (print) {
                    std::printf("startup: home screen shown after %.1f ms\n", ms);
                    std::fflush(stdout);
                }
            };
        } else {
            BuildHomeScene(engine.Root(), options.launch);
        }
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
        if (options.print) return RunPrint(options);
        return Run(options, started);
    } catch (const engine::MissingAsset& e) {
        std::fprintf(stderr, "sudoku: missing asset: %s\n", AssetPath(e.Asset()).c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sudoku: %s\n", e.what());
        return 1;
    }
}
