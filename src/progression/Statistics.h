#pragma once

#include <string>

#include "platform/Event.h"
#include "platform/StateRegistry.h"
#include "progression/StatisticsData.h"

// Owns the statistics record: loaded when the scene starts, written back when the app goes to the
// background or quits (and after every win, so a killed app keeps it). Its screen shows it.
class Statistics {
public:
    static inline Statistics* Instance = nullptr;
    static constexpr const char* kKey = "STATISTICS";
    // Where an undecodable record is kept instead of being overwritten, under this name and the
    // time it was found.
    static constexpr const char* kBackupKey = "STATISTICS_corrupt";
    // The player's own puzzles won: their own row, kept out of the record's counts, times and
    // series, which are the game's puzzles.
    static constexpr const char* kCustomWinsKey = "CustomWins";
    // Raised when the record changed: read, a win recorded, the best series raised.
    static inline engine::Event<> changed;

    ::StatisticsData StatisticsData;

    // The first one made is the live one; it records the wins the play core announces.
    Statistics();
    ~Statistics();
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    void Start();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // The statistics step of a won game: its time, the series, the counts.
    void RecordWin(float gameTime, bool wasError);
    static int CustomWins();
    void RecordCustomWin();
    // The record as its screen shows it: the best series catches up with the current one.
    void UpdateStatistics();
    void LoadStatistics();

private:
    // The stored record into StatisticsData; false, with the reason, when it cannot be read.
    bool ReadRecord(std::string& why);
    void SaveStatistics();
    bool loaded_ = false;
    engine::ScopedReset afterWipe_;
    engine::Subscription onSolved_;
};
