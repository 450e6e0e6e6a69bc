// Online play over a real socket: the desktop's curl client and identity, two players with data
// folders of their own, against the reference game server (server/, started on 127.0.0.1 port 0)
// and against the in-memory server of OnlineTestSupport.h served over HTTP.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "OnlineTestSupport.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/DesktopIdentity.h"
#include "platform/desktop/SqliteStore.h"

extern char** environ;

using namespace onlinetest;
using namespace std::chrono_literals;

namespace {

enum class Peer { InMemory, Reference };

std::string PeerName(const ::testing::TestParamInfo<Peer>& p) {
    return p.param == Peer::InMemory ? "InMemoryServer" : "ReferenceServer";
}

class EndToEnd : public Online, public ::testing::WithParamInterface<Peer> {
protected:
    void SetUp() override {
        Online::SetUp();
        root_ = std::filesystem::temp_directory_path() / ("sudoku-e2e-" + std::to_string(::getpid()) + "-" +
                                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        if (GetParam() == Peer::Reference) StartReference();
        else StartInMemory();
        if (HasFatalFailure() || IsSkipped()) return;
        engine::Settings::Current().Set(engine::Settings::kServerUrl, "http://127.0.0.1:" + std::to_string(port_));
        engine::HttpClient::SetCurrent(&curl_);
        engine::IdentityProvider::SetCurrent(&desktopIdentity_);
    }
    void TearDown() override {
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        store.reset();
        if (http_.is_running()) http_.stop();
        if (thread_.joinable()) thread_.join();
        if (reference_ > 0) {
            kill(reference_, SIGTERM);
            waitpid(reference_, nullptr, 0);
        }
        std::filesystem::remove_all(root_);
        Online::TearDown();
    }

    void StartInMemory() {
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
    }

    void StartReference() {
#ifndef SUDOKU_SERVER_BINARY
        GTEST_SKIP() << "the reference game server is not part of this build";
#else
        const std::string log = (root_ / "server.log").string();
        std::vector<std::string> args{SUDOKU_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db",
                                      "sqlite:" + (root_ / "server.db").string(), "--weak-hashing-for-tests",
                                      "--argon2-passes", "1", "--argon2-memory", "8", "--no-access-log"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&reference_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
        for (int i = 0; i < 500 && port_ == 0; ++i) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            std::smatch m;
            std::string s = text.str();
            if (std::regex_search(s, m, listening)) port_ = std::stoi(m[1]);
            else std::this_thread::sleep_for(10ms);
        }
        ASSERT_GT(port_, 0) << "the reference server did not start; its log is " << log;
#endif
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
    // A variable of the signed-in player, as the server keeps it.
    std::string Stored(const std::string& name) {
        std::string value = "<none>";
        bool done = false;
        ServerController::GetField(name, [&](const ServerResult<GetResault>& r) {
            if (r.Ok() && r.record.result) value = r.record.value;
            done = true;
        });
        for (int i = 0; i < 300 && !done; ++i) Run(1 / 60.f);
        return value;
    }
    int Day() { return tournament::DayNumber(ServerController::dateTime); }

    httplib::Server http_;
    std::thread thread_;
    pid_t reference_ = -1;
    int port_ = 0;
    engine::CurlHttpClient curl_{5s};
    engine::DesktopIdentity desktopIdentity_;
    std::filesystem::path root_;
};

TEST_P(EndToEnd, TwoPlayersPlayTheSameDailyPuzzleAndSeeEachOtherRanked) {
    struct Played {
        std::string id;
        int score, day, mode, level;
    };
    std::map<std::string, Played> played;
    for (const std::string player : {"Ann", "Bob"}) {
        StartAs(player);
        OpenTab();
        Connect();
        ASSERT_TRUE(ServerController::authResault && ServerController::authResault->result) << player;
        ASSERT_TRUE(View("Daily")->Find("Status/Start")->ActiveInHierarchy()) << player;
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
        ASSERT_EQ(WeeklyTournaments::isTournamentGame(), 0);
        played[player] = {store->GetString(engine::DesktopIdentity::kPlayerIdKey), int(DailyTournaments::Score), Day(),
                          GameManager::GameMode(), GameManager::LastLoaded()};
        EXPECT_EQ(Stored("score " + std::to_string(Day())), std::to_string(played[player].score)) << player;
    }
    if (played["Ann"].day != played["Bob"].day) GTEST_SKIP() << "the server's day changed between the two players";
    EXPECT_NE(played["Ann"].id, played["Bob"].id);
    EXPECT_EQ(played["Ann"].mode, played["Bob"].mode);  // the same puzzle
    EXPECT_EQ(played["Ann"].level, played["Bob"].level);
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
        EXPECT_TRUE(log.Contains("You in Table? True"));
    }
}

TEST_P(EndToEnd, AnAbandonedWeeklyGameIsCharged) {
    StartAs("Ann");
    OpenTab();
    Connect();
    Press("TournamentsTab/Lists/Weekly");
    Run(2.5);
    ASSERT_TRUE(View("Weekly")->Find("Status/Start")->ActiveInHierarchy());
    Press("TournamentsTab/Content/LoadComplete/Weekly/Status/Start");
    Run(0.6);
    ASSERT_EQ(WeeklyTournaments::isTournamentGame(), 2);
    const int week = tournament::WeekId(ServerController::dateTime);
    const int started = WeeklyTournaments::Score;
    StartGame(0);
    Run(0.5);
    EXPECT_EQ(WeeklyTournaments::isTournamentGame(), 0);
    EXPECT_EQ(Stored("games_weekly " + std::to_string(week)), "2");
    const int stored = std::stoi(Stored("score_weekly " + std::to_string(week)));
    EXPECT_LE(stored, started - 3000);
    EXPECT_GE(stored, started - 3000 - 2);
    // The week's table shows the player with one mark of a game given up.
    menu->PauseGame();
    OpenTab();
    ASSERT_EQ(Rows("Weekly").size(), 1u);
    EXPECT_EQ(Rows("Weekly")[0].second, std::to_string(stored));
    engine::Node* mark = View("Weekly")->Find("Rows")->Child(0)->Find("Games")->Child(0);
    EXPECT_EQ(mark->GetImage()->GetColor(), ThemeManager::CurrentTheme().boxWithWorngNum);
    EXPECT_EQ(mark->Find("Symbol")->GetImage()->Sprite(), "icon:close");
}

TEST_P(EndToEnd, AServerThatIsDownGivesTheEmptyLookWithoutHanging) {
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

INSTANTIATE_TEST_SUITE_P(Servers, EndToEnd, ::testing::Values(Peer::InMemory, Peer::Reference), PeerName);

}  // namespace
