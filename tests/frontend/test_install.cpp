// `cmake --install` gives a desktop what it needs, and the installed game runs from anywhere.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FrontendTest.h"
#include "platform/sdl/Offscreen.h"

namespace fs = std::filesystem;
using fronttest::TempDir;

namespace {

// Runs the command through the system shell and returns its exit status. Anything that did not end
// by exiting, such as a child killed by a signal, becomes 128, so callers can treat every nonzero
// result as failure.
int Shell(const std::string& command) {
    int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string rather than an
// error, so a missing launcher shows up as failed searches below.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Install, TheInstalledGameHasItsLauncherIconAndMetadataAndFindsItsFiles) {
    TempDir dir;
    const fs::path prefix = dir.Path() / "prefix";
    const fs::path build = fs::path(SUDOKU_BINARY).parent_path();
    // An ASSERT, because every later check reads the installed tree. The single quotes keep paths
    // with blanks whole.
    ASSERT_EQ(Shell("cmake --install '" + build.string() + "' --prefix '" + prefix.string() + "' >'" + (dir / "install.log") +
                    "' 2>&1"),
              0)
        << Slurp(dir / "install.log");

    const fs::path share = prefix / "share";
    for (const char* file : {"applications/com.example.Sudoku.desktop", "metainfo/com.example.Sudoku.metainfo.xml",
                             "icons/hicolor/scalable/apps/com.example.Sudoku.svg",
                             "icons/hicolor/48x48/apps/com.example.Sudoku.png",
                             "icons/hicolor/256x256/apps/com.example.Sudoku.png", "sudoku/levels.pack",
                             "sudoku/strings/UI Text.json", "sudoku/pictures", "sudoku/Stickers"})
        EXPECT_TRUE(fs::exists(share / file)) << file;
    std::string launcher = Slurp(share / "applications/com.example.Sudoku.desktop");
    // The newlines on both sides pin the complete line: "TryExec=sudoku" or "Exec=sudoku --flag"
    // would not match.
    EXPECT_NE(launcher.find("\nExec=sudoku\n"), std::string::npos);
    EXPECT_NE(launcher.find("\nIcon=com.example.Sudoku\n"), std::string::npos);
    EXPECT_NE(launcher.find("\nStartupWMClass=com.example.Sudoku\n"), std::string::npos) << "the window's class";
    // The validators are optional tools, so each check runs only where its program is on the PATH.
    if (Shell("command -v desktop-file-validate >/dev/null") == 0)
        EXPECT_EQ(Shell("desktop-file-validate '" + (share / "applications/com.example.Sudoku.desktop").string() + "'"), 0);
    if (Shell("command -v appstreamcli >/dev/null") == 0)
        EXPECT_EQ(Shell("appstreamcli validate --no-net --pedantic '" +
                        (share / "metainfo/com.example.Sudoku.metainfo.xml").string() + "' >/dev/null"),
                  0);

    // From another folder, with neither --assets nor the source tree's environment, the installed
    // program draws the game: it found its files beside itself.
    const std::string shot = dir / "installed.png";
    // env -i empties the environment, so only the three variables set here reach the game.
    // SUDOKU_ASSETS is a string literal joined in at compile time, and it serves only to locate
    // the leak suppressions.
    std::string run = "cd / && env -i PATH=/usr/bin:/bin HOME='" + dir.Path().string() +
                      "' LSAN_OPTIONS=suppressions=" SUDOKU_ASSETS "/../tests/lsan.supp:print_suppressions=0 '" +
                      (prefix / "bin/sudoku").string() + "' --mode easy --level 0 --screenshot '" + shot +
                      "' --after 1 >'" + (dir / "run.log") + "' 2>&1";
    ASSERT_EQ(Shell(run), 0) << Slurp(dir / "run.log");
    EXPECT_TRUE(engine::LoadPicture(shot));
    EXPECT_EQ(Slurp(dir / "run.log"), "") << "a healthy install says nothing on the terminal";
}
