#pragma once

#include <array>
#include <functional>

#include "online/ServerRecords.h"
#include "online/TournamentScore.h"
#include "online/TournamentView.h"
#include "online/TournamentDates.h"
#include "platform/Calendar.h"

// The weekly tournament: up to six games an ISO week, rising in difficulty, their scores adding
// up, each row marking the player's games.
class WeeklyTournaments : public TournamentView {
public:
    static constexpr int kKind = 2;
    static inline WeeklyTournaments* instance = nullptr;

    // The tournament kind: 0 ordinary game, else the kind of the tournament game in progress.
    // Stored, so a tournament game is still one after a restart.
    static int isTournamentGame();
    static void SetisTournamentGame(int kind);

    // Week id (year and ISO week, 202420) of the weekly tournament last joined.
    static inline int lastTournament = 0;
    static inline TournamentScore Score{"Score_weekly"};
    static inline int MaxScore = 0;
    static inline int PenaltyHint = 0;
    static inline int PenaltyError = 0;
    static inline int PenaltyTime = 0;
    static inline std::array<int, 6> diffTour{};
    static inline std::array<int, 6> levelTour{};
    static inline int gamesPlayed = 0;
    static inline bool restored = false;
    // What an abandoned game costs on top of its penalties.
    static constexpr int kAbandonCost = 3000;
    static constexpr int kGamesPerWeek = 6;
    static constexpr const char* kGameWeekKey = "tournamentWeek";
    // How many of the week's games came before the one in progress.
    static constexpr const char* kGameIndexKey = "tournamentWeekGame";

    ~WeeklyTournaments() override;
    void Awake() override;

    void ShowList(int week, const ::GetList& list);
    // The table of the week last joined, the player's own row read from the current week.
    void ShowLoaded(int joined, int current, const ::GetList& list) override;
    // Reads the week's game history; sets gamesPlayed to its number of games. `done` gets false
    // when the server could not be asked, and gamesPlayed is left as it was.
    static void GetCountGames(int week, std::function<void(bool ok, long long history)> done);
    static void TournamentGameStart();
    // The weekly start once another tournament's game in progress may be given up: the results
    // still to be sent first, then the week's count and score.
    static void StartNext();
    static void EndTourGame();
    static void LostTourGame();

    // The six games of the week, rising in difficulty.
    static void ChoosePuzzles(const engine::DateTime& t);
    // How many of the week's games came before the one in progress (-1: unknown).
    static int GameIndex();
    bool Playable() const override;
    int Kind() const override { return kKind; }
    bool JoinedIsCurrent() const override;
    long long SecondsLeft(const engine::DateTime& now) const override { return tournament::SecondsToNextMonday(now); }
    // A weekly start is waiting for the week's count and score.
    static inline bool starting = false;

    // The screen's own: how many of the week's games are played.
    engine::Node* _gamesNote = nullptr;
    void AddStatusParts(engine::Node* status) override;

    void LoadedList() override;
    void IsPlaingToday() override;
    void AddUserInList(int place, const std::string& name, long long score, long long games, bool me, bool undo);

private:
    static void ReadWeekAndStart();
};
