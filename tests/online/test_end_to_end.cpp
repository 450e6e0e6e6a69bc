// Online play over a real socket: the desktop's curl client and identity, two players with data
// folders of their own, and a game server on 127.0.0.1 that keeps accounts, tokens and variables
// in memory (the reference server's protocol, as the fake in OnlineTestSupport.h speaks it).
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "OnlineTestSupport.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/DesktopIdentity.h"
#include "platform/desktop/SqliteStore.h"

using namespace onlinetest;
using namespace std::chrono_literals;

namespace {

class EndToEnd : public Online {
protected:
    void SetUp() override {
        Online::SetUp();
        http_.Post(R"(/api/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            engine::HttpHeaders headers;
            for (const auto& [k, v] : req.headers) headers.emplace_back(k, v);
            engine::HttpResponse answer = server.Answer(req.path, headers, req.body);
            res.status = answer.status;
            res.set_content(answer.body, "application/json");
        });
        port_ = http_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        // A stop before the server runs would be lost, and the join would wait forever.
        for (int i = 0; i < 500 && !http_.is_running(); ++i) std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(http_.is_running());
        engine::Settings::Current().Set(engine::Settings::kServerUrl, "http://127.0.0.1:" + std::to_string(port_));
        engine::HttpClient::SetCurrent(&curl_);
        engine::IdentityProvider::SetCurrent(&desktopIdentity_);
        root_ = std::filesystem::temp_directory_path() / ("sudoku-e2e-" + std::to_string(::getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        store.reset();
        http_.stop();
        if (thread_.joinable()) thread_.join();
        std::filesystem::remove_all(root_);
        Online::TearDown();
    }

    // The app started on a player's own data folder.
    void StartAs(const std::string& player) {
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        if (store) store->Save();
        store.reset();
        std::filesystem::create_directories(root_ / player);
        store = engine::OpenStoreFile((root_ / player / "save.db").string());
        engine::KeyValueStore::SetCurrent(store.get());
        if (!store->HasKey("PlayerNickname")) store->SetString("PlayerNickname", player);
        store->SetInt("PlayerLevel", 25);
        MarkFirstRunDone();
        Start();
    }
    // Frames with the network's answers let in as they come.
    void Run(float seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) {
            engine::MainThread::AwaitPromised(5);
            engine->Step(1 / 60.f);
            store->CommitFrame();
        }
    }
    void OpenTab() {
        menu->PauseGame();
        Navigation::Instance->OpenMenu(0);
        Navigation::Instance->OpenMenu(2);
        Run(2.5);
    }
    void Connect() {
        if (Tab()->Find("Content/Connect")->ActiveInHierarchy()) {
            Press("TournamentsTab/Content/Connect/Button");
            Run(2.5);
        }
    }
    std::string PlayerId() { return store->GetString(engine::DesktopIdentity::kPlayerIdKey); }

    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
    engine::CurlHttpClient curl_{5s};
    engine::DesktopIdentity desktopIdentity_;
    std::filesystem::path root_;
};

TEST_F(EndToEnd, TwoPlayersPlayTheSameDailyPuzzleAndSeeEachOtherRanked) {
    struct Played {
        std::string id;
        int score;
        int level;
    };
    std::map<std::string, Played> played;
    for (const std::string player : {"Ann", "Bob"}) {
        StartAs(player);
        OpenTab();
        Connect();
        ASSERT_TRUE(ServerController::authResault && ServerController::authResault->result) << player;
        Press("TournamentsTab/Content/LoadComplete/Daily/Status/Start");
        Run(0.6);
        ASSERT_EQ(WeeklyTournaments::isTournamentGame(), 1) << player;
        if (player == "Ann") {  // Ann makes one mistake, so Bob wins
            int cell = FirstOpenCell();
            TapCell(cell);
            TapDigit(ConflictingDigit(cell));
            TapNode("Tools/Eraser");
        }
        WinByTaps();
        Run(2);
        played[player] = {PlayerId(), int(DailyTournaments::Score), GameManager::LastLoaded()};
        EXPECT_EQ(server.Var(PlayerId(), "score 769"), std::to_string(played[player].score));
    }
    EXPECT_NE(played["Ann"].id, played["Bob"].id);
    EXPECT_EQ(played["Ann"].level, played["Bob"].level);  // the same puzzle
    EXPECT_LT(played["Ann"].score, played["Bob"].score);

    for (const std::string player : {"Ann", "Bob"}) {
        StartAs(player);
        OpenTab();
        auto rows = Rows("Daily");
        ASSERT_EQ(rows.size(), 2u) << player;
        EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"    Bob", std::to_string(played["Bob"].score)}));
        EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"    Ann", std::to_string(played["Ann"].score)}));
        const std::size_t own = player == "Bob" ? 0 : 1;
        engine::Node* table = View("Daily")->Find("Rows");
        EXPECT_EQ(table->Child(own)->Find("user_name")->GetText()->GetColor(), kit::Colors().accent) << player;
        EXPECT_NE(table->Child(1 - own)->Find("user_name")->GetText()->GetColor(), kit::Colors().accent) << player;
        EXPECT_TRUE(View("Daily")->Find("Status/Played")->ActiveInHierarchy());
    }
}

TEST_F(EndToEnd, AnAbandonedWeeklyGameIsCharged) {
    StartAs("Ann");
    OpenTab();
    Connect();
    Press("TournamentsTab/Lists/Weekly");
    Run(2.5);
    Press("TournamentsTab/Content/LoadComplete/Weekly/Status/Start");
    Run(0.6);
    ASSERT_EQ(WeeklyTournaments::isTournamentGame(), 2);
    const int started = WeeklyTournaments::Score;
    StartGame(0);
    Run(0.5);
    EXPECT_EQ(server.Var(PlayerId(), "games_weekly 202420"), "2");
    const int stored = std::stoi(server.Var(PlayerId(), "score_weekly 202420"));
    EXPECT_LE(stored, started - 3000);
    EXPECT_GE(stored, started - 3000 - 2);
}

TEST_F(EndToEnd, AServerThatIsDownGivesTheEmptyLookWithoutHanging) {
    // A port that was just free: nothing listens there, so every connection is refused.
    int port = 0;
    {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        close(fd);
    }
    engine::Settings::Current().Set(engine::Settings::kServerUrl, "http://127.0.0.1:" + std::to_string(port));
    StartAs("Ann");
    OpenTab();
    Connect();
    const auto before = std::chrono::steady_clock::now();
    Run(3);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_FALSE(ServerController::authResault);
    EXPECT_TRUE(log.ContainsError("Registration failed"));
    EXPECT_TRUE(Shown("TournamentsTab/Content/LoadComplete"));
    EXPECT_TRUE(View("Daily")->Find("Status/NotLoaded")->ActiveInHierarchy());
    EXPECT_FALSE(View("Daily")->Find("Status/Start")->ActiveInHierarchy());
}

}  // namespace
