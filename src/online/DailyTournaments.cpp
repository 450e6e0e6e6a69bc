#include "online/DailyTournaments.h"

#include "online/TournamentKinds.h"
#include "play/Session.h"
#include "ui/Panels.h"

#include <stdexcept>

#include "online/ServerController.h"
#include "online/TournamentDates.h"
#include "online/TournamentResults.h"
#include "online/WeeklyTournaments.h"
#include "platform/Calendar.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/StateRegistry.h"
#include "play/Player.h"
#include "themes/ThemeManager.h"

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
    .kind = 1,
    .recordPrefix = "Daily_",
    .continueFromMenu = true,
    .caption = "Daily",
    .leaveTitle = "Leave daily game?",
    .leaveBody = "Leave daily game body",
    .score = &DailyTournaments::Score,
    .penaltyError = &DailyTournaments::PenaltyError,
    .penaltyHint = &DailyTournaments::PenaltyHint,
    .penaltyTime = &DailyTournaments::PenaltyTime,
    .finish = &DailyTournaments::EndTourGame,
    .giveUp = &DailyTournaments::LostTourGame,
    .restore = &DailyTournaments::RestoreAfterRestart,
}};

}  // namespace

DailyTournaments::~DailyTournaments() {
    if (instance == this) instance = nullptr;
}

void DailyTournaments::Awake() {
    TournamentView::Awake();
    instance = this;
}

int DailyTournaments::GameDay() {
    return tournament::StoredOr(kGameDayKey, tournament::DayNumber(ServerController::TournamentClock()));
}

bool DailyTournaments::PlayedOn(int day) { return tournament::StoredOr(kGameDayKey, -1) == day; }

bool DailyTournaments::Playable() const { return !PlayedOn(tournament::DayNumber(ServerController::dateTime)); }

void DailyTournaments::RestoreAfterRestart() {
    if (restored) return;
    ServerController::DailyPenaltyInit();
    restored = true;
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
    if (WeeklyTournaments::isTournamentGame() == 1) IsPlaingToday();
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
    if (ServerController::listOpen + 1 == 2) {
        // The weekly start sets the kind itself, once it knows which game of the week this is.
        WeeklyTournaments::TournamentGameStart();
        return;
    }
    if (tournament::ContinueRunningGame(1)) return;
    const int day = tournament::DayNumber(ServerController::TournamentClock());
    // One daily game a day: a restart of today's puzzle would start it again at full score.
    if (PlayedOn(day)) {
        Log::Info("Today's daily game is played");
        return;
    }
    tournament::ConfirmLeavingRunningGame([] { StartToday(); });
}

void DailyTournaments::StartToday() {
    tournament::LeaveRunningGame();
    WeeklyTournaments::SetisTournamentGame(1);
    ThemeManager::isGameForTheme = -1;
    const int day = tournament::DayNumber(ServerController::TournamentClock());
    ServerController::SetField("last_tournament", day, 60);
    tournament::Report(tournament::Event::Start);
    lastTournament = day;
    engine::KeyValueStore::Current().SetInt(kGameDayKey, day);
    Score = MaxScore;
    restored = true;
    play::Session::Current().StartNew(play::GameKind{1, -1}, diffTour, levelTour);
    kit::ResumePlay();
}

void DailyTournaments::EndTourGame() {
    tournament::Report(tournament::Event::Finish);
    TournamentResults::Add({1, GameDay(), 1, Score, 0});
    WeeklyTournaments::SetisTournamentGame(0);
}

void DailyTournaments::LostTourGame() {
    tournament::Report(tournament::Event::Lost);
    TournamentResults::Add({1, GameDay(), 2, 0, 0});
    kit::ShowMenu();
}

void DailyTournaments::LoadNewTour() {
    if (ServerController::listOpen == 1) {
        if (WeeklyTournaments::instance) WeeklyTournaments::instance->LoadNewTour();
        return;
    }
    tournament::Report(tournament::Event::Refresh);
    const int day = tournament::DayNumber(ServerController::dateTime);
    ServerController::SetField("last_tournament", day, 60);
    lastTournament = day;
    const std::string field = "score " + std::to_string(day);
    ServerController::GetList({field}, ServerController::kListLimit, [field](const ServerResult<::GetList>& r) {
        if (!r.Ok()) {
            Log::Error(r.error);
            return;
        }
        if (instance) instance->ShowList(field, r.record);
    });
}

void DailyTournaments::GetPrice() {
    tournament::Report(tournament::Event::Reward);
    TakePrize();
    tournament::prizeTaken.Invoke();
}

void DailyTournaments::TryAgain() { tournament::Report(tournament::Event::Replay); }
