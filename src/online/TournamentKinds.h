#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Calendar.h"

namespace engine {
class Node;
}
class TournamentScore;
class TournamentView;

// The kinds of tournament game, each a row of rules it registers once: its tab and view, its
// server variables, its remote settings, what its games cost, and how they start, end and are
// given up. The tab, the server client, the results and the game's listeners go through this
// table, not through a switch; a new kind is one more row.
namespace tournament {

// A remote number a kind reads for its games. A key outside the game's table of defaults brings
// its own default and range.
struct Setting {
    const char* key = nullptr;
    int* value = nullptr;
    std::optional<int> builtIn{};
    int highest = 0;
};

// The keys a view shows in its states and over its countdown.
struct ViewTexts {
    const char* played = "";
    const char* notPlayed = "";
    const char* waiting = "";
    const char* endsIn = "";
};

struct Rules {
    // The stored "isTournamentGame" of its games; the tab lists the kinds in this order.
    int kind = 0;
    // The keys of its game record start with this.
    std::string recordPrefix;
    // The home screen offers Continue for its game (else only its tab does).
    bool continueFromMenu = true;

    // ---- the tab ----
    // The name of its tab control and of its view's node, and the tab's caption key.
    std::string name, caption;
    // The clip the tab switch plays when this list opens.
    std::string tabClip;
    ViewTexts texts;
    // The marks per game a row of its table shows (0 for none).
    int marks = 0;
    // Puts the kind's view component on its node.
    TournamentView* (*addView)(engine::Node* node) = nullptr;

    // ---- the game server ----
    // The tournament a moment belongs to (the day number, the week id...).
    int (*period)(const engine::DateTime& t) = nullptr;
    // The variable of the tournament last joined, its lifetime for every variable of the kind, and
    // the period that variable was last read as.
    std::string lastVariable;
    int lifetime = 60;
    int* lastTournament = nullptr;
    // A period's score and, for a kind that keeps one, game history: prefix + the period.
    std::string scoreVariable, gamesVariable;
    // Log lines of the list's loading: the list opened, and the last joined tournament read.
    std::string openLine, lastLine;
    // The stored period of the game in progress, so a finish after a restart records it for its
    // own period.
    const char* periodKey = "";

    // ---- the game ----
    // The starting score (first) and the cost of a hint, a mistake and a second, from the remote
    // configuration; and the puzzles of a moment.
    Setting maxScore, penaltyHint, penaltyError, penaltyTime;
    void (*choosePuzzles)(const engine::DateTime& t) = nullptr;
    // The running score.
    TournamentScore* score = nullptr;
    // Set once this run has the settings of the game in progress.
    bool* restored = nullptr;
    // The start control, the questions before its game is left, a won game's result and a game
    // given up.
    void (*start)() = nullptr;
    std::string leaveTitle, leaveBody;
    void (*finish)() = nullptr;
    void (*giveUp)() = nullptr;
};

// Adds a kind (and tells the play core of it); a second one of the same kind replaces the first.
struct Register {
    explicit Register(Rules rules);
};

// Ordered by kind.
const std::vector<Rules>& Kinds();
const Rules* RulesOf(int kind);
// Its place in Kinds() (the tab's index), or -1.
int IndexOf(int kind);

// The tournament game in progress (0 for none): the stored kind.
int Running();
void SetRunning(int kind);

// A server variable of a period: "score 769", "games_weekly 202420".
std::string Variable(const std::string& prefix, int period);
// The variables of a period's list: the score, then the history when the kind keeps one.
std::vector<std::string> ListVariables(const Rules& r, int period);
// Reads the kind's settings from the remote configuration and chooses its puzzles by the server
// clock.
void PenaltyInit(const Rules& r);
// The settings of a game that outlived a restart, read once per run on its first resume.
void RestoreAfterRestart(const Rules& r);
// The period of the game in progress: the stored one, else the tournament clock's.
int GamePeriod(const Rules& r);
// A game of that period was started on this installation.
bool PlayedIn(const Rules& r, int period);
// Keeps the result of the game in progress for its period (1 finished, 2 given up) and sends it.
void AddResult(const Rules& r, int outcome, int score, int game = 0);
// Joins the period's tournament: the server's last joined tournament and the kind's own.
void Join(const Rules& r, int period);
// Starts a game of the kind at `score`, giving up the tournament game in progress first.
void BeginGame(const Rules& r, int period, int score, int mode, int level);

}  // namespace tournament
