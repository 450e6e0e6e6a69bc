/*
 * Describes the daily tournament to the shared tournament code as one record of texts, variable
 * names, pointers and callbacks, and supplies the steps that are particular to a day. A start
 * first tries to take up a running daily game, then refuses a day already played, then asks before
 * another running game is left. The end of a game goes back through the finish and giveUp
 * callbacks, which add a result under the same record. The settings are statics, so the callbacks
 * need no view to exist.
 */
#include "online/DailyTournaments.h"

#include "online/ServerController.h"
#include "online/TournamentDates.h"
#include "online/TournamentKinds.h"
#include "platform/Log.h"
#include "platform/StateRegistry.h"
#include "ui/Panels.h"

using engine::Log;

namespace {

const engine::RegisterReset kStatics{"DailyTournaments", [] {
    DailyTournaments::lastTournament = 0;
    DailyTournaments::MaxScore = 0;
    DailyTournaments::PenaltyHint = DailyTournaments::PenaltyError = DailyTournaments::PenaltyTime = 0;
    DailyTournaments::diffTour = DailyTournaments::levelTour = 0;
    DailyTournaments::restored = false;
}};

// Holds the addresses of the statics, not their values, so shared code reads and writes them in
// place: ServerController::LoadOpen stores the joined day through lastTournament.
const tournament::Register kDaily{{
    .kind = DailyTournaments::kKind,
    .recordPrefix = "Daily_",
    .continueFromMenu = true,
    .name = "Daily",
    .caption = "Daily",
    .tabClip = "ChangeWeeklyTour",
    .texts = {"Played today", "Not played today", "Waiting for result", "Day ends in"},
    .marks = 0,
    .addView = &tournament::AddView<DailyTournaments>,
    .period = &tournament::DayNumber,
    .lastVariable = "last_tournament",
    .lifetime = 60,
    .lastTournament = &DailyTournaments::lastTournament,
    .scoreVariable = "score ",
    .gamesVariable = "",
    .openLine = "Open daily tournament",
    .lastLine = "Last tournament: ",
    .periodKey = DailyTournaments::kGameDayKey,
    .maxScore = {.key = "Maximum_coin_in_tournament", .value = &DailyTournaments::MaxScore},
    .penaltyHint = {.key = "Penalty_hint_tournament", .value = &DailyTournaments::PenaltyHint},
    .penaltyError = {.key = "Penalty_error_tournament", .value = &DailyTournaments::PenaltyError},
    .penaltyTime = {.key = "Penalty_time_tournament", .value = &DailyTournaments::PenaltyTime},
    .choosePuzzles = &DailyTournaments::ChoosePuzzles,
    .score = &DailyTournaments::Score,
    .restored = &DailyTournaments::restored,
    .start = &DailyTournaments::TournamentGameStart,
    .leaveTitle = "Leave daily game?",
    .leaveBody = "Leave daily game body",
    .finish = &DailyTournaments::EndTourGame,
    .giveUp = &DailyTournaments::LostTourGame,
}};

// The pointer is used without a null check, so kDaily must have registered kKind before the first
// call.
const tournament::Rules& Daily() { return *tournament::RulesOf(DailyTournaments::kKind); }

}  // namespace

DailyTournaments::~DailyTournaments() {
    // A newer view may already have taken the pointer in its Awake, and destroying the old one
    // must not clear that.
    if (instance == this) instance = nullptr;
}

void DailyTournaments::Awake() {
    TournamentView::Awake();
    instance = this;
}

bool DailyTournaments::Playable() const { return !tournament::PlayedIn(Daily(), tournament::DayNumber(ServerController::dateTime)); }

void DailyTournaments::ChoosePuzzles(const engine::DateTime& t) {
    diffTour = tournament::DailyDifficulty(t);
    levelTour = tournament::DailyLevel(t);
}

bool DailyTournaments::JoinedIsCurrent() const { return tournament::IsToday(ServerController::dateTime, lastTournament); }

void DailyTournaments::TournamentGameStart() {
    if (tournament::ContinueRunningGame(kKind)) return;
    // Once a list has loaded this is the server's day, before that the device's, so a game can
    // start without the screen having been opened.
    const int day = tournament::DayNumber(ServerController::TournamentClock());
    // One daily game a day: a restart of today's puzzle would start it again at full score.
    if (tournament::PlayedIn(Daily(), day)) {
        Log::Info("Today's daily game is played");
        return;
    }
    tournament::ConfirmLeavingRunningGame([] { StartToday(); });
}

void DailyTournaments::StartToday() {
    // Worked out again instead of handed over from TournamentGameStart, because the clock may have
    // moved to another day before the player agreed to leave the other game.
    const int day = tournament::DayNumber(ServerController::TournamentClock());
    tournament::BeginGame(Daily(), day, MaxScore, diffTour, levelTour);
}

void DailyTournaments::EndTourGame() {
    tournament::Report(tournament::Event::Finish);
    tournament::AddResult(Daily(), 1, Score);
    tournament::SetRunning(0);
}

void DailyTournaments::LostTourGame() {
    tournament::Report(tournament::Event::Lost);
    // A lost game counts as 0, whatever was left of the running score.
    tournament::AddResult(Daily(), 2, 0);
    kit::ShowMenu();
}
