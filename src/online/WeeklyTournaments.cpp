/*
 * Runs the weekly tournament: registers its rules with the shared tournament code, starts,
 * finishes and abandons its games, and fills its table. A start passes through
 * TournamentGameStart, StartNext and ReadWeekAndStart in that order, so unsent results go out
 * before the week's count and score are read back. The static gamesPlayed ties the parts together:
 * server reads and the table set it, and it decides both whether another game may start and which
 * puzzle it gets. Starting and ending games needs no screen; late answers for the table find
 * theirs through `instance` and drop out if its generation has moved on.
 */
#include "online/WeeklyTournaments.h"

#include <memory>
#include <stdexcept>

#include "online/ServerController.h"
#include "online/TournamentDates.h"
#include "online/TournamentKinds.h"
#include "online/TournamentResults.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/StateRegistry.h"
#include "platform/Toast.h"
#include "play/Player.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Log;

namespace {

// `starting` has to be among these: left true, it would make TournamentGameStart and StartNext
// turn down every later start.
const engine::RegisterReset kStatics{"WeeklyTournaments", [] {
    WeeklyTournaments::lastTournament = 0;
    WeeklyTournaments::MaxScore = 0;
    WeeklyTournaments::PenaltyHint = WeeklyTournaments::PenaltyError = WeeklyTournaments::PenaltyTime = 0;
    WeeklyTournaments::diffTour = {};
    WeeklyTournaments::levelTour = {};
    WeeklyTournaments::gamesPlayed = 0;
    WeeklyTournaments::restored = false;
    WeeklyTournaments::starting = false;
}};

// The weekly game charges for leaving it: the way back to it is its own tab, not the menu.
const tournament::Register kWeekly{{
    .kind = WeeklyTournaments::kKind,
    .recordPrefix = "Weekly_",
    .continueFromMenu = false,
    .name = "Weekly",
    .caption = "Weekly",
    .tabClip = "ChangeDailyTour",
    .texts = {"Played this week", "Not played this week", "Waiting for weekly result", "Week ends in"},
    .marks = WeeklyTournaments::kGamesPerWeek,
    .addView = &tournament::AddView<WeeklyTournaments>,
    .period = &tournament::WeekId,
    .lastVariable = "last_tournament_weekly",
    .lifetime = 120,
    .lastTournament = &WeeklyTournaments::lastTournament,
    .scoreVariable = "score_weekly ",
    .gamesVariable = "games_weekly ",
    .openLine = "Open weekly tournament",
    .lastLine = "Last tournament weekly: ",
    .periodKey = WeeklyTournaments::kGameWeekKey,
    .maxScore = {.key = "Maximum_coin_in_weekly_tournament", .value = &WeeklyTournaments::MaxScore},
    .penaltyHint = {.key = "Penalty_hint_weekly_tournament", .value = &WeeklyTournaments::PenaltyHint},
    .penaltyError = {.key = "Penalty_error_weekly_tournament", .value = &WeeklyTournaments::PenaltyError},
    .penaltyTime = {.key = "Penalty_time_weekly_tournament", .value = &WeeklyTournaments::PenaltyTime},
    .choosePuzzles = &WeeklyTournaments::ChoosePuzzles,
    .score = &WeeklyTournaments::Score,
    .restored = &WeeklyTournaments::restored,
    .start = &WeeklyTournaments::TournamentGameStart,
    .leaveTitle = "Leave weekly game?",
    .leaveBody = "Leave weekly game body",
    .finish = &WeeklyTournaments::EndTourGame,
    .giveUp = &WeeklyTournaments::LostTourGame,
}};

// The lookup is dereferenced unchecked, so kWeekly must be registered before the first call.
const tournament::Rules& Weekly() { return *tournament::RulesOf(WeeklyTournaments::kKind); }
std::string ScoreName(int week) { return tournament::Variable(Weekly().scoreVariable, week); }
std::string GamesName(int week) { return tournament::Variable(Weekly().gamesVariable, week); }

}  // namespace

int WeeklyTournaments::isTournamentGame() { return tournament::Running(); }
void WeeklyTournaments::SetisTournamentGame(int kind) { tournament::SetRunning(kind); }

// A newer screen may already have put itself in `instance` through Awake; clearing it
// unconditionally would cut that one off from its server answers.
WeeklyTournaments::~WeeklyTournaments() {
    if (instance == this) instance = nullptr;
}

void WeeklyTournaments::Awake() {
    TournamentView::Awake();
    instance = this;
}

// Both arrays are read with the same index, the number of games already played. The difficulties
// are fixed, while the levels depend on the date given.
void WeeklyTournaments::ChoosePuzzles(const engine::DateTime& t) {
    diffTour = tournament::kWeeklyDifficulty;
    levelTour = tournament::WeeklyLevels(t);
}

// Only the current week is passed on: ShowList uses it to look up the player's own games and score
// when the table lacks them.
void WeeklyTournaments::ShowLoaded(int, int current, const ::GetList& list) { ShowList(current, list); }

// The note starts hidden and is shown by LoadedList, once the count is known.
void WeeklyTournaments::AddStatusParts(engine::Node* status) {
    _gamesNote = kit::Label(status, "GamesNote", {40, 136, 920, 40}, "", 32, kit::Role::Subtle, engine::Align::Left);
    _gamesNote->SetActive(false);
}

bool WeeklyTournaments::Playable() const { return gamesPlayed < kGamesPerWeek; }

bool WeeklyTournaments::JoinedIsCurrent() const { return tournament::IsThisWeek(ServerController::dateTime, lastTournament); }

void WeeklyTournaments::GetCountGames(int week, std::function<void(bool, long long)> done) {
    ServerController::GetField(GamesName(week), [done = std::move(done)](const ServerResult<GetResault>& r) {
        // Taking a failed or unreadable read as no history would let the next write shorten the
        // week's.
        const FieldNumber history = FieldNumber::Of(r);
        // A negative number cannot be a history, so it is refused in the same way as a failed
        // read.
        if (!history.Known() || history.OrZero() < 0) {
            Log::Error("The week's games could not be read" + (r.Ok() ? ": " + r.record.value : ": " + r.error));
            if (done) done(false, 0);
            return;
        }
        // Set before `done` runs, because the callbacks of ShowList and ReadWeekAndStart read
        // gamesPlayed rather than take the count as an argument.
        gamesPlayed = tournament::HistoryDigits(history.OrZero());
        if (done) done(true, history.OrZero());
    });
}

void WeeklyTournaments::TournamentGameStart() {
    // This comes before the limit below because a game is counted when it starts: during the sixth
    // game gamesPlayed is already 6, and testing that first would bar the way back to it.
    if (tournament::ContinueRunningGame(kKind) || starting) return;
    if (gamesPlayed >= kGamesPerWeek) {
        Log::Info("All six weekly games are played");
        return;
    }
    // Another tournament's game in progress is given up only once this one can start.
    tournament::ConfirmLeavingRunningGame([] { StartNext(); });
}

void WeeklyTournaments::StartNext() {
    // Tested again because this runs as a callback of the confirmation, by which time another
    // start may be under way.
    if (starting) return;
    // Held through all the waiting that follows. It is released when the sending fails, or in
    // ReadWeekAndStart once both reads have answered.
    starting = true;
    // A result of this week still unsent would be counted neither in the history nor in the
    // total this game starts from.
    TournamentResults::Send([](bool allSent) {
        if (!allSent) {
            starting = false;
            Log::Error("Weekly game not started: the last result is not sent yet");
            engine::Toast::Show(kit::T("Result not sent yet"), 3);
            return;
        }
        ReadWeekAndStart();
    });
}

void WeeklyTournaments::ReadWeekAndStart() {
    // The week is taken once, so the count, the score and the new game all belong to the same week
    // even if Monday begins while the answers are on their way.
    const int week = tournament::WeekId(ServerController::TournamentClock());
    // Both reads must be in before the game starts: the game's index is the week's count.
    struct Join {
        int pending = 2;
        bool countOk = false;
        ServerResult<GetResault> score;
    };
    // Shared by both callbacks, which outlive this call. The first answer takes `pending` from 2
    // to 1 and stops there; the second takes it to 0 and goes on, whichever read comes back first.
    auto join = std::make_shared<Join>();
    auto go = [join, week] {
        if (--join->pending > 0) return;
        // Cleared ahead of the checks, so that each early return below leaves the player able to
        // try again.
        starting = false;
        const FieldNumber carried = FieldNumber::Of(join->score);
        if (!join->countOk || !carried.Known()) {
            // Starting as if nothing was played would let the finish write a shorter history and a
            // smaller score over the week's.
            Log::Error("Weekly game not started: the week's games or score could not be read");
            engine::Toast::Show(kit::T("Server not answering"), 3);
            return;
        }
        // The count has just been read afresh and may be higher than the one TournamentGameStart
        // tested. A 6 here would also index past the end of the six-entry arrays.
        if (gamesPlayed >= kGamesPerWeek) {
            Log::Info("All six weekly games are played");
            return;
        }
        // Taken before the increment, so it is an index from 0 to 5: with 3 games played it is 3,
        // and the fourth puzzle is used. If those games brought 12000 and MaxScore is 5000, the
        // new game begins at 17000.
        const int game = gamesPlayed;
        // Stored because the finish reads it back through GameIndex; by then gamesPlayed has
        // already moved on to include this game.
        engine::KeyValueStore::Current().SetInt(kGameIndexKey, game);
        tournament::BeginGame(Weekly(), week, int(carried.OrZero()) + MaxScore, diffTour[game], levelTour[game]);
        ++gamesPlayed;
    };
    GetCountGames(week, [join, go](bool ok, long long) {
        join->countOk = ok;
        go();
    });
    ServerController::GetField(ScoreName(week), [join, go](const ServerResult<GetResault>& r) {
        join->score = r;
        go();
    });
}

int WeeklyTournaments::GameIndex() { return tournament::StoredOr(kGameIndexKey, -1); }

void WeeklyTournaments::EndTourGame() {
    tournament::Report(tournament::Event::Finish);
    Log::Info("End weekly tournament game. You score: " + std::to_string(int(Score)));
    // The 1 marks a finished game, where LostTourGame passes 2 for an abandoned one.
    tournament::AddResult(Weekly(), 1, Score, GameIndex());
    SetisTournamentGame(0);
}

void WeeklyTournaments::LostTourGame() {
    tournament::Report(tournament::Event::Lost);
    // Taken off before the result is handed over, so that it counts: 20000 is reported as 17000.
    Score -= kAbandonCost;
    tournament::AddResult(Weekly(), 2, Score, GameIndex());
    kit::ShowMenu();
}

void WeeklyTournaments::ShowList(int week, const ::GetList& list) {
    CloseAll();
    Show(_gamesNote, false);
    Log::Info("Show weekly list for " + std::to_string(week) + " tournaments");
    const engine::DateTime now = ServerController::dateTime;
    const std::size_t count = Shown(list);
    BeginShow(JoinedIsCurrent(), ScoreName(lastTournament), count, SecondsLeft(now));
    Log::Info("dateTime - lastTournament=  " + std::to_string(tournament::WeekId(now) - lastTournament));
    bool inTable = false;
    // A history that is not a number ends the filling at that row. Rows already added stay, the
    // lookup of a missing own row is skipped, and the calls after the catch still run.
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const User& item = list.items[i];
            const int place = int(i) + 1;
            const long long score = ScoreOf(item);
            // A player with a score and no history yet has played no finished game.
            long long history = 0;
            if (item.variables.size() > 1 && !item.variables[1].value.empty()) {
                auto h = tournament::ParseNumber(item.variables[1].value);
                if (!h) throw std::runtime_error("a history that is not a number: " + item.variables[1].value);
                history = *h;
            }
            if (IsMe(item)) {
                inTable = true;
                // The player's own row carries the history, so no separate read is needed. It must
                // be set before LoadedList, which picks the notes by it.
                gamesPlayed = tournament::HistoryDigits(history);
                LoadedList();
                // As for a player below the table: six games played say so.
                if (gamesPlayed > 5) IsPlaingToday();
                AddUserInList(place, PlayerStats::ShownNickname(), score, history, true, false);
                NoteOwnRow(place);
            } else {
                AddUserInList(place, item.user_name, score, history, false, false);
            }
        }
        if (!inTable) {
            // The callbacks capture this number and not `this`, since the screen may be gone or
            // showing another table when they run.
            const int generation = generation_;
            // Remains set past the end of ShowList while the answer is awaited; a failed count
            // clears it and calls TableDone once more.
            ownRowPending_ = true;
            GetCountGames(week, [generation, week, count](bool ok, long long history) {
                auto* self = instance;
                if (!self || generation != self->generation_) return;
                // With the count unknown LoadedList is not called, so this path does not switch
                // the start on.
                if (!ok) {
                    self->ownRowPending_ = false;
                    self->ShowRunningGame();
                    self->TableDone();
                    return;
                }
                self->LoadedList();
                if (gamesPlayed > 5) self->IsPlaingToday();
                // Asked only after the count, because ShowOwnScore needs the history as well. The
                // screen is looked up and compared again, as it may have changed during this
                // second wait.
                ServerController::GetField(ScoreName(week), [generation, count, history](const ServerResult<GetResault>& r) {
                    auto* self = instance;
                    if (self && generation == self->generation_) self->ShowOwnScore(r, count, history, false);
                });
            });
        }
        Log::Info(std::string("You in Table? ") + (inTable ? "True" : "False"));
    } catch (const std::exception& e) {
        Log::Error(std::string("Weekly list: ") + e.what());
    }
    ShowRunningGame();
    UpdateControls();
    TableDone();
}

// Expects gamesPlayed to be up to date. At 0 it shows the not-played note, from 1 to 5 the number
// of games, and at 6 neither; its callers then add IsPlaingToday.
void WeeklyTournaments::LoadedList() {
    Log::Info("gamesPlayed: " + std::to_string(gamesPlayed));
    SetStart(true);
    Show(_youNotAlreadyPlay, gamesPlayed == 0);
    const bool some = gamesPlayed > 0 && gamesPlayed < kGamesPerWeek;
    if (_gamesNote && some && _gamesNote->GetText()) {
        std::string text = kit::T("Weekly games played");
        auto at = text.find("{0}");
        // The 3 is the length of "{0}". A translation without that mark is shown unchanged.
        if (at != std::string::npos) text.replace(at, 3, std::to_string(gamesPlayed));
        _gamesNote->GetText()->SetText(text);
    }
    Show(_gamesNote, some);
}

void WeeklyTournaments::IsPlaingToday() {
    TournamentView::IsPlaingToday();
    Show(_gamesNote, false);
}

void WeeklyTournaments::AddUserInList(int place, const std::string& name, long long score, long long games, bool me,
                                      bool undo) {
    // `games` is the history number as read from the server, not the count of games.
    AddRow(place, name, score, me, undo, games);
}
