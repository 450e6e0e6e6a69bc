#include "online/WeeklyTournaments.h"

#include <memory>
#include <stdexcept>

#include "board/SudokuManager.h"
#include "menus/MainMenu.h"
#include "online/ServerController.h"
#include "online/TournamentDates.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/StateRegistry.h"
#include "progression/DailyTask.h"
#include "progression/Packs.h"
#include "progression/PlayerStats.h"
#include "services/AnalitycManager.h"
#include "services/LoadFirebase.h"
#include "themes/ThemeManager.h"
#include "ui/ScreenKit.h"

using engine::Log;

namespace {

const engine::RegisterReset kStatics{"WeeklyTournaments", [] {
    WeeklyTournaments::lastTournament = 0;
    WeeklyTournaments::Score.Forget();
    WeeklyTournaments::MaxScore = 0;
    WeeklyTournaments::PenaltyHint = WeeklyTournaments::PenaltyError = WeeklyTournaments::PenaltyTime = 0;
    WeeklyTournaments::diffTour = {};
    WeeklyTournaments::levelTour = {};
    WeeklyTournaments::gamesPlayed = 0;
    WeeklyTournaments::restored = false;
    WeeklyTournaments::starting = false;
}};

std::string ScoreName(int week) { return "score_weekly " + std::to_string(week); }
std::string GamesName(int week) { return "games_weekly " + std::to_string(week); }

}  // namespace

int WeeklyTournaments::isTournamentGame() { return engine::KeyValueStore::Current().GetInt("isTournamentGame", 0); }
void WeeklyTournaments::SetisTournamentGame(int kind) { engine::KeyValueStore::Current().SetInt("isTournamentGame", kind); }

WeeklyTournaments::~WeeklyTournaments() {
    if (instance == this) instance = nullptr;
}

void WeeklyTournaments::Awake() {
    TournamentView::Awake();
    instance = this;
}

int WeeklyTournaments::GameWeek() {
    return tournament::StoredOr(kGameWeekKey, tournament::WeekId(ServerController::TournamentClock()));
}

void WeeklyTournaments::RestoreAfterRestart() {
    if (restored) return;
    ServerController::WeeklyPenaltyInit();
    Score.Restore();
    restored = true;
}

void WeeklyTournaments::GetCountGames(int week, std::function<void(bool, long long)> done) {
    ServerController::GetField(GamesName(week), [done = std::move(done)](const ServerResult<GetResault>& r) {
        long long history = 0;
        if (r.Ok() && r.record.result) {
            auto v = tournament::ParseNumber(r.record.value);
            if (!v || *v < 0) {
                // Taking it as 0 would let the next write shorten the week's history.
                Log::Error("Weekly game history is not a number: " + r.record.value);
                if (done) done(false, 0);
                return;
            }
            history = *v;
        } else if (!r.GotAnswer()) {
            Log::Error(r.error);
            if (done) done(false, 0);
            return;
        } else if (!r.Ok()) {
            Log::Error(r.error);
        }
        gamesPlayed = tournament::HistoryDigits(history);
        if (done) done(true, history);
    });
}

void WeeklyTournaments::TournamentGameStart() {
    if (starting) return;
    if (gamesPlayed >= kGamesPerWeek) {
        Log::Info("All six weekly games are played");
        return;
    }
    const int week = tournament::WeekId(ServerController::TournamentClock());
    ServerController::SetField("last_tournament_weekly", week, 120);
    tournament::Report(tournament::Event::Start);
    lastTournament = week;
    starting = true;

    // Both reads must be in before the game starts: the game's index is the week's count.
    struct Join {
        int pending = 2;
        bool countOk = false;
        ServerResult<GetResault> score;
    };
    auto join = std::make_shared<Join>();
    auto go = [join, week] {
        if (--join->pending > 0) return;
        starting = false;
        if (!join->countOk || !join->score.GotAnswer()) {
            // Starting as if nothing was played would let the finish write a shorter history and a
            // smaller score over the week's.
            Log::Error("Weekly game not started: the week's games or score could not be read");
            return;
        }
        if (gamesPlayed >= kGamesPerWeek) {
            Log::Info("All six weekly games are played");
            return;
        }
        long long carried = 0;
        if (join->score.Ok() && join->score.record.result) {
            auto v = tournament::ParseNumber(join->score.record.value);
            if (!v) {
                Log::Error("Weekly game not started: the week's score is not a number: " + join->score.record.value);
                return;
            }
            carried = *v;
        }
        SetisTournamentGame(2);
        ThemeManager::isGameForTheme = -1;
        engine::KeyValueStore::Current().SetInt(kGameWeekKey, week);
        Score = int(carried) + MaxScore;
        restored = true;
        DailyTask::SetwasError(false);
        const int game = gamesPlayed;
        if (SudokuManager::intance) SudokuManager::intance->LoadNewGame(diffTour[game], levelTour[game]);
        ++gamesPlayed;
        if (MainMenu::intance) {
            MainMenu::intance->ResumeGame();
            MainMenu::intance->CheckCompleteWindow();
        }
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

void WeeklyTournaments::EndTourGame() {
    tournament::Report(tournament::Event::Finish);
    Log::Info("End weekly tournament game. You score: " + std::to_string(int(Score)));
    const int week = GameWeek();
    const int score = Score;
    GetCountGames(week, [week, score](bool ok, long long r) {
        if (!ok) {
            Log::Error("Weekly game not recorded: the week's games could not be read");
            return;
        }
        ServerController::SetField(GamesName(week), r * 10 + 1, 120, tournament::LogFailure);
        ServerController::SetField(ScoreName(week), score, 120, tournament::LogFailure);
    });
    SetisTournamentGame(0);
}

void WeeklyTournaments::LostTourGame() {
    tournament::Report(tournament::Event::Lost);
    Score -= kAbandonCost;
    const int week = GameWeek();
    const int score = Score;
    GetCountGames(week, [week, score](bool ok, long long r) {
        if (!ok) return;
        Log::Info("Weekly games before this one: " + std::to_string(r));
        ServerController::SetField(ScoreName(week), score, 120, tournament::LogFailure);
        ServerController::SetField(GamesName(week), r * 10 + 2, 120, tournament::LogFailure);
    });
    if (MainMenu::intance) MainMenu::intance->PauseGame();
}

void WeeklyTournaments::ShowList(int week, const ::GetList& list) {
    CloseAll();
    Show(_gamesNote, false);
    Log::Info("Show weekly list for " + std::to_string(week) + " tournaments");
    const engine::DateTime now = ServerController::dateTime;
    const std::size_t count = list.items.size();
    BeginShow(tournament::IsThisWeek(now, lastTournament), ScoreName(lastTournament), count,
              tournament::SecondsToNextMonday(now));
    Log::Info("dateTime - lastTournament=  " + std::to_string(tournament::WeekId(now) - lastTournament));
    bool inTable = false;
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
            const int generation = generation_;
            GetCountGames(week, [generation, week, count](bool ok, long long history) {
                auto* self = instance;
                if (!ok || !self || generation != self->generation_) return;
                self->LoadedList();
                if (gamesPlayed > 5) self->IsPlaingToday();
                ServerController::GetField(ScoreName(week), [generation, count, history](const ServerResult<GetResault>& r) {
                    auto* self = instance;
                    if (!self || generation != self->generation_) return;
                    if (r.Ok() && r.record.result) {
                        auto score = tournament::ParseNumber(r.record.value);
                        if (!score) {
                            Log::Error("Own weekly score is not a number: " + r.record.value);
                            return;
                        }
                        const int place = PlaceAfter(count);
                        self->AddUserInList(place, PlayerStats::ShownNickname(), *score, history, true, place == -1);
                        self->NoteOwnRow(place);
                    } else {
                        Show(self->_startButt, gamesPlayed < kGamesPerWeek);
                        if (!r.Ok()) Log::Error(r.error);
                    }
                });
            });
        }
        Log::Info(std::string("You in Table? ") + (inTable ? "True" : "False"));
    } catch (const std::exception& e) {
        Log::Error(std::string("Weekly list: ") + e.what());
    }
    UpdateControls();
}

void WeeklyTournaments::LoadedList() {
    Log::Info("gamesPlayed: " + std::to_string(gamesPlayed));
    Show(_startButt, gamesPlayed < kGamesPerWeek);
    Show(_youNotAlreadyPlay, gamesPlayed == 0);
    const bool some = gamesPlayed > 0 && gamesPlayed < kGamesPerWeek;
    if (_gamesNote && some && _gamesNote->GetText()) {
        std::string text = kit::T("Weekly games played");
        auto at = text.find("{0}");
        if (at != std::string::npos) text.replace(at, 3, std::to_string(gamesPlayed));
        _gamesNote->GetText()->SetText(text);
    }
    Show(_gamesNote, some);
}

void WeeklyTournaments::IsPlaingToday() {
    const bool current = tournament::IsThisWeek(ServerController::dateTime, lastTournament);
    if (current) Show(_startButt, false);
    Show(_youAlreadyPlay, current);
    Show(_waitingForResult, current);
    Show(_youNotAlreadyPlay, false);
    Show(_gamesNote, false);
}

void WeeklyTournaments::AddUserInList(int place, const std::string& name, long long score, long long games, bool me,
                                      bool undo) {
    engine::Node* row = AddRow(place, name, score, me, undo);
    if (row) tournament::ColourGameMarks(row->Find("Games"), games);
}


void WeeklyTournaments::LoadNewTour() {
    tournament::Report(tournament::Event::Refresh);
    const int week = tournament::WeekId(ServerController::dateTime);
    ServerController::SetField("last_tournament_weekly", week, 120);
    lastTournament = week;
    ServerController::GetList({ScoreName(week), GamesName(week)}, 10, [week](const ServerResult<::GetList>& r) {
        if (!r.Ok()) {
            Log::Error(r.error);
            return;
        }
        if (instance) instance->ShowList(week, r.record);
    });
}

void WeeklyTournaments::GetPrice() {
    tournament::Report(tournament::Event::Reward);
    TakePrize();
    if (Packs::instance) Packs::instance->ShowGiveReward();
}

void WeeklyTournaments::TryAgain() { tournament::Report(tournament::Event::Replay); }
