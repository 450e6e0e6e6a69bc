#pragma once

#include <string>

#include "online/ServerRecords.h"
#include "online/TournamentScore.h"
#include "online/TournamentView.h"
#include "online/TournamentDates.h"
#include "platform/Calendar.h"

// The daily tournament: one shared puzzle a server day, a score that starts high and loses points
// for conflicting digits, hints and seconds, and the day's top ten.
class DailyTournaments : public TournamentView {
public:
    static constexpr int kKind = 1;
    static inline DailyTournaments* instance = nullptr;

    // Day number of the tournament last joined.
    static inline int lastTournament = 0;
    // The running score of the daily game in progress.
    static inline TournamentScore Score{"Score"};
    static inline int MaxScore = 0;
    static inline int PenaltyHint = 0;
    static inline int PenaltyError = 0;
    static inline int PenaltyTime = 0;
    static inline int diffTour = 0;
    static inline int levelTour = 0;
    // Set once this run has the settings of the game in progress: a game started in it, or the
    // settings read again on the first resume after a restart.
    static inline bool restored = false;

    // The day the daily game in progress belongs to, stored when it starts, so a finish after a
    // restart (before any list has loaded) still records it for that day.
    static constexpr const char* kGameDayKey = "tournamentDay";

    ~DailyTournaments() override;
    void Awake() override;

    // The start control.
    static void TournamentGameStart();
    static void EndTourGame();
    static void LostTourGame();

    // Today's puzzle: the same difficulty and level for everyone, from the date.
    static void ChoosePuzzles(const engine::DateTime& t);
    bool Playable() const override;
    int Kind() const override { return kKind; }
    bool JoinedIsCurrent() const override;
    long long SecondsLeft(const engine::DateTime& now) const override { return engine::SecondsToNextMidnight(now); }

    // Starts today's game, giving up another tournament's game in progress.
    static void StartToday();
};
