#pragma once

#include <string>
#include <vector>

namespace play {

// What kind of game is on the board. Each kind keeps its own stored record, so no game can
// overwrite another's clock or flags.
struct GameKind {
    // 0, or the number a tournament registered its kind under (stored as "isTournamentGame").
    int tournament = 0;
    // The themed set being played, or -1.
    int themedSet = -1;
    // A puzzle the player typed in or brought.
    bool custom = false;

    bool Ordinary() const { return tournament == 0 && themedSet == -1 && !custom; }
    friend bool operator==(const GameKind&, const GameKind&) = default;
};

// What the play core and the menus need of a tournament kind. Each tournament registers its own;
// the rest of its rules (penalties, server keys, captions) stay on the tournament's side.
struct TournamentKind {
    int id = 0;
    // The keys of its game record start with this.
    std::string recordPrefix;
    // Whether the home screen offers Continue for its game; a tournament that charges for leaving
    // may want its own tab to be the way back.
    bool continueFromMenu = true;
};

// Registered once at start-up; a second registration of an id replaces the first.
void RegisterTournamentKind(TournamentKind kind);
// The registered kind of that id, or null.
const TournamentKind* TournamentKindOf(int id);
const std::vector<TournamentKind>& TournamentKinds();

}  // namespace play
