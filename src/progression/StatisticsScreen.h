#pragma once

#include <array>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Widgets.h"

namespace engine {
class Node;
}
class Statistics;

// The statistics page: it shows the record of Statistics, refreshed every time it is shown and
// whenever the record changes.
class StatisticsScreen : public engine::Behaviour {
public:
    static inline StatisticsScreen* instance = nullptr;
    // Raised each time the screen is shown.
    static inline engine::Event<> opened;

    engine::Node* page = nullptr;
    Statistics* statistics = nullptr;

    engine::Text* _gamesPlayed = nullptr;
    engine::Text* _gamesPlayedWithoutMistakes = nullptr;
    engine::Text* _gamesWon = nullptr;
    engine::Text* _winLoss = nullptr;
    engine::Text* _weeklyWinLoss = nullptr;
    engine::Text* _bestTime = nullptr;
    engine::Text* _averageTime = nullptr;
    engine::Text* _series = nullptr;
    engine::Text* _bestSeries = nullptr;
    // Per difficulty, Easy to Expert, then the player's own puzzles: the wins and the best time.
    std::array<engine::Text*, 5> _winsByDifficulty{};
    std::array<engine::Text*, 5> _bestByDifficulty{};

    void Awake() override;
    ~StatisticsScreen() override;
    void OnEnable() override;
    // Opens the page as a panel over the menu.
    void Show();
    void Open();
    // Hides the page; play resumes when nothing else covers the board.
    void Close();
    // The figures of the record into the texts.
    void Draw();

    // "mm:ss" of the hour; whole hours and fractions of a second are dropped.
    static std::string ClockText(double seconds);
    // The share as a whole percentage in the current language's number format: "67%", "67 %".
    static std::string PercentText(float ratio);

private:
    engine::Subscription onChanged_;
};

// Builds the always-present statistics object under parent (its record must see every trip to
// the background) with its page, hidden, as a child.
Statistics* BuildStatisticsScreen(engine::Node* parent, StatisticsScreen** screenOut = nullptr);
