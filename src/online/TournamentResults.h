#pragma once

#include <functional>
#include <vector>

#include "platform/Record.h"

// The result of one finished or given-up tournament game, as the game server is to get it.
struct TournamentResult {
    int kind = 0;     // the tournament kind (1 daily, 2 weekly)
    int period = 0;   // its period: the day number, the week id
    int outcome = 1;  // 1 finished, 2 given up: the digit a game history takes
    int score = 0;    // the period's score, or its total after this game
    int game = 0;     // with a game history: how many of the period's games came before this one
    friend bool operator==(const TournamentResult&, const TournamentResult&) = default;
};
ENGINE_RECORD(TournamentResult, kind, period, outcome, score, game)

struct TournamentResultList {
    std::vector<TournamentResult> results;
};
ENGINE_RECORD(TournamentResultList, results)

// The results the game server has not confirmed yet, kept in the store: a game that ends while
// the player is signed out, offline or while the server stumbles is recorded once it answers,
// after any number of restarts, and exactly once. A score is written whole; a result of a kind that
// keeps a game history (the weekly) appends its digit to the history only while the history is
// still as long as it was when the game started, so sending one again after a lost answer changes
// nothing.
class TournamentResults {
public:
    static constexpr const char* kKey = "tournamentResults";

    static std::vector<TournamentResult> Pending();
    // Keeps a result and sends it at once when signed in; the player hears when it has to wait.
    static void Add(const TournamentResult& r);
    // Sends the pending results in order; `done` gets whether none is left.
    static void Send(std::function<void(bool allSent)> done = {});
    static bool Sending();
};
