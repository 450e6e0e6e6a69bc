#pragma once

// The weekly tournament as far as the board uses it; filled in when that feature lands.
class WeeklyTournaments {
public:
    // The tournament kind: 0 ordinary game, 1 daily, 2 weekly. Stored, so a tournament game is
    // still one after a restart.
    static int isTournamentGame();
    static void SetisTournamentGame(int kind);

    static inline int Score = 0;
    static inline int PenaltyHint = 0;
    static inline int PenaltyError = 0;
    static inline int PenaltyTime = 0;

    static void EndTourGame();
    static void LostTourGame();
};
