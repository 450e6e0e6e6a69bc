// The reports of AnalitycManager as the analytics service receives them, and the desktop's
// analytics file with its batches.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <unistd.h>

#include "menus/MenuTestSupport.h"
#include "platform/MainThread.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/FileAnalytics.h"
#include "services/AnalitycManager.h"

using namespace std::chrono_literals;
using engine::AnalyticsParameter;
using engine::AnalyticsRecord;
using Kind = engine::AnalyticsRecord::Kind;

namespace {

// The game is played through its menus on simulated time, and what it reports is compared with the
// recorded analytics and with the log. The later tests build the file sink directly and compare
// its JSON lines byte for byte, then post them to an HTTP server on a local port. Events wait
// inside the sink until collection is switched on or off, so the order of that call and the first
// events matters. Sending advances while the main-thread queue is drained, which is why the
// delivery test pumps the queue instead of sleeping.
class Analytics : public menutest::Menus {
protected:
    // The achievements report themselves as they are earned, with tests of their own.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& n : analytics.Names())
            if (n != "AchievementEarned") names.push_back(n);
        return names;
    }
};

}  // namespace

TEST_F(Analytics, AFirstRunReportsInTheOrderThePlayerGoes) {
    remote.SetActive("exp_per_level_easy", "2500");  // the first win reaches level 3
    store->SetString("ReviewIsNeed", "False");
    Start();
    Press("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    WinByTaps();
    engine->RunFor(2.0);
    // The three pairs of level-up events stand for levels 1, 2 and 3, and ThirdPlayerLevel follows
    // the last pair. Activations and user properties do not show up among these names, so they are
    // checked through the records below.
    EXPECT_EQ(Names(), (std::vector<std::string>{
                           "IntroStart", "StartFirstLevel", "IntroSkip", "fb_mobile_level_achieved", "GameComplete",
                           "fb_mobile_level_up", "PlayerLevelup", "fb_mobile_level_up", "PlayerLevelup",
                           "fb_mobile_level_up", "PlayerLevelup", "ThirdPlayerLevel", "CompleteFirstLevel"}));
    // Held by reference, because the last check expects to see the activation that is added after
    // this line.
    const auto& r = analytics.Records();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.front().kind, Kind::AppActivation) << "the app's activation comes first, at creation";
    // The level as a user property when the progress starts, then at each level-up.
    std::vector<std::string> levels;
    for (const auto& rec : r)
        if (rec.kind == Kind::UserProperty && rec.name == "Level") levels.push_back(rec.value);
    EXPECT_EQ(levels, (std::vector<std::string>{"0", "1", "2", "3"}));
    // The name list above has already proved that both events are present, so this loop cannot
    // pass by finding nothing.
    for (const auto& rec : r) {
        if (rec.name == "GameComplete") {
            EXPECT_EQ(rec.parameter, (AnalyticsParameter{"difficult", std::string("Easy")}));
        } else if (rec.name == "PlayerLevelup") {
            EXPECT_EQ(rec.parameter->name, "level");
        }
    }
    // Back from the background, the app's activation is reported again.
    engine->SetBackground(true);
    engine->SetBackground(false);
    EXPECT_EQ(r.back().kind, Kind::AppActivation);
}

TEST_F(Analytics, AnOfflineRunSendsNothingAndStillLogs) {
    // Set before Start, because a normal run already reports its activation at creation and the
    // record list must stay empty to the end.
    offlineRun = true;
    Start();
    Press("HowToPlaySecond/Skip");
    engine->RunFor(1.0);
    TapCell(FirstOpenCell());
    TapNode("Tools/Hint");
    WinByTaps();
    engine->RunFor(2.0);
    // In an online run this round trip would add another activation.
    engine->SetBackground(true);
    engine->SetBackground(false);
    // The intro's own game reports StartFirstLevel instead, so the single StartNewGame line
    // expected below comes from this call. Difficulty 0 is Easy.
    MainMenu::intance->StartGame(0);
    EXPECT_TRUE(analytics.Records().empty());
    EXPECT_EQ(LogCount("IntroSkip"), 1);
    EXPECT_EQ(LogCount("StartNewGame difficult Easy"), 1);
    EXPECT_EQ(LogCount("CompleteFirstLevel"), 1);
    EXPECT_FALSE(log.Contains("TapOnHint")) << "an offline hint report writes nothing at all";
}

TEST_F(Analytics, AHintAtZeroIsARewardedOne) {
    MarkFirstRunDone();
    Start();
    StartGame(0);
    // With 0 hints the tap brings two reward events before TapOnHint and the flag "True"; with 2
    // hints TapOnHint comes alone with "False".
    struct Case {
        int hints;
        std::vector<std::string> names;
        const char* shown;
    } cases[] = {{0, {"fd_mobile_hint_reward", "HintRewarded", "TapOnHint"}, "True"}, {2, {"TapOnHint"}, "False"}};
    for (const Case& c : cases) {
        analytics.Clear();
        // Set again in each round, so the count the previous hint left behind has no effect.
        GameManager::SetHints(c.hints);
        TapCell(FirstOpenCell());
        TapNode("Tools/Hint");
        EXPECT_EQ(Names(), c.names);
        // Points into the recorded list, so it must not be used after the next Clear. The name
        // check above leaves exactly one TapOnHint to find.
        const AnalyticsRecord* tap = nullptr;
        for (const auto& r : analytics.Records())
            if (r.name == "TapOnHint") tap = &r;
        // Stops the test here, since the next line dereferences the pointer.
        ASSERT_TRUE(tap);
        EXPECT_EQ(tap->parameter, (AnalyticsParameter{"StartWatchVideo", std::string(c.shown)}));
    }
}

TEST_F(Analytics, EveryOtherOperationSendsItsEventAndLogLine) {
    MarkFirstRunDone();
    Start();
    analytics.Clear();
    auto* a = AnalitycManager::instance;
    // LevelComplete takes its score from this game time: 42 becomes "42.000000" in the log line
    // and 42.0 in the event parameter.
    GameManager::SetGameTime(42);
    // One row per operation: the call, the one event it must send and the one log line it must
    // write. An event name can differ from its method's, as GameFunctionsPreview does, and the
    // trailing space in two of the lines belongs to the expected text.
    struct Case {
        std::function<void()> call;
        const char* event;
        const char* line;
    } cases[] = {
        {[a] { a->LevelComplete(7); }, "GameComplete", "GameComplete Score 42.000000"},
        {[a] { a->AchievementEarned("masterHard"); }, "AchievementEarned", "AchievementEarned section masterHard"},
        {[a] { a->DailyTaskComplete(); }, "DailyTaskComplete", "DailyTaskComplete"},
        {[a] { a->LeaveFeedbackShow(); }, "LeaveFeedbackShow", "LeaveFeedbackShow"},
        {[a] { a->LeaveFeedbackClick(); }, "LeaveFeedbackClick", "LeaveFeedbackClick"},
        {[a] { a->StartTournamentGame(); }, "StartTournamentGame", "StartTournamentGame"},
        {[a] { a->FinishTournamentGame(); }, "FinishTournamentGame", "FinishTournamentGame"},
        {[a] { a->LostTournamentGame(); }, "LostTournamentGame", "LostTournamentGame"},
        {[a] { a->RefreshPlayerList(); }, "RefreshPlayerList", "RefreshPlayerList"},
        {[a] { a->ReplayTournament(); }, "ReplayTournament", "ReplayTournament"},
        {[a] { a->GetRewardForTournaments(); }, "GetRewardForTournaments", "GetRewardForTournaments"},
        {[a] { a->GameContinue(); }, "GameContinue", "GameContinue"},
        {[a] { a->OpenStatisticScreen(); }, "OpenStatisticScreen", "OpenStatisticScreen "},
        {[a] { a->OpenAchievementScreen(); }, "OpenAchievementScreen", "OpenAchievementScreen "},
        {[a] { a->OpenGameFunctionsPreviewScreen(); }, "GameFunctionsPreview", "GameFunctionsPreview"},
        {[a] { a->ThemeLevelStart(); }, "ThemeLevelStart", "ThemeLevelStart"},
        {[a] { a->ThemeLevelComplete(); }, "ThemeLevelComplete", "ThemeLevelComplete"},
        {[a] { a->ThemeUnblock(); }, "ThemeUnblock", "ThemeUnblock"},
        {[a] { a->RestartGame("Hard"); }, "RestartGame", "RestartGame difficult Hard"},
    };
    for (const Case& c : cases) {
        // The rows share the same assertions, so the trace tells which one failed.
        SCOPED_TRACE(c.event);
        analytics.Clear();
        log.Clear();
        c.call();
        // Asks the recorder directly, because the fixture's Names() would drop the
        // AchievementEarned row.
        ASSERT_EQ(analytics.Names(), std::vector<std::string>{c.event});
        EXPECT_EQ(LogCount(c.line), 1);
    }
    // After the loop the records hold just the last row's event, so RestartGame("Hard") has to
    // stay at the end of the table.
    EXPECT_EQ(analytics.Records()[0].parameter, (AnalyticsParameter{"difficult", std::string("Hard")}));
    // The table passed 7 and this call passes 0, yet the score is 42 both times: the argument does
    // not set it.
    a->LevelComplete(0);
    EXPECT_EQ(analytics.Records().back().parameter, (AnalyticsParameter{"Score", 42.0}));
}

namespace {

// Binary mode keeps the bytes and the size comparable with what the server received. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Takes analytics batches; refuses them while told to.
class Collector {
public:
    Collector() {
        server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on the server's threads while the test reads and switches the same
            // fields from its own, so both sides take this mutex.
            std::lock_guard lock(mutex_);
            // A refused body is counted but not stored, so Received() holds accepted batches
            // alone.
            if (refuse_) {
                res.status = 503;
                ++refused_;
                return;
            }
            // Batches are joined in order of arrival, which lets the test compare the sum with the
            // whole file however the lines were split.
            received_ += req.body;
            type_ = req.get_header_value("Content-Type");
            ++batches_;
            got_.notify_all();
        });
        // Binding comes before the thread starts, so the port is already known when Url() is
        // called, and a free port avoids clashes with other runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~Collector() {
        // Listening blocks its thread until stop, so joining first would never return.
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
    void Refuse(bool r) {
        std::lock_guard lock(mutex_);
        refuse_ = r;
    }
    std::string Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    int Refused() {
        std::lock_guard lock(mutex_);
        return refused_;
    }
    std::string Type() {
        std::lock_guard lock(mutex_);
        return type_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable got_;
    std::string received_, type_;
    int batches_ = 0, refused_ = 0;
    bool refuse_ = false;
};

// Drains the main-thread queue, where the requests start and their answers land, until done.
bool PumpUntil(const std::function<bool()>& done) {
    // Gives up after five seconds and returns false, so a lost request fails the test instead of
    // hanging it. The condition is tested before draining: if it already holds, queued work stays
    // queued.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::MainThread::Drain();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The process id keeps parallel test processes apart. Two of these alive in one process would
// share a directory, and the first to go would delete it for both.
struct TempDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("sudoku-analytics-" + std::to_string(getpid()));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace

TEST(FileAnalytics, OneLinePerEventOnlyOnceCollectionIsOn) {
    TempDir dir;
    auto file = dir.path / "analytics.jsonl";
    engine::LogCapture quiet;
    {
        engine::FileAnalytics::Options o;
        o.path = file.string();
        // A fixed time stamp makes the whole file predictable.
        o.now = [] { return std::string("2024-03-14T10:00:00Z"); };
        engine::FileAnalytics sink(o);
        sink.ActivateApp();  // before collection is decided: kept until it is
        sink.SetCollectionEnabled(true);
        sink.LogEvent("StartNewGame", AnalyticsParameter{"difficult", std::string("Easy")});
        sink.LogEvent("PlayerLevelup", AnalyticsParameter{"level", 3});
        sink.LogEvent("GameComplete", AnalyticsParameter{"Score", 12.5});
        sink.LogAppEvent("fb_mobile_level_up");
        sink.SetUserProperty("Level", "3");
        // Without a parameter the line has no "parameters" key at all, rather than an empty one.
        sink.LogEvent("IntroStart", std::nullopt);
        sink.Flush();
    }
    // Numbers stay JSON numbers (3, 12.5), while the user property's "3" is text. The newline is a
    // separate literal because a raw string does not process escapes.
    EXPECT_EQ(ReadFile(file),
              R"({"time":"2024-03-14T10:00:00Z","type":"app_activation","name":"fb_mobile_activate_app"})" "\n"
              R"({"time":"2024-03-14T10:00:00Z","type":"event","name":"StartNewGame","parameters":{"difficult":"Easy"}})" "\n"
              R"({"time":"2024-03-14T10:00:00Z","type":"event","name":"PlayerLevelup","parameters":{"level":3}})" "\n"
              R"({"time":"2024-03-14T10:00:00Z","type":"event","name":"GameComplete","parameters":{"Score":12.5}})" "\n"
              R"({"time":"2024-03-14T10:00:00Z","type":"app_event","name":"fb_mobile_level_up"})" "\n"
              R"({"time":"2024-03-14T10:00:00Z","type":"user_property","name":"Level","value":"3"})" "\n"
              R"({"time":"2024-03-14T10:00:00Z","type":"event","name":"IntroStart"})" "\n");

    // Switched off, nothing is kept, not even what came before.
    auto other = dir.path / "off.jsonl";
    {
        engine::FileAnalytics::Options o;
        o.path = other.string();
        engine::FileAnalytics sink(o);
        sink.LogEvent("IntroStart", std::nullopt);
        sink.SetCollectionEnabled(false);
        sink.LogEvent("IntroSkip", std::nullopt);
        sink.Flush();
    }
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST(FileAnalytics, BatchesReachTheServerAndAFailedSendLosesNothing) {
    TempDir dir;
    auto file = dir.path / "analytics.jsonl";
    Collector server;
    // The options carry a plain pointer to this client, so it is declared outside the blocks and
    // outlives both sinks.
    engine::CurlHttpClient client(2s);
    engine::LogCapture quiet;
    engine::FileAnalytics::Options o;
    o.path = file.string();
    o.url = server.Url();
    o.client = &client;
    // Short enough for a refusal and the later retry to fit well within the pump's five seconds.
    o.sendEvery = 20ms;
    o.now = [] { return std::string("t"); };
    {
        engine::FileAnalytics sink(o);
        sink.SetCollectionEnabled(true);
        server.Refuse(true);
        sink.LogEvent("IntroStart", std::nullopt);
        sink.LogEvent("IntroSkip", std::nullopt);
        // Waits for a real refusal; otherwise zero delivered bytes could just mean that nothing
        // had been sent yet.
        ASSERT_TRUE(PumpUntil([&] { return server.Refused() >= 1; }));
        sink.Flush();
        EXPECT_EQ(sink.DeliveredBytes(), 0u);
        EXPECT_NE(ReadFile(file).find("IntroSkip"), std::string::npos) << "the refused lines stay in the file";

        server.Refuse(false);
        sink.LogEvent("StartFirstLevel", std::nullopt);
        ASSERT_TRUE(PumpUntil([&] { return server.Received().find("StartFirstLevel") != std::string::npos; }));
        EXPECT_EQ(server.Received(), ReadFile(file)) << "every line, once, in order";
        EXPECT_EQ(server.Type(), "application/x-ndjson");
        // The server has the body before its answer is handled on the main thread, so the
        // delivered count can lag behind Received(). It must catch up before this sink goes, or
        // the next one could send the same lines again.
        ASSERT_TRUE(PumpUntil([&] { return sink.DeliveredBytes() == ReadFile(file).size(); }));
    }
    // The next run sends only what the server has not taken yet.
    std::string delivered = server.Received();
    {
        // The same options mean the same file, which still holds the three delivered lines.
        engine::FileAnalytics sink(o);
        sink.SetCollectionEnabled(true);
        sink.LogEvent("IntroComplete", std::nullopt);
        ASSERT_TRUE(PumpUntil([&] { return server.Received().size() > delivered.size(); }));
        // Whatever follows the old length must be the new line alone; a repeated earlier line
        // would show up here.
        EXPECT_EQ(server.Received().substr(delivered.size()),
                  R"({"time":"t","type":"event","name":"IntroComplete"})" "\n");
        ASSERT_TRUE(PumpUntil([&] { return sink.DeliveredBytes() == ReadFile(file).size(); }));
    }
    // Runs what is still queued while the client and server exist, so it does not spill into a
    // later test.
    engine::MainThread::Drain();
}
