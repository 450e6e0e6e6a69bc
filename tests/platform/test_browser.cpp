/*
 * Checks which addresses may go to the system opener and how that opener is run. The first test
 * asks the static address check alone; the other two go through DesktopBrowser::Open, which
 * reports success as a bool. Since the opener is a separate process, the test of its argument
 * polls for a file the script leaves behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/desktop/DesktopBrowser.h"
#include "platform/Log.h"

using engine::Browser;

TEST(Browser, OnlyPlainAddressesAreHandedOn) {
    struct Case {
        const char* url;
        bool ok;
    };
    // A scheme must start with a letter, hold no space and be followed by some address; a space or
    // newline later on also refuses it. Shell characters such as ; and $( are accepted, since the
    // address is passed as a plain argument.
    for (Case c : {Case{"https://example.com/sudoku", true}, Case{"market://details?id=app", true},
                   Case{"http://x.y/a;b&c=$(d)", true}, Case{"", false}, Case{"example.com", false},
                   Case{"-https://x", false}, Case{"https://", false}, Case{"https://a b", false},
                   Case{"https://a\nb", false}, Case{"://x", false}, Case{"1http://x", false},
                   Case{"java script://x", false}}) {
        EXPECT_EQ(Browser::IsOpenableUrl(c.url), c.ok) << c.url;
    }
}

// The opener gets the address as one argument of its own: no shell ever sees it.
TEST(Browser, DesktopOpenerReceivesTheAddressAsItsOnlyArgument) {
    auto dir = std::filesystem::temp_directory_path() / ("sudoku-browser-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto script = dir / "opener.sh";
    auto out = dir / "args.txt";
    {
        std::ofstream s(script);
        // The script writes to a .tmp name and then renames it, because the polling loop below
        // looks for existence alone and could otherwise read a half-written file.
        s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\nmv '" << out.string()
          << ".tmp' '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string url = "https://example.com/a;touch%20x&b=$(id)'\"";
    engine::DesktopBrowser browser(script.string());
    ASSERT_TRUE(browser.Open(url));
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    std::filesystem::remove_all(dir);
}

TEST(Browser, RefusedOrMissingOpenerIsLoggedAndReportsFalse) {
    engine::LogCapture log;
    engine::DesktopBrowser missing("/nonexistent/opener");
    EXPECT_FALSE(missing.Open("https://example.com"));
    EXPECT_TRUE(log.ContainsError("could not start"));
    // This program exists, so the false result comes from the address and not from a failed start.
    engine::DesktopBrowser browser("/bin/true");
    EXPECT_FALSE(browser.Open("--help"));
    EXPECT_TRUE(log.ContainsError("refused"));
}
