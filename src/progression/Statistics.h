#pragma once

#include <array>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Event.h"
#include "platform/StateRegistry.h"
#include "progression/StatisticsData.h"

namespace engine {
class Text;
}

// Owns the statistics record: loaded when it starts, written back when the app goes to the
// background or quits (and after every win, so a killed app keeps it), shown on its screen.
class Statistics : public engine::Behaviour {
public:
    static inline Statistics* Instance = nullptr;
    static constexpr const char* kKey = "STATISTICS";
    // Where an undecodable record is kept instead of being overwritten, under this name and the
    // time it was found.
    static constexpr const char* kBackupKey = "STATISTICS_corrupt";

    ::StatisticsData StatisticsData;

    engine::Text* _gamesPlayed = nullptr;
    engine::Text* _gamesPlayedWithoutMistakes = nullptr;
    engine::Text* _gamesWon = nullptr;
    engine::Text* _winLoss = nullptr;
    engine::Text* _weeklyWinLoss = nullptr;
    engine::Text* _bestTime = nullptr;
    engine::Text* _averageTime = nullptr;
    engine::Text* _series = nullptr;
    engine::Text* _bestSeries = nullptr;
    // Per difficulty, Easy to Expert: the wins and the best time.
    std::array<engine::Text*, 4> _winsByDifficulty{};
    std::array<engine::Text*, 4> _bestByDifficulty{};

    void Awake() override;
    void Start() override;
    ~Statistics() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // The statistics step of a won game: its time, the series, the counts.
    void RecordWin(float gameTime, bool wasError);
    void UpdateStatistics();
    void LoadStatistics();

    // "mm:ss" of the hour; whole hours and fractions of a second are dropped.
    static std::string ClockText(double seconds);
    // The share as a whole percentage in the current language's number format: "67%", "67 %".
    static std::string PercentText(float ratio);

private:
    void SaveStatistics();
    bool loaded_ = false;
    engine::ScopedReset afterWipe_;
    engine::Subscription onSolved_;
};
