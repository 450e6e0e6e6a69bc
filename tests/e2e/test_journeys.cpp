// A player's journeys with the real program: from an empty data folder, over several starts,
// nothing seeded. After each start the store says what the game kept, and its pictures what the
// player saw. Each journey is also killed once at a random moment, and must start again on a
// screen the player can play from.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "ChildProcess.h"
#include "board/BoardTestSupport.h"
#include "platform/desktop/SqliteStore.h"
#include "progression/StatisticsData.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What the journeys press, in canvas units of the portrait screen (1080 x 1920).
struct Place {
    int x, y;
};
constexpr int kCellX[9] = {85, 198, 311, 427, 540, 653, 769, 882, 995};
constexpr int kCellY[9] = {329, 442, 555, 671, 784, 897, 1013, 1126, 1239};
constexpr Place kSkipTutorial{870, 100};
constexpr Place kEasyOnTheSheet{540, 1035};
constexpr Place kPause{995, 116};
constexpr Place kThemesTile{540, 1175};
constexpr Place kFirstSet{540, 860};

DataGame Level(const std::string& name) {
    auto text = boardtest::ReadAssetLevel(name);
    auto level = text ? ParseBoard(*text) : std::nullopt;
    EXPECT_TRUE(level) << name;
    return level.value_or(DataGame{});
}

std::vector<int> OpenCells(const DataGame& level) {
    std::vector<int> open;
    for (int i = 0; i < 81; ++i)
        if (level.blocks[std::size_t(i)].canEdit) open.push_back(i);
    return open;
}

// A given of the cell's row, which the cell can only repeat.
int ConflictingDigit(const DataGame& level, int cell) {
    for (int c = 0; c < 9; ++c) {
        const DataBlock& b = level.blocks[std::size_t(cell / 9 * 9 + c)];
        if (!b.canEdit) return b.num;
    }
    return 0;
}

// A stored text value, read as another program reads the store while the game runs.
std::string StoredText(const fs::path& db, const std::string& key) {
    sqlite3* handle = nullptr;
    std::string value;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 200);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT value FROM kv WHERE key = ?", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_TEXT)
                value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(handle);
    return value;
}

// An input script, step by step, with the few moves the journeys are made of.
class Script {
public:
    Script& Line(const std::string& step) {
        text_ += step + "\n";
        return *this;
    }
    Script& Wait(double seconds) { return Line("wait " + std::to_string(seconds)); }
    Script& Tap(Place p) { return Line("tap " + std::to_string(p.x) + " " + std::to_string(p.y)); }
    Script& Key(const std::string& name) { return Line("key " + name); }
    Script& Shot(const fs::path& file) { return Line("shot " + file.string()); }
    Script& TapCell(int i) { return Tap({kCellX[i % 9], kCellY[i / 9]}); }
    // The open cells of a level in order, each given its solution; the last `leaveOpen` stay empty.
    Script& Solve(const DataGame& level, std::size_t leaveOpen = 0) {
        std::vector<int> open = OpenCells(level);
        for (std::size_t k = 0; k + leaveOpen < open.size(); ++k)
            TapCell(open[k]).Key(std::to_string(level.blocks[std::size_t(open[k])].andNum));
        return *this;
    }
    // A digit that repeats a given, then the eraser.
    Script& Mistake(const DataGame& level, int cell) {
        return TapCell(cell).Key(std::to_string(ConflictingDigit(level, cell))).Key("Backspace");
    }
    // A hint on every cell: solves whatever board is on the screen.
    Script& HintEveryCell() {
        for (int i = 0; i < 81; ++i) TapCell(i).Key("h");
        return *this;
    }
    // The panels a win brings (the dialog, a level notice, a review request), closed by Escape.
    Script& CloseWhatTheWinBrought(int panels) {
        Wait(8);
        for (int k = 0; k < panels; ++k) Key("Escape").Wait(0.5);
        return *this;
    }
    Script& NewEasyGame() { return Key("Return").Wait(0.5).Tap(kEasyOnTheSheet).Wait(1.5); }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// A decoded screenshot.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
};

Picture Load(const fs::path& file) {
    Picture p;
    int channels = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &p.w, &p.h, &channels, 4);
    EXPECT_NE(pixels, nullptr) << file;
    if (pixels) p.rgba.assign(pixels, pixels + std::size_t(p.w) * std::size_t(p.h) * 4);
    stbi_image_free(pixels);
    return p;
}

// A part of the screen, in canvas units.
struct Area {
    int x, y, w, h;
};

// The share of pixels of the area that differ visibly; two pictures of one screen differ only in
// a few texts (a countdown, a clock).
double Differing(const fs::path& a, const fs::path& b, Area area = {0, 0, 1080, 1920}) {
    Picture pa = Load(a), pb = Load(b);
    if (pa.w != pb.w || pa.h != pb.h || pa.rgba.empty()) return 1;
    const double scale = double(pa.w) / 1080;
    const int x0 = int(area.x * scale), y0 = int(area.y * scale);
    const int x1 = std::min(pa.w, int((area.x + area.w) * scale)), y1 = std::min(pa.h, int((area.y + area.h) * scale));
    std::size_t differ = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            std::size_t i = (std::size_t(y) * std::size_t(pa.w) + std::size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(pa.rgba[i + c]) - int(pb.rgba[i + c])) > 24) {
                    ++differ;
                    break;
                }
        }
    return all ? double(differ) / double(all) : 1;
}

// A remote configuration on 127.0.0.1 that makes one Easy win worth a climb to the themes.
class GenerousConfig {
public:
    GenerousConfig() {
        server_.Get("/config", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"exp_per_level_easy": 50000})", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~GenerousConfig() {
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

class Journey : public boardtest::Game {
protected:
    void SetUp() override {
        boardtest::Game::SetUp();
        dir_ = fs::temp_directory_path() / ("sudoku-journey-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        data_ = dir_ / "data";
    }
    void TearDown() override {
        boardtest::Game::TearDown();
        // A failed journey keeps its pictures, scripts and data folder to be looked at.
        if (HasFailure()) std::printf("journey kept in %s\n", dir_.c_str());
        else fs::remove_all(dir_);
    }

    fs::path Pic(const std::string& name) const { return dir_ / (name + ".png"); }

    std::vector<std::string> Arguments(const Script& script, const std::string& clock, const std::vector<std::string>& extra) {
        fs::path file = dir_ / ("script" + std::to_string(++scripts_) + ".txt");
        std::ofstream(file) << script.Text() << "quit\n";
        std::vector<std::string> args = {SUDOKU_BINARY, "--data-dir", data_.string(), "--script", file.string(),
                                         "--size", "540x960", "--clock", clock};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    pid_t Spawn(const std::vector<std::string>& args) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0");
        std::vector<char*> envp, argv;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string err = (dir_ / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        posix_spawn(&pid, SUDOKU_BINARY, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // One start of the program, played to its end.
    void Start(const Script& script, const std::string& clock, const std::vector<std::string>& extra = {}) {
        pid_t pid = Spawn(Arguments(script, clock, extra));
        ASSERT_GT(pid, 0);
        ChildProcess child(pid);
        int status = 0;
        waitpid(pid, &status, 0);
        child.Release();
        std::ifstream err(dir_ / "stderr.txt");
        std::stringstream text;
        text << err.rdbuf();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << text.str();
    }

    // One start killed with SIGKILL after a random part of the time the whole script takes.
    void StartAndKill(const Script& script, const std::string& clock, std::mt19937& random,
                      const std::vector<std::string>& extra = {}) {
        auto began = std::chrono::steady_clock::now();
        Start(script, clock, extra);
        auto whole = std::chrono::steady_clock::now() - began;
        auto at = std::chrono::duration_cast<std::chrono::microseconds>(whole) *
                  std::uniform_real_distribution<double>(0.05, 0.95)(random);
        // The store back to what the whole script found, then the same start killed midway.
        fs::remove_all(data_);
        fs::copy(dir_ / "before-kill", data_, fs::copy_options::recursive);
        pid_t pid = Spawn(Arguments(script, clock, extra));
        ASSERT_GT(pid, 0);
        ChildProcess child(pid);
        std::this_thread::sleep_for(at);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        child.Release();
    }
    void KeepForTheKill() {
        fs::remove_all(dir_ / "before-kill");
        if (fs::exists(data_)) fs::copy(data_, dir_ / "before-kill", fs::copy_options::recursive);
        else fs::create_directories(dir_ / "before-kill");
    }

    // What the store holds now, read as the game reads it.
    std::unique_ptr<engine::KeyValueStore> Stored() {
        auto kept = engine::OpenStoreFile((data_ / "save.db").string());
        EXPECT_TRUE(kept);
        return kept;
    }
    static StatisticsData Statistics(engine::KeyValueStore& kv) {
        return engine::DecodeRecord<StatisticsData>(kv.GetString("STATISTICS", "{}")).value_or(StatisticsData{});
    }
    // Log lines of every start so far that hold this text.
    int Logged(const std::string& text) {
        std::ifstream f(data_ / "sudoku.log");
        int n = 0;
        for (std::string line; std::getline(f, line);) n += line.find(text) != std::string::npos;
        return n;
    }

    // After a kill: the real program starts on what it left, then the home scene here, where the
    // player must find a way to a board that takes digits.
    void ExpectAPlayableStart(const std::string& clock) {
        ASSERT_NO_FATAL_FAILURE(Start(Script{}.Wait(2), clock));
        store = engine::OpenStoreFile((data_ / "save.db").string());
        engine::KeyValueStore::SetCurrent(store.get());
        ASSERT_TRUE(store->MovedAsidePath().empty());
        Boot();
        // A first run killed before its tutorial was done starts with the tutorial again.
        if (engine->Root().Find("HowToPlaySecond")->ActiveInHierarchy()) {
            TapNode("HowToPlaySecond/Skip");
            engine->RunFor(1.0);
        }
        ExpectPlayerCanPlay();
        engine.reset();
        engine::KeyValueStore::SetCurrent(nullptr);
        store.reset();
    }

    fs::path dir_, data_;
    int scripts_ = 0;
};

// One start of a journey: its script and clock, and what the store and pictures must show after it.
struct Step {
    Script script;
    std::string clock;
    std::vector<std::string> options;
    std::function<void()> check;
};

class Journeys : public Journey {
protected:
    void Play(const std::vector<Step>& steps) {
        for (std::size_t k = 0; k < steps.size(); ++k) {
            SCOPED_TRACE("start " + std::to_string(k + 1));
            ASSERT_NO_FATAL_FAILURE(Start(steps[k].script, steps[k].clock, steps[k].options));
            if (!steps[k].check) continue;
            ASSERT_NO_FATAL_FAILURE(steps[k].check());
        }
    }

    // The first evening: the tutorial, the first win with everything it brings, then a start that
    // finds the home screen, a second win, and a start that finds the home screen again.
    std::vector<Step> FirstEvening() {
        const DataGame second = Level("Easy/Level_1");
        return {
            {Script{}
                 .Wait(1)
                 .Tap(kSkipTutorial)
                 .Wait(1.5)
                 .Solve(Level("Easy/Level_0"))
                 .CloseWhatTheWinBrought(3)  // the review request, the dialog, the level-one notice
                 .Wait(1)
                 .Shot(Pic("home-1"))
                 .Wait(5),
             "2027-01-04T19:00:00", {},
             [this] {
                 auto kv = Stored();
                 EXPECT_EQ(kv->GetString("isEnterFirst"), "False");
                 EXPECT_EQ(kv->GetString("isFirstGame"), "False");
                 EXPECT_EQ(kv->GetString("IsGameCompleate"), "True");
                 EXPECT_EQ(kv->GetFloat("GameTime", -1), 0) << "the clock stands still behind the home screen";
                 EXPECT_EQ(kv->GetInt("EasyGameComplete"), 1);
                 EXPECT_EQ(kv->GetInt("dailyLevelCompleate"), 1);
                 EXPECT_EQ(Statistics(*kv).Wons, 1);
             }},
            {Script{}
                 .Wait(2)
                 .Shot(Pic("start-2"))
                 .Wait(3)
                 .Shot(Pic("start-2-later"))
                 .NewEasyGame()
                 .Solve(second)
                 .CloseWhatTheWinBrought(1)
                 .Wait(1)
                 .Shot(Pic("home-2")),
             "2027-01-04T19:10:00", {},
             [this] {
                 EXPECT_LT(Differing(Pic("home-1"), Pic("start-2")), 0.01) << "the start after a win shows the home screen";
                 EXPECT_LT(Differing(Pic("start-2"), Pic("start-2-later")), 0.01) << "and stays there";
                 auto kv = Stored();
                 EXPECT_EQ(kv->GetInt("LastLoaded_Easy"), 1);
                 EXPECT_EQ(kv->GetInt("EasyGameComplete"), 2);
                 EXPECT_EQ(kv->GetInt("dailyLevelCompleate"), 2);
                 EXPECT_EQ(Statistics(*kv).Wons, 2);
                 EXPECT_EQ(Statistics(*kv).Games, 2);
                 EXPECT_EQ(kv->GetFloat("GameTime", -1), 0);
                 EXPECT_EQ(Logged("GameComplete difficult"), 2);
             }},
            {Script{}.Wait(2).Shot(Pic("start-3")), "2027-01-04T19:20:00", {},
             [this] {
                 EXPECT_LT(Differing(Pic("home-2"), Pic("start-3")), 0.01);
                 EXPECT_EQ(Logged("GameComplete difficult"), 2);
                 auto kv = Stored();
                 EXPECT_EQ(kv->GetInt("EasyGameComplete"), 2);
                 EXPECT_EQ(kv->GetFloat("GameTime", -1), 0);
             }},
        };
    }

    // An ordinary game left one cell short with a mistake on its clock, a themed set's game won
    // in front of it, then the ordinary game resumed and won. One generous Easy win (the remote
    // configuration's) opens the themes.
    std::vector<Step> ASetBetween() {
        const DataGame ordinary = Level("Easy/Level_1");
        const std::vector<int> open = OpenCells(ordinary);
        const int last = open.back();
        const std::vector<std::string> online = {"--loading-screen", "--remote-config", config_.Url()};
        return {
            {Script{}
                 .Wait(3)  // the loading screen
                 .Tap(kSkipTutorial)
                 .Wait(1.5)
                 .Solve(Level("Easy/Level_0"))
                 .CloseWhatTheWinBrought(3)
                 .NewEasyGame()
                 .Mistake(ordinary, open.front())
                 .Solve(ordinary, 1)
                 .Wait(70)
                 .Shot(Pic("ordinary-left"))
                 .Tap(kPause)
                 .Wait(1),
             "2027-01-04T18:00:00", online,
             [this] {
                 auto kv = Stored();
                 ASSERT_GE(kv->GetInt("PlayerLevel"), 15) << "the themes are open";
                 left_ = kv->GetFloat("GameTime");
                 EXPECT_GE(left_, 70);
                 EXPECT_EQ(kv->GetInt("CurrError"), 1);
                 EXPECT_EQ(kv->GetString("wasError"), "True");
                 EXPECT_EQ(kv->GetString("IsGameCompleate"), "False");
             }},
            {Script{}
                 .Wait(3)
                 .Tap(kThemesTile)
                 .Wait(0.5)
                 .Tap(kFirstSet)
                 .Wait(1.5)
                 .HintEveryCell()
                 .Wait(8)
                 .Key("Escape")  // the dialog's way back to the themes
                 .Wait(0.5)
                 .Key("Escape")  // the themes
                 .Wait(1)
                 .Shot(Pic("after-set")),
             "2027-01-04T18:30:00", online,
             [this] {
                 auto kv = Stored();
                 EXPECT_EQ(kv->GetInt("completedLevel[1]"), 1) << "the set's game was won";
                 EXPECT_EQ(kv->GetInt("EasyGameComplete"), 2);
                 // The ordinary game exactly as it was left.
                 EXPECT_EQ(kv->GetFloat("GameTime"), left_);
                 EXPECT_EQ(kv->GetInt("CurrError"), 1);
                 EXPECT_EQ(kv->GetString("wasError"), "True");
                 EXPECT_EQ(kv->GetString("IsGameCompleate"), "False");
                 EXPECT_EQ(kv->GetInt("GameMode"), 0);
             }},
            {Script{}
                 .Wait(3)
                 .Shot(Pic("ordinary-home"))
                 .Key("Return")  // Continue
                 .Shot(Pic("ordinary-resumed"))
                 .TapCell(last)
                 .Key(std::to_string(ordinary.blocks[std::size_t(last)].andNum))
                 .Wait(8),
             "2027-01-04T19:00:00", online,
             [this] {
                 // The clock and the mistakes as they were left.
                 EXPECT_LT(Differing(Pic("ordinary-left"), Pic("ordinary-resumed"), {0, 0, 1080, 200}), 0.001);
                 auto kv = Stored();
                 EXPECT_EQ(kv->GetInt("EasyGameComplete"), 3) << "the ordinary win is recorded";
                 EXPECT_EQ(Logged("GameComplete difficult"), 3);
                 StatisticsData stats = Statistics(*kv);
                 EXPECT_EQ(stats.Wons, 3);
                 EXPECT_EQ(stats.GamesWonWithoutMistakes, 2) << "the ordinary game had a mistake";
                 ASSERT_EQ(stats.Times.size(), 3u);
                 EXPECT_GE(stats.Times[2], static_cast<int>(left_)) << "solved on its own clock";
                 EXPECT_FLOAT_EQ(kv->GetFloat("HighScoreEasy"), float(*std::min_element(stats.Times.begin(), stats.Times.end())));
                 EXPECT_EQ(kv->GetInt("dailyLevelCompleate"), 3);
                 EXPECT_EQ(kv->GetInt("dailyLevelCompleateWithoutMistakes"), 2);
             }},
        };
    }

    // A first game won twelve seconds after midnight, with the task view hidden behind the board.
    std::vector<Step> PastMidnight() {
        const DataGame first = Level("Easy/Level_0");
        const int last = OpenCells(first).back();
        return {
            {Script{}
                 .Wait(1)
                 .Tap(kSkipTutorial)
                 .Wait(1.5)
                 .Solve(first, 1)
                 .Wait(100)
                 .TapCell(last)
                 .Key(std::to_string(first.blocks[std::size_t(last)].andNum))
                 .CloseWhatTheWinBrought(3)
                 .Wait(1)
                 .Shot(Pic("after-midnight")),
             "2027-01-04T23:58:30", {},
             [this] {
                 auto kv = Stored();
                 EXPECT_EQ(kv->GetInt("dailyLevelCompleate"), 1) << "today's win";
                 EXPECT_EQ(kv->GetInt("dailyLevelCompleateWithoutMistakes"), 1);
                 EXPECT_EQ(kv->GetString("PrevDay"), "2027-01-06 00:00:00");
                 EXPECT_EQ(kv->GetInt("DayInGame"), 2);
             }},
            {Script{}.Wait(2).Shot(Pic("next-morning")), "2027-01-05T08:00:00", {},
             [this] {
                 auto kv = Stored();
                 EXPECT_EQ(kv->GetInt("dailyLevelCompleate"), 1) << "the same day still";
                 EXPECT_EQ(kv->GetInt("DayInGame"), 2);
             }},
        };
    }

    GenerousConfig config_;
    float left_ = 0;
};

}  // namespace

TEST_F(Journeys, ANewPlayersFirstEveningEndsOnTheHomeScreenEveryTime) { Play(FirstEvening()); }

TEST_F(Journeys, AThemedSetsGameLeavesTheOrdinaryGameAsItWas) { Play(ASetBetween()); }

TEST_F(Journeys, AWinJustAfterMidnightCountsForTheNewDay) { Play(PastMidnight()); }

// Each journey once more, one of its starts killed at a random moment: the next start is
// playable, and no win was counted twice.
TEST_F(Journeys, AKillAtARandomMomentOfEachStartsAgainOnAPlayableScreen) {
    std::mt19937 random(20270104);
    const std::vector<std::pair<const char*, std::vector<Step>>> journeys = {
        {"first evening", FirstEvening()}, {"a set between", ASetBetween()}, {"past midnight", PastMidnight()}};
    for (const auto& [name, steps] : journeys) {
        SCOPED_TRACE(name);
        fs::remove_all(data_);
        std::size_t killed = std::uniform_int_distribution<std::size_t>(0, steps.size() - 1)(random);
        for (std::size_t k = 0; k < killed; ++k) ASSERT_NO_FATAL_FAILURE(Start(steps[k].script, steps[k].clock, steps[k].options));
        KeepForTheKill();
        ASSERT_NO_FATAL_FAILURE(StartAndKill(steps[killed].script, steps[killed].clock, random, steps[killed].options));
        ASSERT_NO_FATAL_FAILURE(ExpectAPlayableStart(steps[killed].clock));
        auto kv = Stored();
        int recorded = kv->GetInt("EasyGameComplete");
        EXPECT_LE(recorded, Logged("GameComplete difficult"));
        EXPECT_EQ(Statistics(*kv).Wons, recorded);
    }
}

// The first evening once in a real window, as a player with a mouse plays it: the win, every
// panel closed, the window closed; the next start waits on the home screen with its clock still.
TEST_F(Journey, TheFirstEveningInAWindow) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const DataGame first = Level("Easy/Level_0");
    std::string moves;
    for (int i : OpenCells(first))
        moves += "click " + std::to_string(kCellX[i % 9]) + " " + std::to_string(kCellY[i / 9]) + "; key " +
                 std::to_string(first.blocks[std::size_t(i)].andNum) + "\n";
    // Canvas places scale to the window's 450 x 800; SIGTERM is the window's close button.
    const std::string session =
        "#!/bin/sh\n"
        "start() { LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0 " SUDOKU_BINARY
        " --data-dir " + data_.string() + " --size 450x800 --clock $1 & pid=$!\n"
        "  for i in $(seq 100); do w=$(xdotool search --class com.example.Sudoku 2>/dev/null | head -1);\n"
        "    [ -n \"$w\" ] && break; sleep 0.1; done; sleep 3; }\n"
        "click() { xdotool mousemove --window $w $(($1 * 450 / 1080)) $(($2 * 450 / 1080)) click 1; sleep 0.05; }\n"
        "key() { xdotool key --window $w $1; sleep 0.05; }\n"
        "stop() { kill -TERM $pid; wait $pid; }\n"
        "start 2027-01-04T19:00:00\n"
        "click " + std::to_string(kSkipTutorial.x) + " " + std::to_string(kSkipTutorial.y) + "; sleep 1.5\n" + moves +
        "sleep 8; key Escape; sleep 0.5; key Escape; sleep 0.5; key Escape; sleep 5\n"
        "stop\n"
        "start 2027-01-04T19:10:00; sleep 3; stop\n";
    std::ofstream(dir_ / "session.sh") << session;
    std::string cmd = "SDL_RENDER_DRIVER=software xvfb-run -a -s '-screen 0 1280x1024x24' sh " + (dir_ / "session.sh").string() +
                      " >" + (dir_ / "session.out").string() + " 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    auto kv = Stored();
    EXPECT_EQ(kv->GetString("isFirstGame"), "False");
    EXPECT_EQ(kv->GetInt("EasyGameComplete"), 1);
    EXPECT_EQ(kv->GetFloat("GameTime", -1), 0) << "the solved board's clock never ran";
    EXPECT_EQ(kv->GetInt("isGamePause"), 1);
    EXPECT_EQ(Logged("GameComplete difficult"), 1);
    EXPECT_EQ(Logged("home screen shown"), 2);
}

// A puzzle of the player's own from the command line, three digits in, killed while its clock
// runs; the next start, without the puzzle on its command line, has it in front with its digits
// and the clock where the kill left it, and Continue carries it on.
TEST_F(Journey, APlayersOwnPuzzleFromTheCommandLineSurvivesAKill) {
    const DataGame level = Level("Medium/Level_0");
    std::string line;
    for (const DataBlock& b : level.blocks) line += b.canEdit ? '.' : static_cast<char>('0' + b.num);
    const std::vector<int> open = OpenCells(level);
    Script play;
    play.Wait(1.5);
    for (int k = 0; k < 3; ++k) play.TapCell(open[std::size_t(k)]).Key(std::to_string(level.blocks[std::size_t(open[std::size_t(k)])].andNum));
    play.Wait(3600);
    auto entered = [&](const DataGame& board) {
        for (int k = 0; k < 3; ++k) {
            const DataBlock& b = board.blocks[std::size_t(open[std::size_t(k)])];
            if (b.num != b.andNum) return false;
        }
        return true;
    };

    pid_t pid = Spawn(Arguments(play, "2027-01-04T19:00:00", {"--puzzle", line}));
    ASSERT_GT(pid, 0);
    {
        ChildProcess child(pid);
        // Killed once the digits are stored and the clock has run on a little.
        auto until = std::chrono::steady_clock::now() + 60s;
        bool stored = false;
        while (!stored && std::chrono::steady_clock::now() < until) {
            auto board = ParseBoard(StoredText(data_ / "save.db", "Custom_savedGame"));
            stored = board && board->blocks.size() == 81 && entered(*board);
            if (!stored) std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(stored) << "the digits never reached the store";
        std::this_thread::sleep_for(300ms);
    }
    float killedAt = 0;
    {
        auto kv = Stored();
        EXPECT_EQ(kv->GetString("gameInFront"), "custom");
        killedAt = kv->GetFloat("Custom_GameTime", -1);
        EXPECT_GE(killedAt, 3) << "the clock ran while the digits went in";
    }

    ASSERT_NO_FATAL_FAILURE(Start(Script{}.Wait(2).Key("Return").Wait(5), "2027-01-04T19:30:00"));
    auto kv = Stored();
    EXPECT_EQ(kv->GetString("gameInFront"), "custom");
    auto board = ParseBoard(kv->GetString("Custom_savedGame"));
    ASSERT_TRUE(board);
    EXPECT_TRUE(entered(*board));
    for (int c = 0; c < 81; ++c) EXPECT_EQ(board->blocks[std::size_t(c)].canEdit, level.blocks[std::size_t(c)].canEdit) << c;
    EXPECT_GE(kv->GetFloat("Custom_GameTime", -1), killedAt + 4) << "Continue carried the clock on from where it was";
    EXPECT_FALSE(kv->HasKey("savedGame")) << "no ordinary game was made up meanwhile";

    // Won on the next start: the win lands in its own row and nowhere else, and stays there.
    Script finish;
    finish.Wait(2).Key("Return").Wait(1);
    for (std::size_t k = 3; k < open.size(); ++k) finish.TapCell(open[k]).Key(std::to_string(level.blocks[std::size_t(open[k])].andNum));
    finish.Wait(8);
    for (int start = 0; start < 2; ++start) {
        ASSERT_NO_FATAL_FAILURE(Start(start == 0 ? finish : Script{}.Wait(3), start == 0 ? "2027-01-04T20:00:00" : "2027-01-05T09:00:00"));
        SCOPED_TRACE(start == 0 ? "the start that wins it" : "the next morning");
        auto after = Stored();
        EXPECT_EQ(after->GetInt("CustomWins", 0), 1);
        EXPECT_LT(after->GetFloat("HighScoreCustom", 1e9f), 1e9f) << "its best time is kept";
        EXPECT_EQ(after->GetInt("PlayerExperience", 0), 0);
        EXPECT_EQ(after->GetInt("dailyLevelCompleate", 0), 0);
        EXPECT_EQ(after->GetInt("NormalGameComplete", 0), 0);
        EXPECT_EQ(Statistics(*after).Wons, 0);
    }
}
