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
    EXPECT_EQ(log.Lines()[1], (engine::LogLine{true, "Request failed: /getTop"}));
    EXPECT_TRUE(log.Contains("getTop"));
    EXPECT_TRUE(log.ContainsError("failed"));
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
            threads.emplace_back([t] {
                for (int i = 0; i < 50; ++i) engine::Log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
            });
        }
        for (auto& th : threads) th.join();
        engine::Log::Error("last");
        engine::Log::SetFile("");
        EXPECT_EQ(quiet.Lines().size(), 201u);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 201u);
    EXPECT_NE(lines.back().find("error: last"), std::string::npos);
    EXPECT_NE(lines.front().find(" line "), std::string::npos);
}
