// The loading screen: the online or offline decision, the hosted services, the home scene built
// behind it and shown once they gave a first result, and the time-out when they give none.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <unistd.h>

#include "app/HomeScene.h"
#include "app/LoadManager.h"
#include "app/WindowPlaceFile.h"
#include "board/BoardTestSupport.h"
#include "platform/MainThread.h"
#include "platform/RemoteConfig.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/HttpRemoteConfigService.h"
#include "play/Player.h"
#include "progression/ExpManager.h"
#include "platform/Identity.h"
#include "services/CheckingVersion.h"
#include "services/LoadFirebase.h"

using namespace std::chrono_literals;

namespace {

// A remote-configuration server on 127.0.0.1: answers /config with what the test set, or holds
// the answer until released.
class ConfigServer {
public:
    // The handler runs on the server's own thread, while the test thread changes the answer
    // through Answer() and Release(). Everything the two share is read and written under mutex_.
    ConfigServer() {
        server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Counted before the hold, so WaitForRequest() can report a request whose answer is
            // still being withheld.
            ++requests_;
            asked_.notify_all();
            // Waiting gives the mutex up, which lets Answer() and Release() in meanwhile. Status
            // and body are read after the wait, so a held request gets what is set when it is
            // released, not what was set when it arrived.
            released_.wait(lock, [this] { return !hold_; });
            res.status = status_;
            res.set_content(body_, "application/json");
        });
        // Binding comes before the thread starts, so port_ is already known when the constructor
        // returns and Url() can be built from it. The system picks a free port, which keeps
        // parallel test runs from colliding.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    // The release must come first: a handler still waiting on a held answer would keep the
    // listening thread busy, and join() would then never return.
    ~ConfigServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    // Replaces the answer for requests from now on. It wakes nobody: a request already held goes
    // on waiting until Release(), even if hold is false here.
    void Answer(int status, std::string body, bool hold = false) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
        hold_ = hold;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        hold_ = false;
        released_.notify_all();
    }
    // The count is never reset, so a request that arrived before this call satisfies it at once,
    // and later calls do not wait for a new one. False after five seconds of real time without any
    // request.
    bool WaitForRequest() {
        std::unique_lock lock(mutex_);
        return asked_.wait_for(lock, 5s, [this] { return requests_ > 0; });
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable asked_, released_;
    int requests_ = 0;
    int status_ = 200;
    std::string body_ = "{}";
    bool hold_ = false;
};

// A sign-in that never reports, so the start waits for the configuration.
struct SilentIdentity : engine::IdentityProvider {
    // Drops the callback without calling it, so whoever waits for the sign-in has to rely on
    // something else to go on.
    void SignIn(bool, Done) override {}
};

// Starts the app on its loading screen with fakes around it. Launch() builds the screen, Run()
// moves game time forward, and RunUntil() lets real network answers arrive while game time stands
// still, so the time limits under test stay exact however slow the network is.
class Loading : public boardtest::Game {
protected:
    void TearDown() override {
        // The current provider is a plain global pointer, and silentIdentity dies with this
        // fixture; clearing it keeps the next test from reaching a dead object.
        engine::IdentityProvider::SetCurrent(nullptr);
        boardtest::Game::TearDown();
    }
    SilentIdentity silentIdentity;
    void SetUp() override {
        boardtest::Game::SetUp();
        // With the first run marked as done the tests start as a returning player. It comes after
        // the base set-up, and a test that calls FreshStore() has to mark it again.
        MarkFirstRunDone();
    }

    // A start of the app on the loading screen, as the window starts.
    void Launch() {
        // Begins a new run, so one test can launch several times. Hooks a test sets for the run
        // belong after Launch(), since this resets them.
        NewRun();
        statuses.clear();
        lm = BuildLoadingScreen(engine->Root());
        // Stands in for the app's own way of loading the home scene. The manager is picked up
        // after the build, so it is the one of this run, and its level reader is swapped before
        // the scene is shown and starts.
        lm->homeLoader = [this] {
            engine::Node* home = BuildHomeScene(engine->Root(), LaunchOptions{}, false);
            sm = SudokuManager::intance;
            sm->levelReader = boardtest::ReadAssetLevel;
            return home;
        };
        // Notes the moment in game time; -1 means the home screen has not been shown in this run.
        lm->onHomeShown = [this] { shownAt = engine->Time(); };
        shownAt = -1;
    }
    // The loading screen is removed once the home screen shows, so a missing node is an expected
    // state here and gets a marker that Note() leaves out.
    std::string Status() {
        engine::Node* n = engine->Root().Find("LoadingScreen/Middle/Status");
        return n ? n->GetText()->Value() : "<gone>";
    }
    // Frames of 1/60 s; each status line is noted as it first shows.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1 / 60.0) {
            Frame();
            Note();
        }
    }
    // Frames that take no game time, while the network answers in real time.
    void RunUntil(const std::function<bool()>& done) {
        // The five seconds are real time, a guard against hanging. Steps of zero length still
        // process what arrived, but the loading screen's own time-outs do not move on.
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            engine->Step(0);
            Note();
            std::this_thread::sleep_for(1ms);
        }
        // A fatal assertion leaves only this helper; the calling test carries on and must check
        // for itself what it depends on.
        ASSERT_TRUE(done()) << "nothing arrived within 5 s";
    }
    void Note() {
        std::string s = Status();
        // Only changes are recorded, so a line standing for many frames appears once. A line
        // replaced within a single frame is never seen here; the log has to be read for those.
        if (s != "<gone>" && (statuses.empty() || statuses.back() != s)) statuses.push_back(s);
    }
    // The home scene exists, hidden, well before it is shown, so finding the node is not enough:
    // it must be active too.
    bool HomeShown() { return engine->Root().Find("HomeScene") && engine->Root().Find("HomeScene")->ActiveSelf(); }
    // An online start that fetches from the server, with a sign-in that never reports, so the
    // start waits for the configuration; `seen` gets what the screens that listen for fresh values
    // read each time they are told. Returns the listener's id.
    int LaunchAgainst(engine::RemoteConfigService& service, ConfigServer& server, std::vector<std::int64_t>& seen) {
        engine::RemoteConfigService::SetCurrent(&service);
        reachability.reachable = true;
        // Added before the launch so that the first update is heard. The listener keeps a
        // reference to the caller's `seen`, so the caller must remove it by the returned id before
        // that vector goes away.
        int id = RemoteConfig::OnConfigUpdate.Add([&seen] { seen.push_back(RemoteConfig::GetLong("exp_per_level_easy")); });
        engine::IdentityProvider::SetCurrent(&silentIdentity);
        Launch();
        // A tenth of a second of game time takes the start past the connection check to the fetch;
        // time limits checked later have to count it in.
        Run(0.1);
        EXPECT_TRUE(server.WaitForRequest());
        return id;
    }
    bool LoadingShown() { return engine->Root().Find("LoadingScreen") != nullptr; }

    LoadManager* lm = nullptr;
    std::vector<std::string> statuses;
    double shownAt = -1;
};

}  // namespace

TEST_F(Loading, WithoutAConnectionTheGameStartsOfflineOneSecondAfterTheHomeSceneIsBuilt) {
    reachability.reachable = false;
    Launch();
    Frame();  // the check is asked for
    Note();
    EXPECT_FALSE(engine->Root().Find("HomeScene"));
    EXPECT_EQ(Status(), "Check internet connection.");
    EXPECT_EQ(engine->Root().Find("LoadingScreen/Version")->GetText()->Value(), device.version);
    Run(0.5);
    ASSERT_TRUE(engine->Root().Find("HomeScene")) << "built behind the loading screen";
    EXPECT_FALSE(HomeShown());
    EXPECT_FALSE(SudokuManager::intance->IsStarted()) << "nothing on it starts before it is shown";
    EXPECT_TRUE(DefaultValues::isOffline);
    Run(1.0);
    EXPECT_TRUE(HomeShown());
    EXPECT_FALSE(LoadingShown());
    EXPECT_EQ(statuses, (std::vector<std::string>{"Check internet connection.", "Starting game in offline mode."}))
        << "\"Set localization.\" lasts no frame: the announcement follows at once";
    // One second of announcement plus two frames, give or take one frame: about 1.017 to 1.05 s.
    EXPECT_NEAR(shownAt, 1.0 + 2 / 60.0, 1 / 60.0);
    EXPECT_TRUE(analytics.Records().empty()) << "nothing is sent in an offline run";
    EXPECT_TRUE(log.Contains("Remote config error. offline"));
    Run(0.5);
    EXPECT_EQ(SudokuManager::intance->blocks.size(), 81u) << "the home scene took over and runs";
}

TEST_F(Loading, ACheckThatNeverAnswersCountsAsNoConnection) {
    reachability.hold = true;
    Launch();
    // The checks at 1.9 s and 2.1 s bracket the point where the connection check is given up; 1.1
    // s more covers the one-second announcement.
    Run(1.9);
    EXPECT_FALSE(engine->Root().Find("HomeScene"));
    Run(0.2);
    EXPECT_TRUE(DefaultValues::isOffline);
    Run(1.1);
    EXPECT_TRUE(HomeShown());
    // A late answer changes nothing.
    reachability.reachable = true;
    // The held check now answers "reachable", after the run has already settled on offline mode.
    reachability.Release();
    Frame();
    EXPECT_TRUE(DefaultValues::isOffline);
}

TEST_F(Loading, OnlineWithAWorkingServerTheFreshValuesAreInForceWhenTheHomeScreenShows) {
    ConfigServer server;
    // The level base is sent as a string, yet has to count as a number: level index 2 then needs
    // 1200 + 2 * 100 = 1400, the step of 100 being the built-in one.
    server.Answer(200, R"({"exp_per_level_easy": 150, "exp_for_level_base": "1200", "max_fails_easy": 3,
                           "half_first_level": true})");
    engine::CurlHttpClient client(2s);
    engine::HttpRemoteConfigService service(server.Url(), &client);
    updates.requestSucceeds = true;
    // With an update on offer the prompt would hold the start, and the home screen would not show
    // in the time given.
    updates.info.availability = engine::UpdateAvailability::NotAvailable;
    std::vector<std::int64_t> seen;
    int id = LaunchAgainst(service, server, seen);
    RunUntil([] { return LoadManager::isFirebaseLoad; });
    // The wait before this took no game time, so these 1.6 s have to cover the one-second
    // announcement.
    Run(1.6);
    ASSERT_TRUE(HomeShown());
    EXPECT_FALSE(DefaultValues::isOffline);
    // Several may show in one frame; the log has them all, in order.
    std::vector<std::string> shown;
    // The prefix "Loading: " is nine characters long; cutting it off leaves the status text.
    for (const auto& line : log.Lines())
        if (line.text.rfind("Loading: ", 0) == 0) shown.push_back(line.text.substr(9));
    EXPECT_EQ(shown, (std::vector<std::string>{"Check internet connection.", "Checking for update.",
                                               "Starting online services.", "Set localization.", "Remote config init.",
                                               "Start remote config init.", "Connecting to game services.",
                                               "Starting game in normal mode."}));
    // Asserted rather than expected, because back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 150);
    EXPECT_EQ(ExpManager::ExpForWinGame[0], 150);
    EXPECT_EQ(ExpManager::LevelExp[2], 1200 + 2 * 100);
    EXPECT_EQ(ErrorSettings::instance->maxError, 3);
    EXPECT_EQ(updates.requests, 1);
    EXPECT_TRUE(analytics.collectionEnabled);
    EXPECT_TRUE(log.Contains("Result Available"));
    RemoteConfig::OnConfigUpdate.Remove(id);
}

// Whatever the server does wrong, the game starts on sane values, at the latest three seconds
// (the time-out) plus the one-second announcement after the home scene was built.
TEST_F(Loading, OnlineWithAFailingServerTheGameStartsOnSaneValuesWithinTheTimeOut) {
    // Each case ends on the same built-in values, but by different ways: a document taken in whose
    // values are refused one by one, a reply that is no usable document, or no reply before the
    // time-out. The flags `hold` and `activated` tell which log lines and stored values to expect.
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool hold;  // the answer comes only after the game started, or never
        bool activated = false;  // the document was taken in, and the readers refused its values
    } cases[] = {
        {"wrong types", 200,
         R"({"exp_per_level_easy": "many", "max_fails_easy": [3], "daily_exp": {"a": 1}, "half_first_level": 5,
             "exp_for_level_base": true})", false, true},
        {"NaN and infinity", 200, R"({"exp_per_level_easy": "NaN", "max_fails_easy": "nan", "helps_easy": "inf",
                                      "exp_for_level_base": "-Infinity"})", false, true},
        {"huge values", 200,
         R"({"exp_per_level_easy": 99999999999999999999, "max_fails_easy": 1e300, "exp_for_level_base": 4000000000,
             "exp_additional_per_level": -5, "hint_first_game": 2147483648})", false, true},
        {"garbage", 200, "\x89PNG\r\n not a document {{{", false},
        {"empty body", 200, "", false},
        {"server error", 500, R"({"error": "down"})", false},
        {"slow answer", 200, R"({"exp_per_level_easy": 170})", true},
        {"no answer", 200, "{}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store and log, so values or messages of the case before
        // cannot satisfy its checks.
        FreshStore();
        MarkFirstRunDone();
        log.Clear();
        {
        ConfigServer server;
        server.Answer(c.status, c.body, c.hold);
        engine::CurlHttpClient client(10s);
        engine::HttpRemoteConfigService service(server.Url(), &client);
        std::vector<std::int64_t> seen;
        int id = LaunchAgainst(service, server, seen);
        // A held answer cannot arrive, so there is nothing to wait for; those cases need game time
        // instead, and 4.5 s exceeds the 0.1 + 3 + 1 s they may take.
        if (!c.hold) RunUntil([] { return LoadManager::isFirebaseLoad; });
        Run(c.hold ? 4.5 : 1.6);
        ASSERT_TRUE(HomeShown());
        EXPECT_FALSE(DefaultValues::isOffline) << "normal mode, on the built-in values";
        EXPECT_LE(shownAt, 0.1 + 3.0 + 1.0 + 2 / 60.0);
        EXPECT_EQ(ExpManager::ExpForWinGame[0], 100);
        // 1000 + 2 * 100 = 1200 also shows that the negative step of the "huge values" case was
        // refused: with -5 it would be 990.
        EXPECT_EQ(ExpManager::LevelExp[2], 1000 + 2 * 100);
        EXPECT_EQ(ErrorSettings::instance->maxError, 1);
        // The "huge values" case sends 2147483648, one more than a signed 32-bit integer holds;
        // the built-in 20 must stand.
        EXPECT_EQ(RemoteConfig::GetLong("hint_first_game"), 20);
        EXPECT_FALSE(RemoteConfig::GetBool("half_first_level"));
        EXPECT_EQ(RemoteConfig::GetDouble("daily_exp"), 5000);
        EXPECT_EQ(log.Contains("did not answer within 3 s"), c.hold);
        // Tells a document that was taken in from one that was not: the raw value is kept even
        // where its reader refused it.
        EXPECT_EQ(service.ActiveValue("exp_per_level_easy").has_value(), c.activated);
        // The activation ran, and told the screens, unless the answer is still to come.
        EXPECT_EQ(log.Contains("Remote config last fetch"), !c.hold);
        // Listeners may be told of an update, but must then read the built-in 100. With nothing
        // reported yet the loop has nothing to check.
        for (std::int64_t v : seen) EXPECT_EQ(v, 100);

        if (std::string(c.name) == "slow answer") {
            // The late values still reach the screens that listen for them.
            server.Release();
            RunUntil([&] { return !seen.empty() && seen.back() == 170; });
        }
        // The listener and the global pointer refer to locals of this block, so both are undone
        // before it ends.
        RemoteConfig::OnConfigUpdate.Remove(id);
        engine::RemoteConfigService::SetCurrent(nullptr);
        // The server's destructor would release the answer too, but it runs last, after the
        // client's, which waits for that answer. Releasing here keeps the client from waiting on a
        // held request.
        server.Release();
        engine.reset();
        }
        // The client waited for its last answer; that answer belongs to this run, not the next.
        engine::MainThread::Drain();
    }
}

TEST_F(Loading, ServicesThatNeverAnswerHoldTheStartForThreeSecondsOnly) {
    // Reachable, but neither the configuration nor the sign-in ever reports.
    struct Silent : engine::RemoteConfigService {
        std::optional<std::string> ActiveValue(const std::string&) const override { return std::nullopt; }
        void Fetch(std::function<void(bool)>) override {}
        bool Activate() override { return false; }
    } silent;
    engine::RemoteConfigService::SetCurrent(&silent);
    reachability.reachable = true;
    engine::IdentityProvider::SetCurrent(&silentIdentity);
    Launch();
    // The two runs bracket the time-out: still waiting at 2.9 s, and at 4.2 s past both the three
    // seconds and the one-second announcement.
    Run(2.9);
    EXPECT_FALSE(HomeShown());
    EXPECT_FALSE(LoadManager::isFirebaseLoad);
    Run(1.3);
    EXPECT_TRUE(HomeShown());
    // The flag is set although no service reported: it means that the start no longer waits, not
    // that fresh values are in.
    EXPECT_TRUE(LoadManager::isFirebaseLoad);
    EXPECT_FALSE(DefaultValues::isOffline);
    EXPECT_EQ(statuses.back(), "Starting game in normal mode.");
    EXPECT_TRUE(log.Contains("did not answer within 3 s"));
}

TEST_F(Loading, AFailureStartingTheOnlineStepsIsShownAndTheGameStillStarts) {
    struct Broken : engine::AppUpdateService {
        void RequestInfo(std::function<void(bool, engine::AppUpdateInfo)>) override {
            // Thrown from within the request itself, before any callback, so the start has to
            // catch it where it makes the call.
            throw std::runtime_error("the store is not installed");
        }
        void StartUpdate(const engine::AppUpdateInfo&, const engine::AppUpdateOptions&, std::function<void(bool)>) override {}
    } broken;
    engine::AppUpdateService::SetCurrent(&broken);
    reachability.reachable = true;
    Launch();
    Run(0.1);
    engine::Node* error = engine->Root().Find("LoadingScreen/Middle/Error");
    ASSERT_TRUE(error->ActiveSelf());
    EXPECT_EQ(error->GetText()->Value(), "the store is not installed");
    EXPECT_TRUE(log.ContainsError("the store is not installed"));
    // 1.2 s in all is less than the three-second time-out, so the start does not wait for the
    // services after such a failure.
    Run(1.1);
    EXPECT_TRUE(HomeShown());
    EXPECT_FALSE(DefaultValues::isOffline);
    EXPECT_EQ(statuses.back(), "Starting game in normal mode.");
}

TEST_F(Loading, TheSignInSetsTheIdentityAndNamesAGuestAfterTheHostedUser) {
    engine::FakeIdentityProvider identity;
    identity.Set("player-7", "code-1");
    engine::IdentityProvider::SetCurrent(&identity);
    struct Case {
        const char* stored;
        const char* expected;
    } cases[] = {{nullptr, "Ann"}, {"Guest", "Ann"}, {"Bob", "Bob"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        FreshStore();
        MarkFirstRunDone();
        if (c.stored) PlayerStats::nickname(c.stored);
        reachability.reachable = true;
        Launch();  // resets the run's hooks, so they are set after it
        std::string usedCode;
        LoadFirebase::hostedSignIn = [&usedCode](const std::string& code, LoadFirebase::HostedDone done) {
            usedCode = code;
            LoadFirebase::HostedUser user;
            user.outcome = LoadFirebase::HostedUser::Outcome::Succeeded;
            user.displayName = "Ann";
            user.userId = "u-1";
            // Posted rather than called directly, so the result arrives after the sign-in call has
            // returned, as a real service's would.
            engine::MainThread::Post([done, user] { done(user); });
        };
        Run(1.5);
        // The id comes from the identity provider, not from the hosted user, whose "u-1" shows up
        // in the log only.
        EXPECT_EQ(LoadFirebase::UserId, "player-7");
        EXPECT_EQ(usedCode, "code-1");
        EXPECT_FALSE(identity.lastMayPrompt) << "a new identity is the player's choice, not the start-up's";
        EXPECT_TRUE(log.Contains("User signed in successfully: Ann (u-1)"));
        EXPECT_EQ(PlayerStats::nickname(), c.expected);
    }
    // Without an identity the sign-in reports none.
    identity.Clear();
    FreshStore();
    reachability.reachable = true;
    Launch();
    Run(0.2);
    EXPECT_TRUE(log.ContainsError("Authenticate is not success."));
    EXPECT_TRUE(LoadFirebase::UserId.empty());
}

TEST_F(Loading, AnAvailableUpdateIsOfferedOnlyWhenTheStoreAllowsAnImmediateOne) {
    struct Case {
        engine::UpdateAvailability availability;
        bool allowed;
        bool offered;
    } cases[] = {{engine::UpdateAvailability::Available, true, true},
                 {engine::UpdateAvailability::Available, false, false},
                 {engine::UpdateAvailability::NotAvailable, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::NameOf(c.availability)) + (c.allowed ? " allowed" : " not allowed"));
        log.Clear();
        // Forgets the requests and started updates of the case before, so the counts below belong
        // to this launch.
        updates = {};
        updates.requestSucceeds = true;
        updates.info.availability = c.availability;
        updates.info.immediateAllowed = c.allowed;
        updates.info.availableVersionCode = 200;
        updates.info.versionName = "0.2.0";
        reachability.reachable = true;
        Launch();
        auto prompt = lm->updatePrompt;  // the loading screen goes once the home screen shows
        Run(2.0);
        EXPECT_EQ(prompt->Showing(), c.offered);
        EXPECT_EQ(HomeShown(), !c.offered) << "an offered update holds the start until answered";
        if (c.offered) {
            EXPECT_EQ(prompt->versionText->GetText()->Value(), "Version 0.2.0 is out. Get it now for the latest fixes.");
            TapNode("LoadingScreen/UpdatePanel/Card/Content/Update");
            EXPECT_FALSE(prompt->Showing());
            // The tenth of a second is enough for the home screen too: no further second of
            // announcement follows the answer.
            Run(0.1);
            ASSERT_EQ(updates.started.size(), 1u);
            EXPECT_EQ(updates.started[0].type, engine::AppUpdateType::Immediate);
            EXPECT_FALSE(updates.started[0].allowAssetPackDeletion);
            EXPECT_TRUE(HomeShown());
        } else {
            EXPECT_TRUE(updates.started.empty());
        }
        EXPECT_TRUE(log.Contains("Update info request is successful: True"));
        // The refusal is logged only if there was an update to refuse, so the case without one
        // must stay silent.
        EXPECT_EQ(log.Contains("Immediate update is not allowed"), c.availability == engine::UpdateAvailability::Available && !c.allowed);
    }
    // Offline, there is no update check at all.
    updates = {};
    reachability.reachable = false;
    Launch();
    Run(1.5);
    EXPECT_EQ(updates.requests, 0);
}

TEST(WindowPlace, ReadBackAsWrittenAndRefusedWhenItIsNoPlace) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    auto dir = std::filesystem::temp_directory_path() / ("sudoku-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string file = (dir / "window.json").string();
    engine::LogCapture quiet;
    EXPECT_FALSE(ReadWindowPlace(file)) << "no file yet";
    // A negative x is a valid place, as on a monitor to the left of the main one, and must survive
    // the round trip.
    ASSERT_TRUE(WriteWindowPlace(file, {-40, 120, 500, 880, true}));
    auto p = ReadWindowPlace(file);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, -40);
    EXPECT_EQ(p->y, 120);
    EXPECT_EQ(p->width, 500);
    EXPECT_EQ(p->height, 880);
    EXPECT_TRUE(p->maximized);
    EXPECT_FALSE(std::filesystem::exists(file + ".new"));
    // In turn: an empty file, JSON that is no object, a width of zero, a missing height, a
    // position far out of range, and a number given as a string.
    for (const char* bad : {"", "[1,2]", R"({"x":1,"y":2,"width":0,"height":800})",
                            R"({"x":1,"y":2,"width":500})", R"({"x":1e9,"y":2,"width":500,"height":800})",
                            R"({"x":"1","y":2,"width":500,"height":800})"}) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is read back.
        std::ofstream(file, std::ios::trunc) << bad;
        EXPECT_FALSE(ReadWindowPlace(file)) << bad;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Loading, TheTutorialIsTheOneTheRemoteConfigurationOfThisRunChose) {
    // A new player; the configuration answers only once the home scene is already built.
    FirstExperience::SetisEnterFirst(true);
    // Undoes what SetUp() marked, since the tutorial is meant for a player who has not played yet.
    FirstExperience::SetisFirstGame(true);
    ConfigServer server;
    // Held back, so the home scene is built while the choice of tutorial is still unknown; a
    // choice fixed at build time would miss this value.
    server.Answer(200, R"({"demonstrable_learning": 1})", true);
    engine::CurlHttpClient client(2s);
    engine::HttpRemoteConfigService service(server.Url(), &client);
    updates.info.availability = engine::UpdateAvailability::NotAvailable;
    std::vector<std::int64_t> seen;
    int id = LaunchAgainst(service, server, seen);
    Run(0.2);
    ASSERT_NE(engine->Root().Find("HomeScene"), nullptr) << "the home scene is built before the answer";
    server.Release();
    RunUntil([] { return LoadManager::isFirebaseLoad; });
    Run(1.6);
    ASSERT_TRUE(HomeShown());
    EXPECT_TRUE(engine->Root().Find("HowToPlay")->ActiveInHierarchy());
    EXPECT_FALSE(engine->Root().Find("HowToPlaySecond")->ActiveInHierarchy());
    RemoteConfig::OnConfigUpdate.Remove(id);
}

TEST_F(Loading, TheUpdatePromptAnswersTheKeyboard) {
    struct Case {
        const char* keys;
        bool update;
    } cases[] = {{"Escape", false}, {"Return", true}, {"Tab Tab Return", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        updates = {};
        updates.requestSucceeds = true;
        updates.info.availability = engine::UpdateAvailability::Available;
        updates.info.immediateAllowed = true;
        updates.info.availableVersionCode = 200;
        updates.info.versionName = "0.2.0";
        reachability.reachable = true;
        Launch();
        auto prompt = lm->updatePrompt;
        Run(2.0);
        ASSERT_TRUE(prompt->Showing());
        std::istringstream keys(c.keys);
        // Any word other than Escape or Tab is sent as Return, so a new key in the table needs its
        // own branch here.
        for (std::string k; keys >> k;) Key(k == "Escape" ? engine::Key::Escape : k == "Tab" ? engine::Key::Tab : engine::Key::Return);
        EXPECT_FALSE(prompt->Showing());
        // Started updates are counted after some frames have run, and the home screen must come up
        // whether the offer was taken or declined.
        Run(1.5);
        EXPECT_EQ(updates.started.size(), c.update ? 1u : 0u);
        EXPECT_TRUE(HomeShown());
    }
}
