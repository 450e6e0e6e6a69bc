#include "online/DailyTournaments.h"

#include <stdexcept>

#include "online/ServerController.h"
#include "online/TournamentDates.h"
#include "online/TournamentKinds.h"
#include "online/TournamentResults.h"
#include "platform/Calendar.h"
#include "platform/Log.h"
#include "platform/StateRegistry.h"
#include "play/Player.h"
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

}  // namespace

DailyTournaments::~DailyTournaments() {
    if (instance == this) instance = nullptr;
}

void DailyTournaments::Awake() {
    TournamentView::Awake();
    instance = this;
}

int DailyTournaments::GameDay() { return tournament::GamePeriod(*tournament::RulesOf(kKind)); }

bool DailyTournaments::PlayedOn(int day) { return tournament::StoredOr(kGameDayKey, -1) == day; }

bool DailyTournaments::Playable() const { return !PlayedOn(tournament::DayNumber(ServerController::dateTime)); }

void DailyTournaments::ChoosePuzzles(const engine::DateTime& t) {
    diffTour = tournament::DailyDifficulty(t);
    levelTour = tournament::DailyLevel(t);
}

void DailyTournaments::ShowLoaded(int joined, int, const ::GetList& list) {
    ShowList(tournament::Variable(KindRules().scoreVariable, joined), list);
}

void DailyTournaments::ShowList(const std::string& field, const ::GetList& list) {
    CloseAll();
    const engine::DateTime now = ServerController::dateTime;
    const std::size_t count = Shown(list);
    BeginShow(tournament::IsToday(now, lastTournament), field, count, engine::SecondsToNextMidnight(now));
    LoadedList();
    bool inTable = false;
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const User& item = list.items[i];
            const int place = int(i) + 1;
            const long long score = ScoreOf(item);
            if (IsMe(item)) {
                inTable = true;
                IsPlaingToday();
                AddUserInList(place, PlayerStats::ShownNickname(), score, true, false);
                NoteOwnRow(place);
            } else {
                AddUserInList(place, item.user_name, score, false, false);
            }
        }
        if (!inTable) {
            const int generation = generation_;
            ownRowPending_ = true;
            ServerController::GetField(field, [generation, count](const ServerResult<GetResault>& r) {
                auto* self = instance;
                // A newer list was shown meanwhile: this answer belongs to an old table.
                if (!self || generation != self->generation_) return;
                self->ownRowPending_ = false;
                const FieldNumber score = FieldNumber::Of(r);
                if (score.found == FieldNumber::Found::Value) {
                    self->IsPlaingToday();
                    const int place = PlaceAfter(count);
                    self->AddUserInList(place, PlayerStats::ShownNickname(), score.value, true, place == -1);
                    self->NoteOwnRow(place);
                } else {
                    self->SetStart(true);
                    if (!r.Ok()) Log::Error(r.error);
                }
                self->ShowRunningGame();
                self->TableDone();
            });
        }
        Log::Info(std::string("You in Table? ") + (inTable ? "True" : "False"));
    } catch (const std::exception& e) {
        Log::Error(std::string("Daily list: ") + e.what());
    }
    if (tournament::Running() == kKind) IsPlaingToday();
    ShowRunningGame();
    UpdateControls();
    TableDone();
}

void DailyTournaments::LoadedList() {
    SetStart(true);
    Show(_youNotAlreadyPlay, true);
}

void DailyTournaments::IsPlaingToday() {
    const bool today = tournament::IsToday(ServerController::dateTime, lastTournament);
    if (today) SetStart(false);
    Show(_youAlreadyPlay, today);
    Show(_waitingForResult, today);
    Show(_youNotAlreadyPlay, false);
}

void DailyTournaments::AddUserInList(int place, const std::string& name, long long score, bool me, bool undo) {
    AddRow(place, name, score, me, undo);
}


void DailyTournaments::TournamentGameStart() {
    if (tournament::ContinueRunningGame(kKind)) return;
    const int day = tournament::DayNumber(ServerController::TournamentClock());
    // One daily game a day: a restart of today's puzzle would start it again at full score.
    if (PlayedOn(day)) {
        Log::Info("Today's daily game is played");
        return;
    }
    tournament::ConfirmLeavingRunningGame([] { StartToday(); });
}

void DailyTournaments::StartToday() {
    const int day = tournament::DayNumber(ServerController::TournamentClock());
    tournament::BeginGame(*tournament::RulesOf(kKind), day, MaxScore, diffTour, levelTour);
}

void DailyTournaments::EndTourGame() {
    tournament::Report(tournament::Event::Finish);
    TournamentResults::Add({kKind, GameDay(), 1, Score, 0});
    tournament::SetRunning(0);
}

void DailyTournaments::LostTourGame() {
    tournament::Report(tournament::Event::Lost);
    TournamentResults::Add({kKind, GameDay(), 2, 0, 0});
    kit::ShowMenu();
}
