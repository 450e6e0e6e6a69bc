#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "FrontendTest.h"
#include "platform/desktop/SqliteStore.h"
#include "platform/sdl/Frontend.h"
#include "platform/sdl/Offscreen.h"

using fronttest::TempDir;

namespace {

struct Result {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with arguments (paths without blanks); `prefix` goes before the program. Under
// the sanitizers the child reads the project's leak suppressions for system libraries.
Result RunGame(const TempDir& dir, const std::string& args, const std::string& prefix = "") {
    std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    std::string cmd = "LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0 " + prefix +
                      SUDOKU_BINARY " " + args + " >" + out + " 2>" + err;
    int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

}  // namespace

TEST(Program, ScreenshotOfTheHomeSceneIsNotBlank) {
    TempDir dir;
    Result r = RunGame(dir, "--screenshot " + (dir / "home.png") + " --after 1 --data-dir " + (dir / "data"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto pic = engine::LoadPicture(dir / "home.png");
    ASSERT_TRUE(pic) << "no PNG written";
    EXPECT_EQ(pic->width, 540);
    EXPECT_EQ(pic->height, 960);
    EXPECT_GT(pic->DistinctColors(), 8u) << "the home scene draws something";
}

TEST(Program, OffscreenRunsKeepDataOnlyWhereTheyAreTold) {
    TempDir dir;
    // Without --data-dir a screenshot run must not create or touch the player's data folder.
    Result look = RunGame(dir, "--screenshot " + (dir / "look.png"),
                          "env -u SUDOKU_DATA_DIR -u XDG_DATA_HOME HOME=" + dir.Path().string() + " ");
    ASSERT_EQ(look.status, 0) << look.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / ".local")) << "nothing written under HOME";

    Result kept = RunGame(dir, "--screenshot " + (dir / "kept.png") + " --data-dir " + (dir / "data"));
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "save.db"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "sudoku.log"));
}

TEST(Program, SizeSetsTheScreenshotSize) {
    TempDir dir;
    Result r = RunGame(dir, "--screenshot " + (dir / "wide.png") + " --size 400x300 --data-dir " + (dir / "data"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto pic = engine::LoadPicture(dir / "wide.png");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width, 400);
    EXPECT_EQ(pic->height, 300);
}

TEST(Program, MissingAssetsExitWithStatusTwoAndNameTheAsset) {
    TempDir dir;
    Result r = RunGame(dir, "--assets /nonexistent --screenshot " + (dir / "x.png") + " --data-dir " + (dir / "data"));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("sudoku: missing asset: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/nonexistent"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
}

TEST(Program, ScriptReplaysAndSavesItsShots) {
    TempDir dir;
    std::string script = dir / "play.txt";
    WriteFile(script, "# look, tap, look again\n"
                      "wait 0.5\n"
                      "shot " + (dir / "first.png") + "\n"
                      "tap 540 960\n"
                      "drag 100 1500 900 1500 0.2\n"
                      "key Escape\n"
                      "shot " + (dir / "second.png") + "\n"
                      "quit\n");
    Result r = RunGame(dir, "--script " + script + " --data-dir " + (dir / "data"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(engine::LoadPicture(dir / "first.png"));
    EXPECT_TRUE(engine::LoadPicture(dir / "second.png"));
}

TEST(Program, BadScriptStopsBeforeRunningAndNamesTheLine) {
    TempDir dir;
    std::string script = dir / "bad.txt";
    WriteFile(script, "shot " + (dir / "never.png") + "\nwait 1\ntap 10\n");
    Result r = RunGame(dir, "--script " + script + " --data-dir " + (dir / "data"));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "never.png")) << "no step of a bad script runs";

    // A script that cannot be read, a folder among them, runs nothing and fails.
    std::filesystem::create_directories(dir / "folder");
    for (const std::string& unreadable : {dir / "absent.txt", dir / "folder"}) {
        Result r = RunGame(dir, "--script " + unreadable + " --screenshot " + (dir / "never.png"));
        EXPECT_EQ(r.status, 1) << unreadable;
        EXPECT_NE(r.err.find("sudoku: cannot read script " + unreadable), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
    }
}

TEST(Program, ASecondGameOnTheSameDataFolderLeavesWithoutWritingAnything) {
    TempDir dir;
    std::string data = dir / "data";
    std::string lock = data + "/sudoku.lock";
    auto held = [&] {
        int fd = open(lock.c_str(), O_RDONLY);
        if (fd < 0) return false;
        bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0;
        close(fd);
        return taken;
    };
    auto refused = [&](const char* what) {
        Result r = RunGame(dir, "--screenshot " + (dir / "second.png") + " --data-dir " + data);
        EXPECT_EQ(r.status, 3) << what;
        EXPECT_NE(r.err.find("sudoku: the game is already running on the data folder " + data), std::string::npos)
            << what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "second.png")) << what;
    };

    // A running game holds its data folder from start to end.
    WriteFile(dir / "long.txt", "wait 3600\nquit\n");
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        execl(SUDOKU_BINARY, SUDOKU_BINARY, "--script", (dir / "long.txt").c_str(), "--data-dir", data.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ChildProcess reap(first);
    for (int i = 0; i < 1000 && !held(); ++i) usleep(10000);
    ASSERT_TRUE(held()) << "the first game never took the data folder";
    refused("beside a running game");
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
    reap.Release();
    EXPECT_FALSE(held()) << "a killed game lets the folder go";

    // Refused before anything is written: not the store, not the log.
    auto files = [&] {
        std::string all;
        for (auto& e : std::filesystem::directory_iterator(data)) all += e.path().filename().string() + Slurp(e.path());
        return all;
    };
    int fd = open(lock.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    std::string before = files();
    refused("beside a holder of the lock");
    EXPECT_EQ(files(), before);
    close(fd);

    Result free = RunGame(dir, "--screenshot " + (dir / "third.png") + " --data-dir " + data);
    EXPECT_EQ(free.status, 0) << free.err;
}

// A lock file that cannot be opened (here a symlink loop, which even root cannot open) leaves the
// game unable to tell whether another one uses the folder: it plays, says so, and writes nothing
// there but its log.
TEST(Program, AFolderThatCannotBeLockedRunsReadOnlyAndSaysSo) {
    TempDir dir;
    std::string data = dir / "data";
    Result first = RunGame(dir, "--screenshot " + (dir / "first.png") + " --data-dir " + data);
    ASSERT_EQ(first.status, 0) << first.err;
    std::filesystem::remove(data + "/sudoku.lock");
    std::filesystem::create_symlink("sudoku.lock", data + "/sudoku.lock");
    // The shared-memory index of the WAL is SQLite's own, which any reader may touch.
    auto files = [&] {
        std::string all;
        for (auto& e : std::filesystem::directory_iterator(data)) {
            std::string name = e.path().filename().string();
            if (name == "sudoku.log" || name == "save.db-shm") continue;
            all += name + (e.is_symlink() ? "@ " : " " + std::to_string(std::hash<std::string>{}(Slurp(e.path()))) + " ");
        }
        return all;
    };
    std::string before = files();
    // Through the tutorial into the first game, whose board and clock a normal run saves.
    WriteFile(dir / "play.txt", "wait 1.5\nkey Return\nwait 1\nkey Return\nwait 1\nkey Return\nwait 3\nquit\n");
    Result r = RunGame(dir, "--script " + (dir / "play.txt") + " --data-dir " + data);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string said = "Cannot lock the data folder (" + data + "/sudoku.lock: ";
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("running read-only: nothing is saved in this run"), std::string::npos) << r.err;
    EXPECT_NE(Slurp(data + "/sudoku.log").find(said), std::string::npos);
    EXPECT_EQ(files(), before);
}

TEST(Program, HelpAndBadOptions) {
    TempDir dir;
    Result help = RunGame(dir, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);
    Result bad = RunGame(dir, "--frobnicate");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("unknown option '--frobnicate'"), std::string::npos) << bad.err;
}

TEST(Program, PrintWritesThePdfOfLevelsWithoutAWindow) {
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "poppler-utils is not installed";
    TempDir dir;
    Result r = RunGame(dir, "--print Hard 5 " + (dir / "hard.pdf") + " --level 100 --lang ru");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("levels 100 to 104 on 1 page"), std::string::npos) << r.out;
    ASSERT_EQ(std::system(("pdftotext -layout " + (dir / "hard.pdf") + " " + (dir / "hard.txt")).c_str()), 0);
    std::string text = Slurp(dir / "hard.txt");
    // Each board's caption: "Hard" in Russian, and the level's number.
    const std::string hard = "\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB6\xD0\xBD\xD1\x8B\xD0\xB9";
    int captions = 0;
    for (size_t at = text.find(hard); at != std::string::npos; at = text.find(hard, at + 1)) ++captions;
    EXPECT_EQ(captions, 5) << text;
    for (int level = 100; level <= 104; ++level) EXPECT_NE(text.find("#" + std::to_string(level)), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data")) << "a print run keeps no data";

    struct Case {
        std::string args;
        std::string error;
    };
    for (const Case& c : {Case{"--print expert 3 " + (dir / "x.pdf") + " --level 798", "there is no Expert level 800"},
                          Case{"--print hard 3 " + (dir / "no/x.pdf"), "cannot write " + (dir / "no/x.pdf")}}) {
        Result bad = RunGame(dir, c.args);
        EXPECT_EQ(bad.status, 1) << c.args;
        EXPECT_NE(bad.err.find("sudoku: --print: " + c.error), std::string::npos) << bad.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "x.pdf"));
    }
}

TEST(Program, APuzzleLineThatIsNoPuzzleStopsTheStartWithWhatIsWrong) {
    TempDir dir;
    Result r = RunGame(dir, "--puzzle 53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..7 "
                            "--data-dir " + (dir / "data"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sudoku: --puzzle: the puzzle has 80 cells, not 81"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "data")) << "refused before anything is written";
}

TEST(Program, WindowOpensDrawsAndClosesCleanlyUnderXvfb) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    // The software renderer needs no GL driver; SIGTERM asks SDL to quit like the close button.
    Result r = RunGame(dir, "--print-startup --data-dir " + (dir / "data"),
                   "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 xvfb-run -a -s '-screen 0 600x900x24' "
                   "timeout --preserve-status -s TERM 4 ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("startup: first frame presented after"), std::string::npos) << r.out << r.err;
    // The loading screen gave way to the home screen, and the terminal stayed quiet meanwhile.
    EXPECT_NE(r.out.find("startup: home screen shown after"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.err.find("Remote config error"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "save.db"));
    std::string log = Slurp(dir / "data/sudoku.log");
    EXPECT_NE(log.find("first frame presented"), std::string::npos) << log;
}

namespace {

bool HaveXvfbAndXdotool() {
    return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") == 0;
}

// Runs a shell session on a 1280x1024 Xvfb screen. In it, `start DIR` launches the game on that
// data folder and waits for its window ($w, the game's $pid). No window manager runs under Xvfb,
// so windows stand exactly where and as large as asked.
Result RunWindowSession(const TempDir& dir, const std::string& session) {
    std::string script = dir / "session.sh";
    WriteFile(script,
              "#!/bin/sh\n"
              "start() { LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0 "
              SUDOKU_BINARY " --data-dir $1 & pid=$!;\n"
              "  for i in $(seq 50); do w=$(xdotool search --class com.example.Sudoku 2>/dev/null | head -1);\n"
              "    [ -n \"$w\" ] && break; sleep 0.1; done; }\n" +
                  session);
    std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    int raw = std::system(("SDL_RENDER_DRIVER=software xvfb-run -a -s '-screen 0 1280x1024x24' sh " + script + " >" + out +
                           " 2>" + err).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128, Slurp(out), Slurp(err)};
}

}  // namespace

TEST(Program, TheWindowOpensWhereItWasLastClosed) {
    if (!HaveXvfbAndXdotool()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    // Twice: the first run moves and resizes its window as a player would; the second reports
    // where it opened.
    const std::string data = dir / "data";
    Result r = RunWindowSession(
        dir, "start " + data + "; xdotool windowmove $w 130 70; xdotool windowsize $w 380 690; sleep 0.5; kill -TERM $pid; wait $pid\n" +
                 "start " + data + "; sleep 0.3; xdotool getwindowgeometry $w; kill -TERM $pid; wait $pid\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Position: 130,70"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("Geometry: 380x690"), std::string::npos) << r.out << r.err;
    EXPECT_NE(Slurp(dir / "data/window.json").find("\"width\":380"), std::string::npos);
}

TEST(Window, TheFirstSizeComesFromTheDisplayInTheShapeOfTheLastWindow) {
    struct Case {
        const char* what;
        int usableW, usableH;
        std::optional<double> lastShape;
        int w, h;
    };
    const Case cases[] = {
        {"across on a 5:4 display, no wider than 90% of it", 1280, 1024, std::nullopt, 1152, 720},
        {"across on a 16:9 display, 85% of its height", 1920, 1050, std::nullopt, 1428, 893},
        {"upright on an upright display", 1080, 1920, std::nullopt, 918, 1632},
        {"the last window was upright", 1280, 1024, 450.0 / 800, 490, 870},
        {"the last window was very wide", 1280, 1024, 2.0, 1152, 576},
    };
    for (const Case& c : cases) {
        engine::WindowSize got = engine::FirstWindowSize(c.usableW, c.usableH, c.lastShape);
        EXPECT_EQ(got.width, c.w) << c.what;
        EXPECT_EQ(got.height, c.h) << c.what;
    }
}

TEST(Program, TheFirstWindowFitsTheDisplayAndARememberedPlaceNoDisplayShowsKeepsItsShape) {
    if (!HaveXvfbAndXdotool()) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    TempDir dir;
    // A fresh data folder, then one whose window stood on a display that has gone. The usable
    // area is the whole screen.
    std::filesystem::create_directories(dir.Path() / "moved");
    WriteFile(dir / "moved/window.json", "{\"x\": 5000, \"y\": 40, \"width\": 450, \"height\": 800, \"maximized\": false}\n");
    const std::string look = "; sleep 0.3; xdotool getwindowgeometry $w; kill -TERM $pid; wait $pid\n";
    Result r = RunWindowSession(dir, "start " + (dir / "fresh") + look + "start " + (dir / "moved") + look);
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t first = r.out.find("Geometry: 1152x720");
    EXPECT_NE(first, std::string::npos) << "landscape, as wide as the display allows: " << r.out << r.err;
    EXPECT_NE(r.out.find("Geometry: 490x870", first == std::string::npos ? 0 : first), std::string::npos)
        << "upright, as the window last was: " << r.out << r.err;
}

// The input method opens only when the nickname field first takes the keyboard; what it composes
// still reaches the field: a dead key, a Compose sequence and a letter of another alphabet.
TEST(Program, ComposedTextReachesTheNicknameField) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 && "
                    "command -v sqlite3 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run, xdotool or sqlite3 is not installed";
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "data");
    // A returning player, so the home screen comes up with the tabs.
    ASSERT_EQ(std::system(("sqlite3 " + (dir / "data/save.db") +
                           " \"CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                           " INSERT INTO kv VALUES('isEnterFirst', 2, 'False'), ('isFirstGame', 2, 'False'),"
                           " ('ReviewIsNeed', 2, 'False');\"").c_str()),
              0);
    // The window opens at 450 x 800, the canvas scaled by 450/1080: the tournaments tab, the
    // pencil beside the name, the field; the keys; Save.
    std::string script = dir / "session.sh";
    WriteFile(script,
              "#!/bin/sh\n"
              "LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0 LANG=C.UTF-8 "
              SUDOKU_BINARY " --size 450x800 --data-dir " + (dir / "data") + " & pid=$!\n"
              "for i in $(seq 100); do w=$(xdotool search --class com.example.Sudoku 2>/dev/null | head -1);\n"
              "  [ -n \"$w\" ] && break; sleep 0.1; done\n"
              "tap() { xdotool mousemove --window $w $(($1 * 450 / 1080)) $(($2 * 800 / 1920)) click 1; sleep $3; }\n"
              "sleep 2; tap 900 1830 3; tap 950 275 1; tap 540 840 1\n"
              "for i in 1 2 3 4 5 6; do xdotool key --window $w BackSpace; done; sleep 0.3\n"
              "for k in dead_acute e n Multi_key quotedbl u Cyrillic_de; do xdotool key $k; sleep 0.1; done\n"
              "sleep 0.5; tap 747 1040 1; kill -TERM $pid; wait $pid\n");
    std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    int raw = std::system(("SDL_RENDER_DRIVER=software xvfb-run -a -s '-screen 0 1280x1024x24' sh " + script + " >" + out +
                           " 2>" + err).c_str());
    ASSERT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : 128, 0) << Slurp(err);
    auto store = engine::OpenStoreFile(dir / "data/save.db");
    EXPECT_EQ(store->GetString("PlayerNickname"), "\xC3\xA9n\xC3\xBC\xD0\xB4") << "énüд; " << Slurp(err);
}

namespace {

// The game's own level file: the solution of every open cell, and which cells are open.
struct Level {
    std::array<int, 81> solution{};
    std::array<bool, 81> open{};
};

Level ReadLevel(const std::string& path) {
    Level level;
    std::string text = Slurp(path);
    // {"num": n, "canEdit": b, "andNum": d, ...} for each cell in order.
    std::size_t at = 0;
    for (int i = 0; i < 81; ++i) {
        at = text.find("\"canEdit\"", at);
        level.open[i] = text.compare(text.find(':', at) + 1, 5, " true") == 0 ||
                        text.compare(text.find(':', at) + 1, 4, "true") == 0;
        at = text.find("\"andNum\"", at);
        level.solution[i] = std::stoi(text.substr(text.find(':', at) + 1));
    }
    return level;
}

// Arrow steps from one cell to another, then the digit.
void Walk(std::ostringstream& script, int& at, int to) {
    for (int r = at / 9; r < to / 9; ++r) script << "key Down\n";
    for (int r = at / 9; r > to / 9; --r) script << "key Up\n";
    for (int c = at % 9; c < to % 9; ++c) script << "key Right\n";
    for (int c = at % 9; c > to % 9; --c) script << "key Left\n";
    at = to;
}

}  // namespace

TEST(Program, AKeyboardAlonePlaysFromAFreshInstallThroughAWinARestartAndTheSettings) {
    TempDir dir;
    const Level first = ReadLevel(SUDOKU_ASSETS "/levels/Easy/Level_0.json");
    const Level second = ReadLevel(SUDOKU_ASSETS "/levels/Easy/Level_1.json");
    std::ostringstream s;
    // The tutorial opens by itself; Return presses each page's button, the last one starts the
    // first game.
    s << "wait 1.5\nkey Return\nwait 1\nkey Return\nwait 1\nkey Return\nwait 2\n";
    // To the top-left cell whatever is selected, then every open cell's solution digit.
    for (int k = 0; k < 8; ++k) s << "key Up\nkey Left\n";
    int at = 0;
    for (int i = 0; i < 81; ++i) {
        if (!first.open[i]) continue;
        Walk(s, at, i);
        s << "key " << first.solution[i] << "\n";
    }
    // The review panel over the first win's dialog: Escape says not now. The win's dialog:
    // Continue; the new level's notice: Great; then New game, Tab twice to Easy.
    s << "wait 2\nkey Escape\nwait 0.5\nkey Return\nwait 1.5\nkey Return\nwait 0.5\nkey Return\nwait 0.5\nkey Tab\nkey Tab\nkey Return\nwait 1.5\n";
    // One digit in the second game, then five seconds of play.
    int open = 0;
    while (!second.open[open]) ++open;
    s << "key Up\n";  // selects the top-left cell
    at = 0;
    Walk(s, at, open);
    s << "key " << second.solution[open] << "\nwait 5\n";
    // Tab to the pause button, the home screen's Restart beside Continue, and yes.
    s << "key Tab\nkey Return\nwait 0.5\nkey Tab\nkey Return\nwait 0.5\nkey Return\nwait 1.5\n";
    // Back home, up to the settings, Tab to the sound switch and off; Escape goes back home.
    s << "key Tab\nkey Return\nwait 0.5\nkey Up\nkey Up\nkey Return\nwait 0.5\nkey Tab\nkey Return\nkey Escape\nwait 0.5\n";
    s << "shot " << (dir / "home.png") << "\nquit\n";
    WriteFile(dir / "keys.script", s.str());
    ASSERT_EQ(s.str().find("tap"), std::string::npos);

    Result r = RunGame(dir, "--script " + (dir / "keys.script") + " --data-dir " + (dir / "data"));
    ASSERT_EQ(r.status, 0) << r.err;
    auto store = engine::OpenStoreFile(dir / "data/save.db");
    EXPECT_EQ(store->GetString("isEnterFirst"), "False") << "the tutorial was completed";
    EXPECT_EQ(store->GetString("isFirstGame"), "False") << "the first game was won";
    EXPECT_NE(store->GetString("STATISTICS").find("\"Wons\":1"), std::string::npos) << store->GetString("STATISTICS");
    EXPECT_EQ(store->GetInt("LastLoaded_Easy", -1), 1) << "the second game is Easy level 1";
    // The restart took the second game's digit back off the board.
    EXPECT_EQ(store->GetString("savedGame").find("\"num\":" + std::to_string(second.solution[open]) + ",\"canEdit\":true"),
              std::string::npos);
    EXPECT_LT(store->GetFloat("GameTime", 99), 3.0f) << "the clock started again";
    EXPECT_EQ(store->GetInt("isSound", 1), 0) << "the sound switch was turned off";
    EXPECT_TRUE(std::filesystem::exists(dir / "home.png"));
    // Escape from the settings went back to the home screen, not to the quit warning.
    EXPECT_EQ(r.err.find("Press back again"), std::string::npos);
}
