#pragma once

#include "platform/Event.h"
#include "play/GameKind.h"

// What happens in the game, announced with its facts. The game being played raises them; whoever
// cares (the board's view, experience, statistics, tasks, achievements, analytics, tournaments)
// subscribes, and no listener is called by another or depends on the order of the others.
namespace play {

// A game is on the board: a new level, a restart of the one on the board, or a stored game
// resumed when the app starts or when the game in front comes back.
struct GameStarted {
    enum class How { New, Restart, Resumed };
    GameKind kind;
    int mode = 0;
    int level = 0;
    How how = How::New;
    // The first game of a new player.
    bool firstGame = false;
    // A cell the view should leave selected (the half-filled first level's), or -1.
    int selected = -1;
};

// A digit the player put in a cell; conflict when it repeats a peer, which is a mistake.
struct DigitPlaced {
    GameKind kind;
    int cell = 0;
    int digit = 0;
    bool conflict = false;
};

struct NoteToggled {
    int cell = 0;
    int digit = 0;
    bool on = false;
};

// The player asked for a hint, granted or not.
struct HintAsked {
    bool counterEmpty = false;
};

// A hint put the cell's solution digit in (the first level's preparation fills its cells so too).
struct HintUsed {
    GameKind kind;
    int cell = 0;
    int digit = 0;
};

// Any change of the cells (a digit, a note, an erase, a hint, an undo or redo, a load), for views.
struct BoardChanged {};

// A second of the clock, counted while play runs.
struct Tick {
    GameKind kind;
    float seconds = 0;
};

// The last right digit solved the board: raised once per board, never by a redraw.
struct BoardSolved {
    GameKind kind;
    int mode = 0;
    float seconds = 0;
    int mistakes = 0;
    int hints = 0;
    // No wrong digit was entered in this game (restarts included).
    bool clean = true;
    bool firstGame = false;
};

// Play runs again after a pause (the menu's Continue, a panel closed, the board shown), and play
// stops under the menu or a panel.
struct PlayResumed {};
struct PlayPaused {};

// No level of the difficulty can be read: the board stays as it was.
struct LevelUnavailable {
    int mode = 0;
};

// The game on the board is gone and none takes its place (the game in front had none stored).
struct BoardCleared {};

// The game on the board was left for another before it was solved.
struct GameAbandoned {
    GameKind kind;
    int mode = 0;
};

// Experience a win (or a reward) brought; the level bars, the daily task and the notices listen.
struct ExperienceGained {
    int amount = 0;
    int levelBefore = 0;
    int levelAfter = 0;
};

// The channel of an event type, and raising one.
template <class E>
engine::Event<const E&>& On() {
    static engine::Event<const E&> channel;
    return channel;
}
template <class E>
void Raise(const E& e) {
    On<E>().Invoke(e);
}

}  // namespace play
