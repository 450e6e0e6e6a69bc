// SDL's clipboard through a real X server: the outer test starts Xvfb and runs the inner one in it.

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FrontendTest.h"
#include "platform/sdl/SdlClipboard.h"

namespace {
// The outer test sets this variable for its child process only, so an ordinary run of the test
// program skips the inner test.
constexpr const char* kUnderX = "SUDOKU_CLIPBOARD_UNDER_X";
}

TEST(SdlClipboard, InsideTheXServerOfTheTestBelow) {
    if (!std::getenv(kUnderX)) GTEST_SKIP() << "runs under the Xvfb that SdlClipboard.RoundTripsTextThroughX starts";
    // SDL picks its video driver during SDL_Init, so the hint has to come first.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    engine::SdlClipboard clipboard;
    EXPECT_FALSE(clipboard.ReadText()) << "a new X server's clipboard holds nothing";
    // The second text has bytes outside ASCII and a newline at its end, and must replace the
    // first.
    for (const std::string text : {"4.....8.5.3..........7......2.....6.....8.4......1.......6.3.7.5..2.....1.4......",
                                   "\xD0\x9B\xD1\x91\xD0\xB3\xD0\xBA\xD0\xB8\xD0\xB9 \xC2\xB7 #0\n"}) {
        ASSERT_TRUE(clipboard.WriteText(text));
        EXPECT_EQ(clipboard.ReadText(), text);
    }
    SDL_Quit();
}

TEST(SdlClipboard, RoundTripsTextThroughX) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    fronttest::TempDir dir;
    // The link leads to the running test program, so the child is the same build.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string out = dir / "out.txt";
    std::string cmd = std::string(kUnderX) + "=1 LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS
                      "/../tests/lsan.supp:print_suppressions=0 xvfb-run -a '" + self +
                      "' --gtest_filter=SdlClipboard.InsideTheXServerOfTheTestBelow >'" + out + "' 2>&1";
    int raw = std::system(cmd.c_str());
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // std::system returns a wait status, not an exit code, hence the two macros.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << text.str();
    // A skipped test also ends with exit code 0, so the output must say that one test really
    // passed.
    EXPECT_NE(text.str().find("[  PASSED  ] 1 test."), std::string::npos) << text.str();
}
