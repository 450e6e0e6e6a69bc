// Online play over a real socket: the desktop's curl client and identity, two players with data
// folders of their own, against the reference game server (server/, started on 127.0.0.1 port 0)
// and against the in-memory server of OnlineTestSupport.h served over HTTP. Both sit behind a
// proxy that fixes the server's date and lets a test lose answers or hold requests.
#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "OnlineTestSupport.h"
#include "platform/desktop/CurlHttpClient.h"
#include "platform/desktop/DesktopIdentity.h"
#include "platform/desktop/SqliteStore.h"

// POSIX leaves this declaration to the program; it hands the test's own environment to the spawned
// server.
extern char** environ;

using namespace onlinetest;
using namespace std::chrono_literals;

namespace {

using Fault = FakeGameServer::Fault;

// Between the game and the server: answers the date with a fixed one, so a test never depends on
// the day it runs; loses the answer of a write the server made, or fails a request, when a test
// says so; holds requests as a server that does not answer would; and keeps the writes it let
// through.
class Proxy {
public:
    std::string date = "2024-05-15 13:45:00";

    void Start(int backend) {
        backend_ = backend;
        server_.Post(R"(/api/.*)", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(server_.is_running());
    }
    void Stop() {
        Hold({});
        if (server_.is_running()) server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }
    void SetFault(std::function<Fault(const std::string& path, const Form& form)> f) {
        std::lock_guard lock(mutex_);
        fault_ = std::move(f);
    }
    // Writes of these variables wait, unanswered and not passed on, until Hold({}).
    void Hold(std::set<std::string> names) {
        std::lock_guard lock(mutex_);
        held_ = std::move(names);
        changed_.notify_all();
    }
    std::size_t Holding() {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    // The values written to a variable that reached the server, in order.
    std::vector<std::string> Written(const std::string& name) {
        std::lock_guard lock(mutex_);
        return written_[name];
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        const Form form(req.body);
        const bool write = req.path == "/api/variable/set";
        Fault fault = Fault::None;
        {
            std::unique_lock lock(mutex_);
            if (fault_) fault = fault_(req.path, form);
            if (write && held_.count(form.one.at("name"))) {
                ++holding_;
                // A slow server: nothing comes back while the test holds it (15 s at most).
                changed_.wait_for(lock, 15s, [&] { return !held_.count(form.one.at("name")); });
                --holding_;
                res.status = 503;
                return;
            }
        }
        if (fault == Fault::Status500) {
            res.status = 500;
            res.set_content("{\"result\":false}", "application/json");
            return;
        }
        httplib::Client backend("127.0.0.1", backend_);
        httplib::Headers headers;
        if (req.has_header("Authorization")) headers.emplace("Authorization", req.get_header_value("Authorization"));
        auto answer = backend.Post(req.path, headers, req.body, "application/x-www-form-urlencoded");
        if (!answer) {
            res.status = 502;
            return;
        }
        if (write && answer->status == 200) {
            std::lock_guard lock(mutex_);
            written_[form.one.at("name")].push_back(form.one.at("value"));
        }
        res.status = answer->status;
        res.set_content(req.path == "/api/common/get_current_date_time" && answer->status == 200
                            ? "{\"current_date_time\":\"" + date + "\"}"
                            : answer->body,
                        "application/json");
        // The server did what was asked; the game never hears of it.
        if (fault == Fault::LostAnswer) {
            res.status = 502;
            res.set_content("", "text/plain");
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int backend_ = 0, port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<Fault(const std::string&, const Form&)> fault_;
    std::set<std::string> held_;
    std::size_t holding_ = 0;
    std::map<std::string, std::vector<std::string>> written_;
};

// Loses the answer of the first write of a variable.
std::function<Fault(const std::string&, const Form&)> LoseFirstWriteOf(const std::string& name) {
    auto lost = std::make_shared<bool>(false);
    return [name, lost](const std::string& path, const Form& form) {
        if (path != "/api/variable/set" || *lost || form.one.at("name") != name) return Fault::None;
        *lost = true;
        return Fault::LostAnswer;
    };
}

// The test parameter: which server answers the desktop client in this run.
enum class Peer { InMemory, Reference };

// Supplies the last part of the test's name, where googletest accepts only letters, digits and
// underscores.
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
        proxy_.Start(port_);
        if (HasFatalFailure()) return;
        engine::Settings::Current().Set(engine::Settings::kServerUrl, "http://127.0.0.1:" + std::to_string(proxy_.Port()));
        engine::HttpClient::SetCurrent(&curl_);
        engine::IdentityProvider::SetCurrent(&desktopIdentity_);
    }
    void TearDown() override {
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        store.reset();
        proxy_.Stop();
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
        // Every post under /api/ goes to the fake server's Answer, which takes the lock, since
        // httplib runs handlers on threads of its own. The path is passed on unchanged, so both
        // ways in share one protocol.
        http_.Post(R"(/api/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            engine::HttpHeaders headers;
            for (const auto& [k, v] : req.headers) headers.emplace_back(k, v);
            engine::HttpResponse answer = server.Answer(req.path, headers, req.body);
            res.status = answer.status;
            res.set_content(answer.body, "application/json");
        });
        // The system picks a free port here, before the thread starts, so the number is known when
        // the address is set.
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
        // Port 0 lets the system choose, so runs side by side do not clash; the real number is
        // read from the log below.
        std::vector<std::string> args{SUDOKU_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db",
                                      "sqlite:" + (root_ / "server.db").string(), "--weak-hashing-for-tests",
                                      "--argon2-passes", "1", "--argon2-memory", "8", "--no-access-log"};
        std::vector<char*> argv;
        // argv points into the strings of `args`, so that vector must stay alive and unchanged
        // until the spawn returns.
        for (auto& a : args) argv.push_back(a.data());
        // The argument list has to end with a null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Error output goes to the file that the loop below searches for the address.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        // posix_spawn returns the error number itself, so zero is the only success.
        ASSERT_EQ(posix_spawn(&reference_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        const std::regex listening(R"(listening on http://127\.0\.0\.1:(\d+))");
        // Reads the whole log again on each try, up to 500 tries with 10 ms between them, about
        // five seconds, and stops as soon as a port is found.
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
    // Leaves the run as the program does at its end: the store written out and closed.
    void Quit() {
        if (engine) engine->Shutdown();
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        if (store) store->Flush();
        store.reset();
    }
    void OpenList(int list) {
        OpenTab();
        if (ServerController::listOpen != list) {
            Press(list == 1 ? "TournamentsTab/Lists/Weekly" : "TournamentsTab/Lists/Daily");
            Run(2.5);
        }
    }
    void PressStart(const char* view) {
        Press(std::string("TournamentsTab/Content/LoadComplete/") + view + "/Status/Start");
        Run(0.6);
    }

    Proxy proxy_;
    httplib::Server http_;
    std::thread thread_;
    pid_t reference_ = -1;
    int port_ = 0;
    engine::CurlHttpClient curl_{5s};
    engine::DesktopIdentity desktopIdentity_;
    std::filesystem::path root_;
};

// Each player finishes the game in turn, then both come back to read the table, because only then
// are the two scores on the server.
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
        // The rest of the turn needs a signed-in player, so a failed log-in ends the test here.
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
        // Kept now because the score and the loaded level are shared state that the next player's
        // game overwrites.
        played[player] = {store->GetString(engine::DesktopIdentity::kPlayerIdKey), int(DailyTournaments::Score), Day(),
                          GameManager::GameMode(), GameManager::LastLoaded()};
        EXPECT_EQ(Stored("score " + std::to_string(Day())), std::to_string(played[player].score)) << player;
    }
    // Across the server's midnight the two would have played different puzzles in different
    // tables, so nothing below could be compared.
    if (played["Ann"].day != played["Bob"].day) GTEST_SKIP() << "the server's day changed between the two players";
    EXPECT_NE(played["Ann"].id, played["Bob"].id);
    EXPECT_EQ(played["Ann"].mode, played["Bob"].mode);  // the same puzzle
    EXPECT_EQ(played["Ann"].level, played["Bob"].level);
    EXPECT_LT(played["Ann"].score, played["Bob"].score);

    for (const std::string player : {"Ann", "Bob"}) {
        StartAs(player);
        // No Connect() this time: the identity saved in the player's folder has to be enough to
        // sign in.
        OpenTab();
        auto rows = Rows("Daily");
        ASSERT_EQ(rows.size(), 2u) << player;
        // The first places carry four spaces in front of the name instead of a number.
        EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"    Bob", std::to_string(played["Bob"].score)}));
        EXPECT_EQ(rows[1], (std::pair<std::string, std::string>{"    Ann", std::to_string(played["Ann"].score)}));
        // Bob leads the table, so his own row is 0 and Ann's is 1; only the reader's own name has
        // the accent colour.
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

// A daily and a weekly game, each restarted before its finish (played on in the next run), at its
// finish (the answer to its result lost, the app restarted) and after it: the server holds the
// score the player saw, once, and the table shows it. Then a weekly game given up after a
// restart is charged from the week's total.
TEST_P(EndToEnd, TournamentGamesInterruptedByRestartsAreRecordedAsThePlayerSawThem) {
    struct Kind {
        int list;
        const char* view;
        std::string scoreName, firstWrite;
    };
    const Kind kinds[] = {{0, "Daily", "score 769", "score 769"},
                          {1, "Weekly", "score_weekly 202420", "games_weekly 202420"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.view);
        StartAs("Ann");
        OpenList(k.list);
        Connect();
        OpenList(k.list);
        PressStart(k.view);
        ASSERT_EQ(WeeklyTournaments::isTournamentGame(), k.list + 1);
        MakeAMistake();

        // Before the finish: the next run plays it on from where it was.
        StartAs("Ann");
        if (k.list == 0) {
            Press("MenuDialog/HomeTab/Continue");
        } else {
            // The menu offers no Continue in a weekly game; the tournament's own tab does.
            OpenList(1);
            ASSERT_EQ(View("Weekly")->Find("Status/Start/Text")->GetText()->Value(), kit::T("Continue"));
            PressStart("Weekly");
        }
        Run(0.5);
        ASSERT_FALSE(menu->BoardCovered());
        proxy_.SetFault(LoseFirstWriteOf(k.firstWrite));
        WinByTaps();
        Run(2);
        const int saw = store->GetInt(k.list == 0 ? "Score" : "Score_weekly");
        EXPECT_LE(saw, 900);

        // At the finish: its answer never came; the next run sends the result again.
        StartAs("Ann");
        Run(2);
        // After it: nothing more is sent, and the table shows the score.
        StartAs("Ann");
        OpenList(k.list);
        auto rows = Rows(k.view);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].second, std::to_string(saw));
        EXPECT_EQ(Stored(k.scoreName), std::to_string(saw));
        if (k.list == 1) {
            EXPECT_EQ(Stored("games_weekly 202420"), "1");
            // Sent again after the lost answer, the history is written as it was, never "11".
            for (const std::string& v : proxy_.Written("games_weekly 202420")) EXPECT_EQ(v, "1");
        }
        EXPECT_EQ(proxy_.Written(k.scoreName).back(), std::to_string(saw));
        proxy_.SetFault({});
    }

    // The week's second game, given up after a restart before it was resumed.
    const int total = std::stoi(Stored("score_weekly 202420"));
    PressStart("Weekly");
    ASSERT_EQ(WeeklyTournaments::isTournamentGame(), 2);
    const int started = WeeklyTournaments::Score;
    EXPECT_LE(started, total + 1000);
    EXPECT_GE(started, total + 999);  // a clock tick, perhaps
    StartAs("Ann");
    StartGame(0);
    Run(1);
    EXPECT_EQ(Stored("games_weekly 202420"), "12");
    const int charged = std::stoi(Stored("score_weekly 202420"));
    EXPECT_EQ(charged, store->GetInt("Score_weekly"));
    EXPECT_LE(charged, started - 3000);
    EXPECT_GE(charged, started - 3000 - 2);
    OpenList(1);
    ASSERT_EQ(Rows("Weekly").size(), 1u);
    EXPECT_EQ(Rows("Weekly")[0].second, std::to_string(charged));
}

// The real program: a daily game left in one run is won in the next, while the server fails its
// result; the run after finds the server not answering, and its quit does not wait for it; the
// next sends the result, once, with the score the game stored, and the table shows it.
TEST_P(EndToEnd, TheProgramKeepsAResultThroughQuitsAndSendsItOnce) {
    StartAs("Ann");
    OpenTab();
    Connect();
    OpenTab();
    PressStart("Daily");
    ASSERT_EQ(WeeklyTournaments::isTournamentGame(), 1);
    // Every cell but one, then back to the menu; where the program is to tap is read off the
    // same screen.
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (Cell(i)->num == 0) open.push_back(i);
    ASSERT_FALSE(open.empty());
    const int last = open.back();
    open.pop_back();
    for (int i : open) {
        TapCell(i);
        TapDigit(Cell(i)->andNum);
    }
    const engine::Vec2 cell = CellCentre(last), digit = DigitCentre(Cell(last)->andNum);
    menu->PauseGame();
    Navigation::Instance->OpenMenu(0);
    Run(1);
    ASSERT_TRUE(Shown("MenuDialog/HomeTab/Continue"));
    const engine::Vec2 resume = Find("MenuDialog/HomeTab/Continue")->WorldRect().Center();
    Quit();

    const std::filesystem::path data = root_ / "Ann";
    const std::string game = "LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0 " SUDOKU_BINARY
                             " --data-dir " + data.string() + " --server http://127.0.0.1:" + std::to_string(proxy_.Port());
    auto script = [&](const std::string& name, const std::string& steps) {
        const std::filesystem::path file = root_ / (name + ".txt");
        std::ofstream(file) << steps << "quit\n";
        const int status = std::system((game + " --script " + file.string() + " 2>/dev/null").c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << ": " << status;
    };
    auto stored = [&](auto read) {
        auto s = engine::OpenStoreFile((data / "save.db").string());
        return read(*s);
    };
    auto pending = [&] { return stored([](engine::KeyValueStore& s) { return s.HasKey("tournamentResults"); }); };

    // Won while the server fails the result.
    proxy_.SetFault([](const std::string& path, const Form& form) {
        return path == "/api/variable/set" && form.one.at("name") == "score 769" ? Fault::Status500 : Fault::None;
    });
    std::ostringstream play;
    play << "wait 1\ntap " << resume.x << " " << resume.y << "\nwait 1\ntap " << cell.x << " " << cell.y << "\ntap "
         << digit.x << " " << digit.y << "\nwait 3\n";
    script("win", play.str());
    proxy_.SetFault({});
    const int saw = stored([](engine::KeyValueStore& s) { return s.GetInt("Score"); });
    EXPECT_EQ(stored([](engine::KeyValueStore& s) { return s.GetInt("isTournamentGame"); }), 0);
    EXPECT_LT(saw, 1000);
    EXPECT_TRUE(pending());
    EXPECT_TRUE(proxy_.Written("score 769").empty());

    // A window, quit while the server keeps the result's write waiting.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        proxy_.Hold({"score 769"});
        const std::filesystem::path go = root_ / "go", out = root_ / "window.out", sh = root_ / "window.sh";
        std::ofstream(sh) << "SDL_RENDER_DRIVER=software " << game << " 2>/dev/null & pid=$!\n"
                          << "i=0; while [ ! -e " << go.string() << " ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
                          << "start=$(date +%s%N); kill -TERM $pid; wait $pid; status=$?; end=$(date +%s%N)\n"
                          << "echo \"quit $(( (end - start) / 1000000 )) ms, status $status\"\n";
        std::thread window([&] {
            std::system(("xvfb-run -a -s '-screen 0 600x900x24' sh " + sh.string() + " >" + out.string() + " 2>&1").c_str());
        });
        for (int i = 0; i < 600 && proxy_.Holding() == 0; ++i) std::this_thread::sleep_for(50ms);
        EXPECT_EQ(proxy_.Holding(), 1u) << "the window's start did not send the kept result";
        std::ofstream(go) << "";
        window.join();
        std::ifstream in(out);
        std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::smatch m;
        ASSERT_TRUE(std::regex_search(said, m, std::regex(R"(quit (\d+) ms, status (\d+))"))) << said;
        EXPECT_EQ(m[2], "0") << said;
        // The write waits up to 15 s and the client's time-out is 10 s; the quit gives it 0.3 s
        // (a loaded machine with sanitizers takes a while for the rest of the quit).
        EXPECT_LT(std::stoi(m[1]), 4000) << said;
        EXPECT_TRUE(pending());
        EXPECT_TRUE(proxy_.Written("score 769").empty());
        proxy_.Hold({});
    }

    script("send", "wait 3\n");
    EXPECT_EQ(proxy_.Written("score 769"), std::vector<std::string>({std::to_string(saw)}));
    EXPECT_FALSE(pending());
    script("again", "wait 3\n");
    EXPECT_EQ(proxy_.Written("score 769"), std::vector<std::string>({std::to_string(saw)}));

    StartAs("Ann");
    OpenTab();
    ASSERT_EQ(Rows("Daily").size(), 1u);
    EXPECT_EQ(Rows("Daily")[0].second, std::to_string(saw));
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
        // Binding with port 0 in the address makes the system choose a free port, and getsockname
        // then tells which. Closing the socket leaves the port with no listener.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        close(fd);
    }
    // Replaces the address from SetUp, and must do so before the app starts and sends its first
    // request.
    engine::Settings::Current().Set(engine::Settings::kServerUrl, "http://127.0.0.1:" + std::to_string(port));
    StartAs("Ann");
    OpenTab();
    Connect();
    const auto before = std::chrono::steady_clock::now();
    Run(3);
    // The 180 frames must not spend long waiting on the dead server: three seconds of play have to
    // fit into five real ones.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_FALSE(ServerController::authResault);
    EXPECT_TRUE(log.ContainsError("Registration failed"));
    // The loading indicator must give way to the tab's content even though no list arrived.
    EXPECT_TRUE(Shown("TournamentsTab/Content/LoadComplete"));
    EXPECT_TRUE(View("Daily")->Find("Status/NotLoaded")->ActiveInHierarchy());
    EXPECT_FALSE(View("Daily")->Find("Status/Start")->ActiveInHierarchy());
}

// Runs each test of the fixture once per server, so both must behave alike for the app.
INSTANTIATE_TEST_SUITE_P(Servers, EndToEnd, ::testing::Values(Peer::InMemory, Peer::Reference), PeerName);

}  // namespace
