#pragma once

#include <string>
#include <vector>

class TournamentScore;

// The kinds of tournament game, each a row of rules it registers once: what its games cost, how
// its result and its give-up are recorded, and what the tab and the play core need of it. The
// tab, the server client and the game's listeners go through this table, not through a switch.
namespace tournament {

struct Rules {
    // The stored "isTournamentGame" of its games.
    int kind = 0;
    // The keys of its game record start with this.
    std::string recordPrefix;
    // The home screen offers Continue for its game (else only its tab does).
    bool continueFromMenu = true;
    // The tab's caption, and the titles and bodies of the question before its game is left.
    std::string caption, leaveTitle, leaveBody;
    // The running score and what each step costs.
    TournamentScore* score = nullptr;
    int* penaltyError = nullptr;
    int* penaltyHint = nullptr;
    int* penaltyTime = nullptr;
    // A won game's result, a game given up, and the settings of a game that outlived a restart.
    void (*finish)() = nullptr;
    void (*giveUp)() = nullptr;
    void (*restore)() = nullptr;
};

// Adds a kind (and tells the play core of it); a second one of the same kind replaces the first.
struct Register {
    explicit Register(Rules rules);
};

const std::vector<Rules>& Kinds();
const Rules* RulesOf(int kind);

// The tournament game in progress (0 for none): the stored kind.
int Running();
void SetRunning(int kind);

}  // namespace tournament
