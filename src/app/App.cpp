#include "app/App.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/HomeScene.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Device.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/Sound.h"
#include "platform/sdl/Frontend.h"
#include "platform/sdl/SdlSoundPlayer.h"

namespace {

constexpr int kMaxOutputSide = 8192;
constexpr double kMaxAfterSeconds = 3600;

const char* const kModes[] = {"easy", "medium", "hard", "expert"};

bool ParseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

bool ParseSeconds(std::string_view s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size() && std::isfinite(out) && out >= 0 && out <= kMaxAfterSeconds;
}

bool ParseSize(std::string_view s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string_view::npos) return false;
    return ParseInt(s.substr(0, x), w) && ParseInt(s.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxOutputSide &&
           h <= kMaxOutputSide;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

const char* UsageText() {
    return "Usage: sudoku [OPTIONS]\n"
           "\n"
           "  --help                 show this text and exit\n"
           "  --data-dir DIR         keep saved data and the log in DIR\n"
           "  --assets DIR           read the game's files from DIR\n"
           "  --server URL           game server base address\n"
           "  --remote-config URL    remote configuration address\n"
           "  --store-url URL        the game's store page\n"
           "  --mode MODE            start a game at once: easy, medium, hard or expert\n"
           "  --level N              with --mode: the level to start (from 0)\n"
           "  --print-startup        print the time from start to the first frame in the window\n"
           "\n"
           "Without a window (no display needed), in simulated time:\n"
           "  --screenshot FILE      save a PNG of the screen after --after seconds, then exit\n"
           "  --after SECONDS        simulated time before the screenshot (default 0)\n"
           "  --size WxH             picture size (default 540x960; also the window's first size)\n"
           "  --script FILE          replay an input script, then exit (see README)\n";
}

bool ParseCommandLine(int argc, const char* const* argv, AppOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            if (out.empty()) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--print-startup") {
            o.printStartup = true;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (arg == "--assets") {
            if (!value(o.assetsDir)) return false;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (arg == "--script") {
            if (!value(o.script)) return false;
        } else if (arg == "--server") {
            if (!value(o.server)) return false;
        } else if (arg == "--remote-config") {
            if (!value(o.remoteConfig)) return false;
        } else if (arg == "--store-url") {
            if (!value(o.storeUrl)) return false;
        } else if (arg == "--after") {
            double s = 0;
            if (!value(v)) return false;
            if (!ParseSeconds(v, s)) {
                error = "--after takes seconds from 0 to 3600, got '" + v + "'";
                return false;
            }
            o.after = s;
        } else if (arg == "--size") {
            int w = 0, h = 0;
            if (!value(v)) return false;
            if (!ParseSize(v, w, h)) {
                error = "--size takes WIDTHxHEIGHT in pixels (1 to 8192 each), got '" + v + "'";
                return false;
            }
            o.width = w;
            o.height = h;
        } else if (arg == "--mode") {
            if (!value(v)) return false;
            std::string m = Lower(v);
            int found = -1;
            for (int k = 0; k < 4; ++k)
                if (m == kModes[k]) found = k;
            if (found < 0) {
                error = "--mode takes easy, medium, hard or expert, got '" + v + "'";
                return false;
            }
            o.launch.mode = found;
        } else if (arg == "--level") {
            int n = 0;
            if (!value(v)) return false;
            if (!ParseInt(v, n) || n < 0) {
                error = "--level takes a level number from 0, got '" + v + "'";
                return false;
            }
            o.launch.level = n;
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    if (o.after && o.screenshot.empty()) {
        error = "--after applies to --screenshot";
        return false;
    }
    if (o.launch.level && !o.launch.mode) {
        error = "--level needs --mode";
        return false;
    }
    return true;
}

namespace {

std::string AssetPath(const std::string& asset) { return (std::filesystem::path(engine::Resources::Root()) / asset).string(); }

// Everything a normal run needs and owns, set up in order and torn down in reverse.
int Run(const AppOptions& options, std::chrono::steady_clock::time_point started) {
    if (!options.assetsDir.empty()) engine::Resources::SetRoot(options.assetsDir);

    engine::Settings& settings = engine::Settings::Current();
    if (!options.server.empty()) settings.Set(engine::Settings::kServerUrl, options.server);
    if (!options.remoteConfig.empty()) settings.Set(engine::Settings::kRemoteConfigUrl, options.remoteConfig);
    if (!options.storeUrl.empty()) settings.Set(engine::Settings::kStoreUrl, options.storeUrl);
    if (!options.dataDir.empty()) settings.Set(engine::Settings::kDataDir, options.dataDir);

    // The files the front end cannot do without; a missing one stops the start here.
    engine::FrontendOptions front;
    front.started = started;
    front.printStartup = options.printStartup;
    front.assets.regularFont = engine::Resources::RequirePath("fonts/DejaVuSans.ttf");
    front.assets.boldFont = engine::Resources::RequirePath("fonts/DejaVuSans-Bold.ttf");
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
    std::unique_ptr<engine::KeyValueStore> store;
    if (keepsData) {
        std::string dir = settings.DataDir();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "sudoku: cannot create the data folder %s: %s\n", dir.c_str(), ec.message().c_str());
            return 1;
        }
        engine::Log::SetFile(settings.DataPath("sudoku.log"));
        store = engine::KeyValueStore::Open(settings.DataPath("save.db"));
    } else {
        store = engine::KeyValueStore::OpenInMemory();
    }
    engine::KeyValueStore::SetCurrent(store.get());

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
                store->Save();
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
