#pragma once

#include <functional>
#include <optional>
#include <string>

#include "play/Board.h"
#include "play/DataGame.h"
#include "play/Events.h"
#include "play/GameKind.h"
#include "play/History.h"

namespace play {

// The game being played: its board and undo history, and its record in the store (difficulty,
// level, clock, mistakes, no-mistake flag, hints, completion). It changes only by moves, saves
// after each, and announces what happened (play/Events.h). Which record is in force follows the
// kind of the game on the board: a themed set's game or a tournament's never writes another's.
class Session {
public:
    static Session& Current();

    // What the play screen and the configuration give it, wired once when they are built.
    struct Sources {
        // The level file's text by its path ("Easy/Level_0"), or nothing.
        std::function<std::optional<std::string>(const std::string&)> readLevel;
        // The number of levels of a difficulty.
        std::function<int(int mode)> levelCount;
        // The hint counter a new game of a difficulty starts with, and a new player's first.
        std::function<int(int mode)> startHints;
        std::function<int()> firstGameHints;
        // A new player's first level comes half filled in.
        std::function<bool()> halfFirstLevel;
        // The first game of a new player is still ahead.
        std::function<bool()> firstGame;
    };
    Sources sources;

    // ---- The game on the board and its record.
    GameKind Kind() const;
    // The key of one of the record's values.
    std::string Key(const std::string& base) const;
    bool HasBoard() const { return board_.has_value(); }
    const Board& board() const { return *board_; }
    Board& board() { return *board_; }
    History& history() { return history_; }
    // The level file the board came from (-1 before any).
    int Level() const;

    int Mode() const;
    void SetMode(int mode);
    float Seconds() const;
    void SetSeconds(float seconds);
    int Mistakes() const;
    void SetMistakes(int mistakes);
    // No wrong digit entered since the game started (stored as "wasError").
    bool Clean() const;
    void SetClean(bool clean);
    int HintCounter() const;
    void SetHintCounter(int hints);
    // The win of the board was recorded.
    bool Recorded() const;
    void SetRecorded(bool recorded);
    // The clock is stopped and the cells covered (one flag for every kind of game).
    static bool Paused();
    static void SetPaused(bool paused);

    // The rotation: the level last loaded for a difficulty (-1 before the first).
    static int LastLoaded(int mode);
    static void SetLastLoaded(int mode, int level);
    // The best solving time of a difficulty; the largest float before the first win.
    static float BestTime(int mode);
    static void SetBestTime(int mode, float seconds);
    // The stored board of the record in force, as stored; an empty record when there is none.
    DataGame SavedGame() const;

    // ---- Starting and leaving games.
    // A new level of a difficulty (mode -1: the stored one; level -1: the next of the rotation).
    // False, with the board as it was, when no level of the difficulty can be read.
    bool StartNew(GameKind kind, int mode, int level);
    // A player's own puzzle: its cells as they start (givens, and the solution of every cell),
    // and maybe the progress it was brought with. It keeps its own record and no rotation.
    bool StartCustom(const DataGame& start, const DataGame* progress = nullptr);
    // The level on the board again, from its file (a player's puzzle from its start): entries,
    // notes, undo steps and clock gone.
    bool Restart();
    // The stored game of a kind onto the board: resumed, none stored, or stored but unreadable (a
    // fresh start of its level is then the way on).
    enum class Resume { Resumed, Nothing, Unreadable };
    Resume ResumeStored(GameKind kind);
    // The record in force holds a game to resume: the ordinary one once the rotation has a level,
    // any other once it stored one.
    bool HasStoredGame() const;
    // The game on the board is left for another.
    void Abandon();
    // Once the game on the board is over (a themed set's or a tournament's game solved), the game
    // in front comes back, or none is left on the board. True when the board changed.
    bool ReturnToGameInFront();
    // A stored solved board whose game-over sequence a kill cut short: its best time kept and its
    // clock set to 0, as the sequence would have.
    void SettleSolved();
    // A board being played, unsolved, with time on its clock.
    bool InProgress() const;
    // The kind of game a new run resumes: the stored tournament game, else the ordinary one.
    static GameKind KindInFront();

    // ---- Moves. Each saves and announces; one that solves the board records its win once.
    struct Outcome {
        bool changed = false;
        // The move left every cell right.
        bool solved = false;
    };
    // A digit in an open cell; a digit that repeats a peer is a mistake.
    Outcome Place(int cell, int digit);
    Outcome ToggleNote(int cell, int digit);
    Outcome Erase(int cell);
    // The cell's solution digit. `asked` when the player asked (not the first level's filling).
    Outcome Hint(int cell, bool asked);
    // Every empty open cell gets the digits its peers leave it as notes, in one undo step.
    Outcome FillNotes(int selected);
    // Takes back the newest step, or the newest undone one; `cell` gets the step's cell.
    Outcome Undo(int* cell);
    Outcome Redo(int* cell);
    // One second of play, while not paused.
    void Tick();
    // A new player's first level, half filled in by hints; returns the cell left selected.
    int PrepareFirstLevel();

    // Writes the board and its filled count (a themed set's board is never stored).
    void Save();
    // No game on the board, as a run or a wiped store starts; what it was wired with stays.
    void Forget();

private:
    bool Begin(GameKind kind, int mode, int level, const DataGame& game, GameStarted::How how,
               const DataGame* progress = nullptr);
    std::optional<DataGame> ReadLevel(int mode, int level) const;
    std::optional<DataGame> ReadLevelOrFirst(int mode, int& level) const;
    void RemoveNoteFromPeers(int cell, int digit, State& step);
    Outcome TakeStep(std::vector<State>& from, std::vector<State>& to, int* cell);
    // After a move: saved, announced, and a board it solved recorded once.
    Outcome Moved(bool changed);
    void MigrateOldTournamentRecord(int tournament) const;

    std::optional<Board> board_;
    History history_;
    // The kind of the game on the board; until a game starts, the one in front.
    mutable GameKind kind_;
    mutable bool kindKnown_ = false;
    // The record's key prefix, and the kind it was found for.
    mutable std::string prefix_;
    mutable GameKind prefixOf_{0, -2};
};

// The themed set being played, or -1: the one place that says so (ThemeManager names it too).
int& ThemedSet();

}  // namespace play
