#pragma once

// The daily tournament as far as the board uses it; filled in when that feature lands.
class DailyTournaments {
public:
    // The running score of a daily game and what each event costs.
    static inline int Score = 0;
    static inline int PenaltyHint = 0;
    static inline int PenaltyError = 0;
    static inline int PenaltyTime = 0;

    // Records a solved daily game.
    static void EndTourGame();
    // Gives up the daily game in progress.
    static void LostTourGame();
};
