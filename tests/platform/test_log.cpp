/*
 * Sends log lines to memory, to a file and to a stream standing in for the terminal, and checks
 * what arrives in each. LogCapture collects lines while it is in scope, whereas SetFile and
 * SetTerminal redirect output until they are called again. Both settings are shared by the whole
 * program, so a test that changes them switches them off before it reads the results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/Log.h"

TEST(Log, CaptureRecordsPlainAndErrorLines) {
    engine::LogCapture log;
    engine::Log::Info("Day changed");
    engine::Log::Error("Request failed: /getTop");
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], (engine::LogLine{false, "Day changed"}));
    EXPECT_EQ(log.Lines()[1], (engine::LogLine{true, "Request failed: /getTop", engine::LogLevel::Error}));
    EXPECT_TRUE(log.Contains("getTop"));
    EXPECT_TRUE(log.ContainsError("failed"));
    // "Day" does occur, but in a plain line, and ContainsError looks at error lines only.
    EXPECT_FALSE(log.ContainsError("Day"));
    EXPECT_FALSE(log.Contains("absent"));
}

TEST(Log, FileGetsLinesFromManyThreads) {
    auto path = std::filesystem::temp_directory_path() / ("sudoku-log-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(path);
    {
        engine::LogCapture quiet;
        engine::Log::SetFile(path.string());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // The thread number is captured by value, because the loop changes t while earlier
            // threads are still running.
            threads.emplace_back([t] {
                for (int i = 0; i < 50; ++i) engine::Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
            });
        }
        // Joining first makes "last" the final line of the file, which the check on lines.back()
        // relies on.
        for (auto& th : threads) th.join();
        engine::Log::Error("last");
        engine::Log::SetFile("");
        // Four threads with 50 lines each, plus "last", make 201.
        EXPECT_EQ(quiet.Lines().size(), 201u);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_NE(lines.back().find("error: last"), std::string::npos);
    // Any of the threads may write first, so only the part common to their lines is checked.
    EXPECT_NE(lines.front().find(" line "), std::string::npos);
}

// The terminal shows what the player should act on; the file keeps every line.
TEST(Log, TerminalShowsOnlyWarningsAndAlertsUnlessVerbose) {
    auto path = std::filesystem::temp_directory_path() / ("sudoku-log-levels-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(path);
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    engine::Log::SetTerminal(terminal);
    engine::Log::SetFile(path.string());
    // Error and Alert both carry the label "error:", but of the two only Alert reaches the
    // terminal. Error goes to the file alone unless verbose is on.
    auto write = [] {
        engine::Log::Info("plain");
        engine::Log::Error("Remote config error. offline");
        engine::Log::Warning("the remote configuration address does not answer");
        engine::Log::Alert("progress cannot be saved");
    };
    write();
    engine::Log::SetVerbose(true);
    engine::Log::Info("plain again");
    engine::Log::SetVerbose(false);
    engine::Log::SetFile("");
    // The stream must be detached before fclose, or a later log line would be written to a closed
    // FILE.
    engine::Log::SetTerminal(nullptr);

    // Writing left the position at the end of the stream; without going back, the loop would read
    // nothing.
    std::rewind(terminal);
    std::string shown;
    // The character is kept as an int so that EOF stays distinct from the byte 0xFF.
    for (int c; (c = std::fgetc(terminal)) != EOF;) shown += static_cast<char>(c);
    std::fclose(terminal);
    EXPECT_EQ(shown,
              "warning: the remote configuration address does not answer\n"
              "error: progress cannot be saved\n"
              "plain again\n");

    std::ifstream in(path);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    // The patterns begin with a space because a line in the file has something in front of its
    // label or text, unlike the terminal output above.
    for (const char* line : {" plain\n", " error: Remote config error. offline\n", " warning: the remote configuration",
                             " error: progress cannot be saved\n", " plain again\n"})
        EXPECT_NE(file.find(line), std::string::npos) << line;
}
