/*
 * Fills one tournament kind's table and controls from server lists, and charges that kind's
 * running game as play events arrive. ShowList clears the old state, adds the rows, and asks the
 * server for the player's own score when no row is theirs; ShowOwnScore finishes that table later.
 * Server callbacks find the view again by kind, and a generation number drops own-score answers
 * meant for an older table. The functions in namespace tournament at the end deal with the running
 * game across kinds, whose identity sits in the key-value store.
 */
#include "online/TournamentView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "online/Nickname.h"
#include "online/TournamentDates.h"
#include "online/TournamentKinds.h"
#include "online/TournamentScore.h"
#include "platform/Engine.h"
#include "platform/Identity.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/Widgets.h"
#include "play/Events.h"
#include "play/Player.h"
#include "themes/ThemeManager.h"
#include "ui/Panels.h"
#include "ui/ScreenKit.h"

using engine::Log;
using engine::Node;

namespace {

void SetLabel(Node* n, const std::string& text) {
    if (n && n->GetText()) n->GetText()->SetText(text);
}

// The views alive, one a kind.
std::vector<TournamentView*>& LiveViews() {
    static std::vector<TournamentView*> views;
    return views;
}

}  // namespace

// Leaving the list makes Of pass over this view, so a server answer that comes late does not reach
// a destroyed object.
TournamentView::~TournamentView() { std::erase(LiveViews(), this); }

TournamentView* TournamentView::Of(int kind) {
    for (TournamentView* v : LiveViews())
        if (v->Kind() == kind) return v;
    return nullptr;
}

// Throws when the kind has no row in the table, so callers need no null check; the listeners use
// RulesOf instead and simply skip.
const tournament::Rules& TournamentView::KindRules() const {
    const tournament::Rules* r = tournament::RulesOf(Kind());
    if (!r) throw std::logic_error("tournament kind " + std::to_string(Kind()) + " is not registered");
    return *r;
}

void TournamentView::CloseAll() {
    for (Node* n : {_startButt, _youAlreadyPlay, _youNotAlreadyPlay, _waitingForResult, _newTournament, _waitingForPlayer,
                    _manyPlayer, _prizeButt, _notLoaded})
        Show(n, false);
}

void TournamentView::StopCountdown() {
    if (_timer) StopSequence(_timer);
    _timer = 0;
    countdownOn_ = false;
}

// The end is kept as engine time, not as a count, so a view that is hidden now can work out what
// is left when OnEnable starts the sequence.
void TournamentView::StartCountdown(long long remaining) {
    StopCountdown();
    countdownOn_ = true;
    countdownEnd_ = engine::Engine::Current().Time() + double(remaining);
    if (node() && node()->ActiveInHierarchy()) _timer = StartSequence(Time(remaining));
}

void TournamentView::Awake() {
    std::erase(LiveViews(), this);
    LiveViews().push_back(this);
    Listen();
    wiped_ = engine::ScopedReset("Tournament table", [this] {
        StopCountdown();
        ClearRows();
        CloseAll();
        SetTime("");
        // Raises the generation too, so an own-score answer still under way cannot add a row to
        // the wiped table.
        BeginList(false, "");
        Show(_joinButt, true);
        Show(_tryAgainButt, false);
        Show(_notLoaded, true);
    });
}

engine::Sequence TournamentView::Time(long long remaining) {
    // Runs until StopCountdown ends it. Counts below zero are still passed on, and CountdownText
    // shows them as zero.
    for (;;) {
        --remaining;
        SetTime(TimeText(remaining));
        co_await engine::WaitSeconds{1};
    }
}

void TournamentView::Listen() {
    // What the game announces costs and records this tournament's game while one is in progress;
    // nobody calls it.
    const int kind = Kind();
    // Looked up at each event, since a pointer kept from here could dangle after another kind
    // registers.
    auto rules = [kind] { return tournament::RulesOf(kind); };
    using Penalty = tournament::Setting tournament::Rules::*;
    // Takes one setting off the stored score: a score of 1000 and a cost of 5 leave 995. A kind
    // without a score, or a setting without a value, costs nothing.
    auto cost = [rules](Penalty which) {
        if (const tournament::Rules* r = rules(); r && r->score)
            if (int* penalty = ((*r).*which).value) *r->score -= *penalty;
    };
    listening_.clear();
    listening_.push_back(play::On<play::DigitPlaced>().Subscribe([kind, cost](const play::DigitPlaced& e) {
        if (e.conflict && tournament::Running() == kind) cost(&tournament::Rules::penaltyError);
    }));
    listening_.push_back(play::On<play::HintUsed>().Subscribe([kind, cost](const play::HintUsed&) {
        if (tournament::Running() == kind) cost(&tournament::Rules::penaltyHint);
    }));
    listening_.push_back(play::On<play::Tick>().Subscribe([kind, cost](const play::Tick&) {
        if (tournament::Running() == kind) cost(&tournament::Rules::penaltyTime);
    }));
    listening_.push_back(play::On<play::BoardSolved>().Subscribe([kind, rules](const play::BoardSolved&) {
        if (tournament::Running() != kind) return;
        if (const tournament::Rules* r = rules(); r && r->finish) r->finish();
    }));
    listening_.push_back(play::On<play::GameAbandoned>().Subscribe([kind, rules](const play::GameAbandoned&) {
        if (tournament::Running() != kind) return;
        // The hook runs while the kind is still marked as running; clearing it first would hide
        // the game from code that asks Running().
        if (const tournament::Rules* r = rules(); r && r->giveUp) r->giveUp();
        tournament::SetRunning(0);
    }));
    listening_.push_back(play::On<play::PlayResumed>().Subscribe([kind, rules](const play::PlayResumed&) {
        if (tournament::Running() != kind) return;
        if (const tournament::Rules* r = rules()) tournament::RestoreAfterRestart(*r);
    }));
}

void TournamentView::OnEnable() {
    if (!countdownOn_ || _timer) return;
    // With the end at 160 and the time at 130.4, 29.6 seconds are left and the count starts from
    // 30.
    const double left = countdownEnd_ - engine::Engine::Current().Time();
    _timer = StartSequence(Time(static_cast<long long>(std::ceil(left))));
}

void TournamentView::SetTime(const std::string& text) {
    SetLabel(_time, text);
    Show(_timeCaption, !text.empty());
}

void TournamentView::ClearRows() {
    // Each pass counts the children again, so Destroy has to detach the child at once for the loop
    // to end.
    if (_parentTable)
        while (_parentTable->ChildCount() > 0) Node::Destroy(_parentTable->Child(_parentTable->ChildCount() - 1));
    // The first two children are kept; only the rows added after them go.
    if (_waitingAndMore)
        while (_waitingAndMore->ChildCount() > 2) Node::Destroy(_waitingAndMore->Child(_waitingAndMore->ChildCount() - 1));
    FitTable();
}

// Sizes the table to the sum of its rows and the card to that plus padding above and below: three
// rows of 80 with a table offset of 16 give 240 and 272. An empty table hides its card.
void TournamentView::FitTable() {
    Node* card = _parentTable ? _parentTable->Parent() : nullptr;
    if (!card) return;
    float h = 0;
    for (std::size_t i = 0; i < _parentTable->ChildCount(); ++i) h += _parentTable->Child(i)->Size().y;
    const float pad = _parentTable->Position().y;
    _parentTable->SetSize({_parentTable->Size().x, h});
    card->SetSize({card->Size().x, h + 2 * pad});
    card->SetActive(h > 0);
}

std::size_t TournamentView::RowCount() const { return _parentTable ? _parentTable->ChildCount() : 0; }

// Returns null when the target node or the row template is absent. With undo the row goes to the
// waiting area instead of the table, and a place below 1 gives the name with neither cup nor
// number.
Node* TournamentView::AddRow(int place, const std::string& name, long long score, bool me, bool undo, long long games) {
    Node* parent = undo ? _waitingAndMore : _parentTable;
    if (!parent || !rowTemplate) return nullptr;
    Node* row = rowTemplate(parent);
    if (!undo) FitTable();
    Node* nameText = row->Find("user_name");
    Node* scoreText = row->Find("score");
    Node* cup = row->Find("cup");
    const std::string drawable = Nickname::Drawable(name);
    std::string shown = drawable;
    if (place >= 1 && place <= 3) {
        shown = "    " + drawable;
        if (cup) {
            cup->SetActive(true);
            if (cup->GetImage()) cup->GetImage()->SetColor(colors[place - 1]);
        }
    } else {
        if (cup) cup->SetActive(false);
        if (place >= 4) shown = std::to_string(place) + ". " + drawable;
    }
    // A right-to-left name still sits after its place and cup, as every other row's does.
    if (engine::HasRightToLeft(name)) shown = "\u200E" + shown;
    SetLabel(nameText, shown);
    SetLabel(scoreText, std::to_string(score));
    if (me) {
        engine::Color accent = kit::Colors().accent;
        for (Node* t : {nameText, scoreText})
            if (t && t->GetText()) t->GetText()->SetColor(accent);
    }
    tournament::ColourGameMarks(row->Find("Games"), games);
    return row;
}

void TournamentView::BeginShow(bool current, const std::string& prizeKey, std::size_t count, long long remaining) {
    StopCountdown();
    ClearRows();
    BeginList(current, prizeKey);
    Log::Info("user count: " + std::to_string(count));
    if (current) {
        SetTime(TimeText(remaining));
        StartCountdown(remaining);
        // Nine rows still show the waiting node, ten the other. CloseAll must have run, since
        // nothing here hides the one not chosen.
        Show(count < 10 ? _waitingForPlayer : _manyPlayer, true);
    } else {
        SetTime("");
        Show(_newTournament, true);
    }
}

// Relies on ListVariables asking for the score first. ShowList catches both throws, keeps the rows
// already added and stops there.
long long TournamentView::ScoreOf(const User& item) {
    if (item.variables.empty()) throw std::runtime_error("a list item without variables");
    auto score = tournament::ParseNumber(item.variables[0].value);
    if (!score) throw std::runtime_error("a score that is not a number: " + item.variables[0].value);
    return *score;
}

// Without the first test, a player with no id would match a list item whose user is empty too.
bool TournamentView::IsMe(const User& item) { return !engine::SignedInPlayer::UserId.empty() && item.user == engine::SignedInPlayer::UserId; }

void TournamentView::BeginList(bool current, const std::string& prizeKey) {
    ++generation_;
    ownRowPending_ = false;
    current_ = current;
    ownPlace_ = 0;
    ownRow_ = false;
    prizeKey_ = prizeKey;
}

void TournamentView::NoteOwnRow(int place) {
    ownRow_ = true;
    ownPlace_ = place;
    UpdateControls();
}

std::size_t TournamentView::Shown(const ::GetList& list) {
    return std::min<std::size_t>(list.items.size(), ServerController::kListLimit);
}

void TournamentView::SetStart(bool shown) {
    const bool running = tournament::Running() == Kind();
    Show(_startButt, running || (shown && Playable()));
    Node* caption = _startButt ? _startButt->Find("Text") : nullptr;
    if (auto* text = caption ? caption->GetBehaviour<kit::LocalizedText>() : nullptr) {
        const char* key = running ? "Continue" : "Play";
        if (text->Key() != key) text->SetKey(key);
    }
}

void TournamentView::ShowRunningGame() {
    if (tournament::Running() != Kind()) return;
    SetStart(true);
    for (Node* n : {_youAlreadyPlay, _youNotAlreadyPlay, _waitingForResult}) Show(n, false);
}

void TournamentView::TableDone() {
    // With an own-score request pending, ShowList's call does nothing and the one in ShowOwnScore
    // reports instead.
    if (!ownRowPending_ && ServerController::instance) ServerController::instance->AnswersIn();
}

void TournamentView::UpdateControls() {
    Show(_joinButt, !ownRow_);
    Show(_tryAgainButt, ownRow_);
    // A prize needs a past tournament and a place from 1 to 3; 0 means no own row was noted and -1
    // a row outside the table.
    bool won = !current_ && ownPlace_ >= 1 && ownPlace_ <= 3;
    bool taken = engine::KeyValueStore::Current().GetInt(std::string(tournament::kPrizeKey) + " " + prizeKey_, 0) == 1;
    Show(_prizeButt, won && !taken);
}

void TournamentView::TakePrize() {
    engine::KeyValueStore::Current().SetInt(std::string(tournament::kPrizeKey) + " " + prizeKey_, 1);
    UpdateControls();
}

void TournamentView::ShowLoaded(int joined, int, const ::GetList& list) {
    ShowList(tournament::Variable(KindRules().scoreVariable, joined), list);
}

void TournamentView::ShowList(const std::string& field, const ::GetList& list) {
    CloseAll();
    const engine::DateTime now = ServerController::dateTime;
    const std::size_t count = Shown(list);
    BeginShow(JoinedIsCurrent(), field, count, SecondsLeft(now));
    LoadedList();
    bool inTable = false;
    // A bad item ends the table there: earlier rows stay, and the own-score request below is
    // skipped as well.
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const User& item = list.items[i];
            const int place = int(i) + 1;
            const long long score = ScoreOf(item);
            if (IsMe(item)) {
                inTable = true;
                IsPlaingToday();
                AddRow(place, PlayerStats::ShownNickname(), score, true, false);
                NoteOwnRow(place);
            } else {
                AddRow(place, item.user_name, score, false, false);
            }
        }
        if (!inTable) {
            const int generation = generation_;
            const int kind = Kind();
            // Set before the request, so that an answer delivered at once still finds it and
            // clears it.
            ownRowPending_ = true;
            // Captures the kind instead of this, as the view may be gone when the answer comes.
            ServerController::GetField(field, [generation, kind, count](const ServerResult<GetResault>& r) {
                TournamentView* self = Of(kind);
                // A newer list was shown meanwhile: this answer belongs to an old table.
                if (self && generation == self->generation_) self->ShowOwnScore(r, count, 0, true);
            });
        }
        Log::Info(std::string("You in Table? ") + (inTable ? "True" : "False"));
    } catch (const std::exception& e) {
        Log::Error(KindRules().name + " list: " + e.what());
    }
    if (tournament::Running() == Kind()) IsPlaingToday();
    // Has to follow IsPlaingToday, which may show the texts that a running game hides.
    ShowRunningGame();
    UpdateControls();
    TableDone();
}

// Completes a table that lacked the player. PlaceAfter turns the row count into a place, where -1
// sends the row to the waiting area. No stored value or a failed read offers the start control,
// but only the failure is logged.
void TournamentView::ShowOwnScore(const ServerResult<GetResault>& r, std::size_t count, long long games, bool played) {
    ownRowPending_ = false;
    const FieldNumber score = FieldNumber::Of(r);
    if (score.found == FieldNumber::Found::Value) {
        if (played) IsPlaingToday();
        const int place = PlaceAfter(count);
        AddRow(place, PlayerStats::ShownNickname(), score.value, true, place == -1, games);
        NoteOwnRow(place);
    } else {
        SetStart(true);
        if (!r.Ok()) Log::Error(r.error);
    }
    ShowRunningGame();
    TableDone();
}

void TournamentView::LoadedList() {
    SetStart(true);
    Show(_youNotAlreadyPlay, true);
}

// Withdraws the start control only for the current tournament; for an earlier one it stays as
// LoadedList left it.
void TournamentView::IsPlaingToday() {
    const bool today = JoinedIsCurrent();
    if (today) SetStart(false);
    Show(_youAlreadyPlay, today);
    Show(_waitingForResult, today);
    Show(_youNotAlreadyPlay, false);
}

std::string TournamentView::TimeText(long long remaining) const { return tournament::CountdownText(remaining); }

// Joins the period first, then asks for its list. A failed load is only logged, and the table is
// not touched.
void TournamentView::LoadNewTour() {
    const tournament::Rules& r = KindRules();
    tournament::Report(tournament::Event::Refresh);
    const int period = r.period(ServerController::dateTime);
    tournament::Join(r, period);
    const int kind = Kind();
    ServerController::GetList(tournament::ListVariables(r, period), ServerController::kListLimit,
                              [kind, period](const ServerResult<::GetList>& list) {
                                  if (!list.Ok()) {
                                      Log::Error(list.error);
                                      return;
                                  }
                                  if (TournamentView* view = Of(kind)) view->ShowLoaded(period, period, list.record);
                              });
}

void TournamentView::GetPrice() {
    tournament::Report(tournament::Event::Reward);
    TakePrize();
    tournament::prizeTaken.Invoke();
}

void TournamentView::TryAgain() { tournament::Report(tournament::Event::Replay); }

namespace tournament {

void Report(Event e) { reported.Invoke(e); }

void LogFailure(const ServerResult<SetResault>& r) {
    if (!r.Ok()) Log::Error(r.error);
}

bool ContinueRunningGame(int kind) {
    if (Running() != kind) return false;
    kit::ResumePlay();
    return true;
}

void LeaveRunningGame() {
    if (const Rules* r = RulesOf(Running()); r && r->giveUp) r->giveUp();
    SetRunning(0);
}

// Nothing is given up here: start runs at once with no tournament game or no panel host, otherwise
// it is handed to the pop-up. Ending the old game is left to what start does.
void ConfirmLeavingRunningGame(std::function<void()> start) {
    const Rules* r = RulesOf(Running());
    if (!r || !kit::HasPanelHost()) {
        start();
        return;
    }
    kit::ShowPopUp(kit::T(r->leaveTitle), kit::T(r->leaveBody), std::move(start));
}

int StoredOr(const char* key, int otherwise) {
    auto& store = engine::KeyValueStore::Current();
    // HasKey tells a stored 0 from no value, which matters because day 0 is a real period.
    return store.HasKey(key) ? store.GetInt(key, 0) : otherwise;
}

void ColourGameMarks(Node* games, long long history) {
    if (!games) return;
    games->SetActive(true);
    // Reversed, the first game's digit comes last, so digit k from the end is game k.
    std::string digits = history > 0 ? std::to_string(history) : "";
    std::reverse(digits.begin(), digits.end());
    for (std::size_t k = 0; k < games->ChildCount(); ++k) {
        Node* mark = games->Child(k);
        if (!mark || !mark->GetImage() || k >= digits.size()) continue;
        // For history 112 the reversed text is 211: mark 0 reads its last digit, 1, a win, and
        // mark 2 reads the first, 2, a game given up.
        bool won = digits[digits.size() - 1 - k] == '1';
        const Theme& theme = ThemeManager::CurrentTheme();
        // A game given up looks like a conflict on the board: its background, its digit's colour.
        mark->GetImage()->SetColor(won ? theme.accentColor : theme.boxWithWorngNum);
        if (Node* symbol = mark->Find("Symbol")) {
            symbol->SetActive(true);
            symbol->GetImage()->SetSprite(won ? "icon:check" : "icon:close");
            symbol->GetImage()->SetColor(won ? kit::Colors().onAccent : theme.wroungNumColor);
        }
    }
}

}  // namespace tournament
